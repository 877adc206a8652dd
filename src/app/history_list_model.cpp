/*
 * Adapts a vector of history events to a table view with kColumnCount columns. SetEvents replaces
 * all rows with a model reset, while SetNote changes one note cell in place. SetLanguage rebuilds
 * the locale and the header, action and result texts, then tells the view that every cell and
 * header changed. Each cell's text is made in data() on demand from the event and these cached
 * texts. Events whose id is in the waiting set get italics and a tooltip.
 */
#include "app/history_list_model.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFont>

#include "editor/language.h"
#include "link/qt_text.h"
#include "model/bike_types.h"

namespace fenrola {

HistoryListModel::HistoryListModel(QObject* parent) : QAbstractTableModel(parent) {
    // Texts are filled at once, so the model has headers before any window language is applied; 1
    // matches language_'s default.
    SetLanguage(1);
}

void HistoryListModel::SetLanguage(int language) {
    language_ = language;
    locale_ = LanguageLocale(language);
    // Msg::HistoryHeaders is one '|'-separated text whose pieces are the headers in Column order;
    // a missing piece leaves that header empty in headerData.
    headers_ = Said(language, Msg::HistoryHeaders).split(QLatin1Char('|'));
    actions_ = Said(language, Msg::HistoryActions).split(QLatin1Char('|'));
    waiting_mark_ = Said(language, Msg::HistoryWaiting);
    waiting_tip_ = Said(language, Msg::HistoryWaitingTip);
    // Results are kept in English, the same in every version; shown in the window's language.
    results_.clear();
    // Every message's English text maps to its text in this language. A stored result equal to
    // some message's English text therefore shows that message's translation.
    for (int i = 0; i < static_cast<int>(Msg::Count_); ++i) {
        const Text3& text = MessageText(static_cast<Msg>(i));
        results_.insert(Q(text.en), Said(language, static_cast<Msg>(i)));
    }
    // Only with rows: on an empty model, index(rowCount() - 1, …) would ask for row -1.
    if (!events_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, kColumnCount - 1));
    emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
}

void HistoryListModel::SetEvents(std::vector<HistoryEvent> events, QSet<QString> waiting) {
    // A reset, not row inserts: the view drops its selection and rereads everything, and Listed
    // restores the selection by id afterwards.
    beginResetModel();
    events_ = std::move(events);
    waiting_ = std::move(waiting);
    endResetModel();
}

int HistoryListModel::RowOf(const QString& id) const {
    for (std::size_t i = 0; i < events_.size(); ++i)
        if (events_[i].id == id) return static_cast<int>(i);
    return -1;
}

void HistoryListModel::SetNote(int row, const QString& note) {
    // Rows out of range are ignored, so a row number from before a reset cannot index past the
    // vector.
    if (row < 0 || row >= rowCount()) return;
    events_[static_cast<std::size_t>(row)].note = note;
    emit dataChanged(index(row, kNote), index(row, kNote));
}

QString HistoryListModel::TimeText(const HistoryEvent& event) const {
    return locale_.toString(QDateTime::fromMSecsSinceEpoch(event.time_ms), QLocale::ShortFormat);
}

QString HistoryListModel::ActionText(HistoryAction action) const {
    const auto i = static_cast<qsizetype>(action);
    // Actions beyond the translated list fall back to their fixed name, so an action without a
    // translation still shows a text.
    return i < actions_.size() ? actions_[i] : QString::fromLatin1(HistoryActionName(action));
}

QString HistoryListModel::UnitText(const HistoryEvent& event) {
    if (!event.unit) return {};
    const UnitIdentity& unit = *event.unit;
    // Only the version's last two digits, zero-padded: version 1207 gives the name followed by
    // "07", and version 5 gives the name followed by "05".
    QString text =
        unit.name + QStringLiteral("%1").arg(unit.version % 100, 2, 10, QLatin1Char('0'));
    if (!unit.text.isEmpty()) text += QStringLiteral(" · ") + unit.text;
    return text;
}

QString HistoryListModel::TypeText(const HistoryEvent& event) {
    if (!event.bike_type) return {};
    const std::string name = BikeTypeName(*event.bike_type);
    // A code with no known name shows as its number.
    return name.empty() ? QString::number(*event.bike_type) : Q(name);
}

QString HistoryListModel::ResultText(const HistoryEvent& event) const {
    // A result without an entry, such as free text, shows as stored.
    return results_.value(event.result, event.result);
}

int HistoryListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(events_.size());
}

int HistoryListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant HistoryListModel::data(const QModelIndex& index, int role) const {
    // Guards against an index left from before the rows were replaced.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const HistoryEvent& event = Event(index.row());
    const bool waiting = waiting_.contains(event.id);
    // Italics cover every column of a waiting row. The waiting tooltip covers only the time and
    // result columns; the other columns fall through to their usual tooltips.
    if (waiting && role == Qt::FontRole) {
        QFont font;
        font.setItalic(true);
        return font;
    }
    if (waiting && role == Qt::ToolTipRole &&
        (index.column() == kTime || index.column() == kResult))
        return waiting_tip_;
    if (role == Qt::ToolTipRole && index.column() == kFile) return event.file;
    if (role == Qt::ToolTipRole && index.column() == kNote) return event.note;
    // The other columns are cut to their width: the whole text on hover.
    if (role == Qt::ToolTipRole) return data(index, Qt::DisplayRole);
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
        case kTime:
            return TimeText(event);
        case kAction:
            return ActionText(event.action);
        case kUnit:
            return UnitText(event);
        case kType:
            return TypeText(event);
        case kResult: {
            const QString result = ResultText(event);
            if (!waiting) return result;
            // A waiting row whose result reads "OK" shows "OK (mark)"; one with no result shows
            // the mark alone.
            return result.isEmpty() ? waiting_mark_
                                    : QStringLiteral("%1 (%2)").arg(result, waiting_mark_);
        }
        case kFile:
            return QFileInfo(event.file).fileName();
        case kNote: {
            // One line in the list; the note field shows it whole.
            QString note = event.note;
            note.replace(QLatin1Char('\n'), QLatin1Char(' '));
            return note;
        }
        default:
            return {};
    }
}

QVariant HistoryListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return section < headers_.size() ? headers_[section] : QVariant();
}

}  // namespace fenrola
