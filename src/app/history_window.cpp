/*
 * Runs the non-modal history window: filters, a table backed by HistoryListModel, a note field,
 * and commands that compare, load, save or program a kept set. The dialog is built on first use,
 * and its texts are reapplied when the language differs from the last one applied. Lists and sets
 * are read asynchronously through a HistoryReader. Refresh asks for a list and Listed shows it,
 * restoring the selection by id. WithSets fetches the chosen events' sets and runs a command only
 * while the same events are still chosen.
 */
#include "app/history_window.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <sstream>

#include "app/history_list_model.h"
#include "app/workshop_history.h"
#include "editor/accessible_names.h"
#include "editor/compare_dialog.h"
#include "editor/dialogs.h"
#include "editor/editor.h"
#include "editor/screen_room.h"
#include "history/history_place.h"
#include "history/history_reader.h"
#include "history/history_store.h"
#include "link/qt_text.h"
#include "model/bike_types.h"
#include "model/parameter_file.h"
#include "model/safe_file.h"
#include "model/set_compare.h"
#include "model/target_file.h"
#include "session/session.h"

namespace fenrola {

namespace {

// A date bound at its minimum does not filter; the edit then shows "any".
const QDate kAnyDate(2000, 1, 1);

// The labels of the filters and the note, in the order Build makes them.
constexpr Msg kLabelTexts[] = {
    Msg::HistoryUnitLabel, Msg::HistoryTypeLabel,   Msg::HistoryActionLabel, Msg::HistoryFromLabel,
    Msg::HistoryToLabel,   Msg::HistorySearchLabel, Msg::HistoryNoteLabel};

// The actions in the action filter, in combo order after the "all" entry at index 0; ApplyTexts
// names entry i + 1 from kActions[i].
constexpr HistoryAction kActions[] = {HistoryAction::Read,    HistoryAction::Verify,
                                      HistoryAction::Program, HistoryAction::Open,
                                      HistoryAction::Save,    HistoryAction::Tuning,
                                      HistoryAction::RideLog, HistoryAction::RestorePoint};

// Starts at the minimum date, which StartOf reads as no bound and which the edit shows with its
// special text.
QDateEdit* MakeDateEdit(const char* name) {
    auto* edit = new QDateEdit;
    edit->setObjectName(QLatin1String(name));
    edit->setCalendarPopup(true);
    edit->setMinimumDate(kAnyDate);
    edit->setDate(kAnyDate);
    return edit;
}

std::optional<qint64> StartOf(const QDate& date) {
    // Invalid or minimum dates give no bound; any other date gives the local start of that day in
    // milliseconds since the epoch.
    if (!date.isValid() || date <= kAnyDate) return std::nullopt;
    return date.startOfDay().toMSecsSinceEpoch();
}

}  // namespace

HistoryWindow::HistoryWindow(PartContext context, WorkshopHistory& history, Session& session,
                             ParameterImage& image, Editor& editor, QObject* parent)
    : QObject(parent),
      context_(std::move(context)),
      history_(history),
      session_(session),
      image_(image),
      editor_(editor) {}

// The window goes first: its signals reach nothing of this part afterwards.
HistoryWindow::~HistoryWindow() {
    if (!dialog_) return;
    dialog_->removeEventFilter(this);  // its own destruction sends events through the filter
    delete dialog_.data();
}

void HistoryWindow::AddItems() {
    auto* device = context_.window->findChild<QMenu*>(QStringLiteral("MenuDevice"));
    if (!device) return;
    // The History item goes into the Device menu with Ctrl+H. Without that menu nothing is added
    // and the window cannot be opened from here.
    MenuHistory = AddMenuItem(*device, "MenuHistory");
    MenuHistory->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    connect(MenuHistory, &QAction::triggered, this, &HistoryWindow::MenuHistoryClick);
}

void HistoryWindow::MenuHistoryClick() {
    // Built once; later openings reuse the same dialog with its filters and selection.
    if (!dialog_) Build();
    ApplyTexts();
    Refresh();
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
}

void HistoryWindow::Build() {
    // Parented to the main window, so it is deleted with it unless this part's destructor deletes
    // it first. Non-modal, so the main window stays usable while it is open.
    dialog_ = new QDialog(context_.window);
    dialog_->setObjectName(QStringLiteral("HistoryWindow"));
    dialog_->setModal(false);
    dialog_->installEventFilter(this);
    auto* layout = new QVBoxLayout(dialog_);

    reason_ = new QLabel;
    reason_->setObjectName(QStringLiteral("LabelHistoryReason"));
    reason_->setWordWrap(true);
    reason_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    reason_->hide();
    layout->addWidget(reason_);

    content_ = new QWidget;
    layout->addWidget(content_, 1);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);

    unit_ = new QLineEdit;
    unit_->setObjectName(QStringLiteral("EditHistoryUnit"));
    unit_->setClearButtonEnabled(true);
    type_ = new QComboBox;
    type_->setObjectName(QStringLiteral("ComboHistoryType"));
    // Entry 0 carries -1, which Filter reads as no type filter; every other entry carries a bike
    // code. Items without a code are skipped.
    type_->addItem(QString(), -1);
    for (int item = 0; item < kBikeItemCount; ++item)
        if (const auto code = BikeCodeOfItem(item)) type_->addItem(Q(BikeTypeName(*code)), *code);
    action_ = new QComboBox;
    action_->setObjectName(QStringLiteral("ComboHistoryAction"));
    action_->addItem(QString(), -1);
    for (HistoryAction a : kActions) action_->addItem(QString(), static_cast<int>(a));
    from_ = MakeDateEdit("DateHistoryFrom");
    to_ = MakeDateEdit("DateHistoryTo");
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("EditHistorySearch"));
    search_->setClearButtonEnabled(true);

    auto* filters = new QGridLayout;
    const auto labelled = [this, filters](QWidget* field, int row, int col) {
        auto* label = new QLabel;
        label->setBuddy(field);
        labels_ << label;
        filters->addWidget(label, row, col);
        filters->addWidget(field, row, col + 1);
    };
    // These six labels, then the note's label, are appended to labels_ in the order of
    // kLabelTexts. Changing one order without the other mislabels the fields.
    labelled(unit_, 0, 0);
    labelled(type_, 0, 2);
    labelled(action_, 0, 4);
    labelled(from_, 1, 0);
    labelled(to_, 1, 2);
    labelled(search_, 1, 4);
    filters->setColumnStretch(1, 2);
    filters->setColumnStretch(3, 2);
    filters->setColumnStretch(5, 3);
    column->addLayout(filters);

    model_ = new HistoryListModel(dialog_);
    table_ = new QTableView;
    table_->setObjectName(QStringLiteral("TableHistory"));
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    table_->setAlternatingRowColors(true);
    table_->verticalHeader()->hide();
    // Fixed row heights and widths: nothing measures every row.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    QHeaderView* header = table_->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(true);
    // The command actions added below appear as the table's right-click menu.
    table_->setContextMenuPolicy(Qt::ActionsContextMenu);
    column->addWidget(table_, 1);

    note_ = new QLineEdit;
    note_->setObjectName(QStringLiteral("EditHistoryNote"));
    auto* note_row = new QHBoxLayout;
    auto* note_label = new QLabel;
    note_label->setBuddy(note_);
    labels_ << note_label;
    note_row->addWidget(note_label);
    note_row->addWidget(note_, 1);
    column->addLayout(note_row);

    // Each command gets a button and, when an action name is given, a context action in the table;
    // both run the same method. save_note_ has no action, which is why ApplyTexts and
    // ChoiceChanged leave it out of their loops.
    const auto command = [this](Command& c, const char* button, const char* action,
                                void (HistoryWindow::*run)()) {
        c.button = new QPushButton;
        c.button->setObjectName(QLatin1String(button));
        // Enter in the note saves the note; it never presses a button.
        c.button->setAutoDefault(false);
        connect(c.button, &QPushButton::clicked, this, run);
        if (action) {
            c.action = new QAction(table_);
            c.action->setObjectName(QLatin1String(action));
            connect(c.action, &QAction::triggered, this, run);
            table_->addAction(c.action);
        }
    };
    command(save_note_, "ButtonHistorySaveNote", nullptr, &HistoryWindow::SaveNote);
    note_row->addWidget(save_note_.button);
    command(compare_editor_, "ButtonHistoryCompareEditor", "ActionHistoryCompareEditor",
            &HistoryWindow::CompareWithEditor);
    command(compare_events_, "ButtonHistoryCompareEvents", "ActionHistoryCompareEvents",
            &HistoryWindow::CompareEvents);
    command(put_, "ButtonHistoryPut", "ActionHistoryPut", &HistoryWindow::PutIntoEditor);
    command(save_, "ButtonHistorySave", "ActionHistorySave", &HistoryWindow::SaveAsFile);
    command(program_, "ButtonHistoryProgram", "ActionHistoryProgram", &HistoryWindow::ProgramSet);
    auto* buttons = new QHBoxLayout;
    for (Command* c : {&compare_editor_, &compare_events_, &put_, &save_, &program_})
        buttons->addWidget(c->button);
    buttons->addStretch(1);
    column->addLayout(buttons);

    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("LabelHistoryStatus"));
    status_->setWordWrap(true);
    layout->addWidget(status_);

    connect(note_, &QLineEdit::returnPressed, this, &HistoryWindow::SaveNote);
    // Every filter change rereads the list at once, so each keystroke in a text filter starts a
    // read.
    connect(unit_, &QLineEdit::textChanged, this, &HistoryWindow::Refresh);
    connect(search_, &QLineEdit::textChanged, this, &HistoryWindow::Refresh);
    connect(type_, &QComboBox::currentIndexChanged, this, &HistoryWindow::Refresh);
    connect(action_, &QComboBox::currentIndexChanged, this, &HistoryWindow::Refresh);
    connect(from_, &QDateEdit::dateChanged, this, &HistoryWindow::Refresh);
    connect(to_, &QDateEdit::dateChanged, this, &HistoryWindow::Refresh);
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &HistoryWindow::ChoiceChanged);

    // Within the screen's room on a netbook too; the layouts take what is left.
    ResizeWithinScreen(dialog_, QSize(960, 600));
    // Sets the commands' enabled state for the empty selection.
    ChoiceChanged();
}

bool HistoryWindow::ApplyTexts() {
    const int language = context_.Language();
    // Returns false when the texts are already in this language, so the callers refresh the list
    // only after a real change.
    if (language == language_) return false;
    language_ = language;
    dialog_->setWindowTitle(Said(language, Msg::HistoryTitle));
    // labels_ and kLabelTexts must have the same length and order.
    for (qsizetype i = 0; i < labels_.size(); ++i)
        labels_[i]->setText(Said(language, kLabelTexts[i]));
    const QString all = Said(language, Msg::HistoryAll);
    type_->setItemText(0, all);
    action_->setItemText(0, all);
    model_->SetLanguage(language);
    for (int i = 0; i < static_cast<int>(std::size(kActions)); ++i)
        action_->setItemText(i + 1, model_->ActionText(kActions[i]));
    // Widths from the language's longest texts, not from every row; the note takes the rest.
    const QFontMetrics metrics = table_->fontMetrics();
    const int em = metrics.horizontalAdvance(QLatin1Char('M'));
    HistoryEvent late;
    // A sample time whose day, month, hour and minute all have two digits, so its short-format
    // text is as wide as a time in the list can be.
    late.time_ms = QDateTime(QDate(2026, 12, 28), QTime(23, 58)).toMSecsSinceEpoch();
    int action_width = 0;
    for (HistoryAction a : kActions)
        action_width = std::max(action_width, metrics.horizontalAdvance(model_->ActionText(a)));
    // Widths of the first six columns; the seventh, the note, is the last section and stretches.
    // The action column is capped at 15 em.
    const int widths[] = {metrics.horizontalAdvance(model_->TimeText(late)) + em,
                          std::min(action_width + em, 15 * em),
                          9 * em,
                          14 * em,
                          11 * em,
                          9 * em};
    for (int c = 0; c < static_cast<int>(std::size(widths)); ++c)
        table_->horizontalHeader()->resizeSection(c, widths[c]);
    for (QDateEdit* edit : {from_, to_}) {
        edit->setDisplayFormat(model_->Locale().dateFormat(QLocale::ShortFormat));
        edit->setSpecialValueText(Said(language, Msg::HistoryAnyDate));
    }
    search_->setPlaceholderText(Said(language, Msg::HistorySearchHint));
    save_note_.button->setText(Said(language, Msg::HistorySaveNote));
    const std::pair<Command*, Msg> commands[] = {{&compare_editor_, Msg::HistoryCompareEditor},
                                                 {&compare_events_, Msg::HistoryCompareEvents},
                                                 {&put_, Msg::HistoryPut},
                                                 {&save_, Msg::HistorySaveFile},
                                                 {&program_, Msg::HistoryProgram}};
    for (const auto& [c, text] : commands) {
        c->button->setText(Said(language, text));
        c->action->setText(Said(language, text));
    }
    NameInnerButtons(dialog_, language);
    return true;
}

void HistoryWindow::LanguageChanged() {
    if (dialog_ && ApplyTexts()) Refresh();
}

bool HistoryWindow::eventFilter(QObject* watched, QEvent* event) {
    // The window's language may have changed while this one was behind it.
    if (event->type() == QEvent::WindowActivate && watched == dialog_ && ApplyTexts()) Refresh();
    return QObject::eventFilter(watched, event);
}

HistoryFilter HistoryWindow::Filter() const {
    HistoryFilter filter;
    filter.unit = unit_->text().trimmed();
    // The -1 of an "all" entry leaves that filter unset.
    if (const int code = type_->currentData().toInt(); code >= 0) filter.bike_type = code;
    if (const int a = action_->currentData().toInt(); a >= 0)
        filter.action = static_cast<HistoryAction>(a);
    filter.since_ms = StartOf(from_->date());
    // The last day counts whole.
    if (StartOf(to_->date())) filter.until_ms = StartOf(to_->date().addDays(1));
    filter.text = search_->text().trimmed();
    filter.limit = kListLimit;
    return filter;
}

HistoryReader& HistoryWindow::Reader() {
    // Made on first use for the history's current place; PlaceChanged retires it when the place
    // changes.
    if (!reader_) reader_ = std::make_unique<HistoryReader>(history_.Place(), kReadBusyTimeoutMs);
    return *reader_;
}

void HistoryWindow::PlaceChanged() {
    // The old reader ends its running read (bounded by the store's timeouts) off this thread;
    // its answers are dropped.
    std::erase_if(retired_, [](const auto& reader) { return reader->Idle(); });
    // Only retired readers that are idle are freed. A busy one stays in retired_ until a later
    // place change finds it idle.
    if (reader_) {
        reader_->Abandon();
        retired_.push_back(std::move(reader_));
    }
    // The old reader's requests will never answer, so their flags are cleared, and a new list is
    // asked from the new place.
    listing_ = false;
    fetching_ = false;
    Refresh();
}

void HistoryWindow::Refresh() {
    if (!dialog_) return;
    // Stays true until Listed runs for this read.
    listing_ = true;
    status_->setText(Said(context_.Language(), Msg::HistoryReading));
    Reader().List(Filter(), this, [this](HistoryReader::Listing listing) {
        Listed(std::move(listing.events), listing.waiting, listing.available, listing.fault,
               listing.reason);
    });
}

void HistoryWindow::Listed(std::vector<HistoryEvent> events, const QSet<QString>& waiting,
                           bool available, HistoryFault fault, const QString& reason) {
    listing_ = false;
    // Without a dialog the answer is dropped after clearing listing_.
    if (!dialog_) return;
    const int language = context_.Language();
    // A local file that cannot be opened leaves nothing to list. A server that does not answer
    // still leaves the events waiting for it; a read that failed says why below the list.
    if (!available && !history_.Place().OnServer() && fault != HistoryFault::None) {
        reason_->setText(Said(language, Msg::HistoryUnavailable).arg(reason));
        reason_->show();
        content_->hide();
        status_->clear();
        model_->SetEvents({});
        ChoiceChanged();
        return;
    }
    reason_->hide();
    content_->show();
    // Chosen by id, not by row: the reset below clears the selection, and rows may move between
    // reads.
    const QStringList chosen = ChosenIds();
    // A note saved here wins over the list until a read returns the same text, since the write may
    // not have been read back yet; a matching read drops the override.
    for (HistoryEvent& event : events) {
        const auto note = notes_.constFind(event.id);
        if (note == notes_.constEnd()) continue;
        if (event.note == *note) {
            notes_.erase(note);
        } else {
            event.note = *note;
        }
    }
    const int count = static_cast<int>(events.size());
    model_->SetEvents(std::move(events), waiting);
    QItemSelection selection;
    for (const QString& id : chosen) {
        const int row = model_->RowOf(id);
        if (row >= 0)
            selection.select(model_->index(row, 0),
                             model_->index(row, HistoryListModel::kColumnCount - 1));
    }
    // ClearAndSelect with an empty selection clears it when none of the chosen events is listed
    // any more.
    table_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // An unavailable server still lists its waiting events, and the reason goes to the status
    // line. With data, reaching kListLimit rows picks a text saying that the list may be cut.
    if (!available)
        status_->setText(Said(language, fault == HistoryFault::Unreachable
                                            ? Msg::HistoryUnreachable
                                            : Msg::HistoryUnavailable)
                             .arg(reason));
    else
        status_->setText(
            Said(language, count >= kListLimit ? Msg::HistoryLimited : Msg::HistoryCount)
                .arg(count));
    ChoiceChanged();
}

std::vector<int> HistoryWindow::ChosenRows() const {
    std::vector<int> rows;
    // Before Build there is no table, and nothing is chosen.
    if (!table_) return rows;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // Sorted, so rows[0] is the upper of the chosen rows in the list.
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::optional<int> HistoryWindow::ChosenRow() const {
    const std::vector<int> rows = ChosenRows();
    if (rows.size() != 1) return std::nullopt;
    return rows.front();
}

QStringList HistoryWindow::ChosenIds() const {
    QStringList ids;
    for (int row : ChosenRows()) ids << model_->Event(row).id;
    return ids;
}

bool HistoryWindow::HasSet(int row) const {
    return !model_->Event(row).set_hash.isEmpty();
}

void HistoryWindow::ChoiceChanged() {
    const std::vector<int> rows = ChosenRows();
    const std::optional<int> one = ChosenRow();
    // Single-set commands need exactly one chosen row with a set. Comparing events needs exactly
    // two, both with sets. The note needs one row, with or without a set.
    const bool with_set = one && HasSet(*one);
    const bool two_sets = rows.size() == 2 && HasSet(rows[0]) && HasSet(rows[1]);
    for (Command* c : {&compare_editor_, &put_, &save_, &program_}) {
        c->button->setEnabled(with_set);
        c->action->setEnabled(with_set);
    }
    compare_events_.button->setEnabled(two_sets);
    compare_events_.action->setEnabled(two_sets);
    note_->setEnabled(one.has_value());
    save_note_.button->setEnabled(one.has_value());
    note_->setText(one ? model_->Event(*one).note : QString());
}

void HistoryWindow::WithSets(
    const std::vector<int>& rows,
    std::function<void(const std::vector<ParameterImage>&, const Targets&)> then) {
    const int language = context_.Language();
    // One fetch at a time: a command given while sets are being read is refused with a message.
    if (fetching_) {
        context_.show_result(Said(language, Msg::HistoryStillReading));
        return;
    }
    QStringList ids;
    for (int row : rows) {
        // Any chosen event without a kept set refuses the whole command before anything is read.
        if (!HasSet(row)) {
            context_.show_result(Said(language, Msg::HistoryNoSet));
            return;
        }
        ids << model_->Event(row).id;
    }
    fetching_ = true;
    Reader().SetsOf(
        ids, this, [this, ids, then = std::move(then)](const HistoryReader::Sets& answer) {
            fetching_ = false;
            // Closed, or another choice made meanwhile: the command is no longer wanted.
            if (!dialog_ || !dialog_->isVisible() || ChosenIds() != ids) return;
            std::vector<ParameterImage> sets;
            // The first set that could not be read stops the command. The reader's reason is shown
            // when it gave one, and the no-set text otherwise.
            for (const std::optional<ParameterImage>& set : answer.sets) {
                if (set) {
                    sets.push_back(*set);
                    continue;
                }
                const int now = context_.Language();
                context_.show_result(answer.reason.isEmpty()
                                         ? Said(now, Msg::HistoryNoSet)
                                         : Said(now, Msg::HistoryUnavailable).arg(answer.reason));
                return;
            }
            then(sets, answer.targets);
        });
}

QString HistoryWindow::EventName(int row) const {
    const HistoryEvent& event = model_->Event(row);
    return Said(context_.Language(), Msg::HistoryEventName)
        .arg(model_->ActionText(event.action), model_->TimeText(event));
}

void HistoryWindow::ShowComparison(const ParameterImage& a, const ParameterImage& b,
                                   const QString& a_name, const QString& b_name) {
    CompareDialog dialog(context_.Language(), CompareSets(a, b), a_name, b_name, *context_.dialogs,
                         dialog_);
    context_.Run(dialog);
}

void HistoryWindow::CompareWithEditor() {
    const std::optional<int> row = ChosenRow();
    if (!row) return;
    WithSets({*row}, [this](const std::vector<ParameterImage>& sets, const Targets&) {
        editor_.SettleTyped();
        // The callback runs only while the same ids are chosen, so ChosenRow still gives the row
        // the set belongs to.
        ShowComparison(image_, sets[0], Said(context_.Language(), Msg::CompareEditor),
                       EventName(*ChosenRow()));
    });
}

// The older of the two first, so that the differences read as what changed since.
void HistoryWindow::CompareEvents() {
    const std::vector<int> rows = ChosenRows();
    if (rows.size() != 2) return;
    WithSets(rows, [this](const std::vector<ParameterImage>& sets, const Targets&) {
        const std::vector<int> chosen = ChosenRows();
        // chosen[1] is the lower row and sets[1] its set; it goes first, as the side the
        // differences are read from.
        ShowComparison(sets[1], sets[0], EventName(chosen[1]), EventName(chosen[0]));
    });
}

bool HistoryWindow::RefusedWhileBusy() {
    // Without a Busy callback, the window never counts as busy.
    if (!Busy || !Busy()) return false;
    context_.show_result(Said(context_.Language(), Msg::HistoryRefused));
    return true;
}

// The kept set replaces the editor's parameter pages, and its targets the editor's; the unit's
// identity stays, and so do the editor's targets for a set kept before targets were. What was
// typed is not taken over, as with Open. A transfer begun while the set was read refuses it too.
bool HistoryWindow::Put(const ParameterImage& set, const std::optional<TargetSet>& targets) {
    if (RefusedWhileBusy()) return false;
    SetHistory& history = editor_.History();
    history.RecordPending();
    // The first kPageSize bytes stay as they were; every byte after them is copied from the kept
    // set.
    std::copy(set.bytes.begin() + kPageSize, set.bytes.end(), image_.bytes.begin() + kPageSize);
    if (targets) editor_.Targets() = *targets;
    editor_.ShowImage();
    history.Record(Msg::HistoryStep);
    // The editor no longer matches any file, so the window is told to forget its file name when
    // FileCleared is set.
    if (FileCleared) FileCleared();
    return true;
}

void HistoryWindow::PutIntoEditor() {
    const std::optional<int> row = ChosenRow();
    // Checked before the fetch and again in Put, since a transfer may begin while the set is being
    // read.
    if (!row || RefusedWhileBusy()) return;
    WithSets({*row}, [this](const std::vector<ParameterImage>& sets, const Targets& targets) {
        Put(sets[0], targets[0]);
    });
}

bool HistoryWindow::WithChosenSet(std::function<void(const ParameterImage&, const QString&)> then) {
    // False when nothing is fetched: the window is hidden, or the single chosen event has no set.
    // True means then runs later, if the choice still holds.
    if (!dialog_ || !dialog_->isVisible()) return false;
    const std::optional<int> row = ChosenRow();
    if (!row || !HasSet(*row)) return false;
    WithSets({*row}, [this, then = std::move(then)](const std::vector<ParameterImage>& sets,
                                                    const Targets&) {
        then(sets[0], EventName(*ChosenRow()));
    });
    return true;
}

void HistoryWindow::SaveAsFile() {
    const std::optional<int> row = ChosenRow();
    if (!row) return;
    WithSets({*row}, [this](const std::vector<ParameterImage>& sets, const Targets& kept) {
        const ParameterImage& set = sets[0];
        // A set kept before targets were gets the defaults, as a file without targets opens.
        const TargetSet targets = kept[0].value_or(DefaultTargets());
        // The list may be read again while the file dialog is open.
        const HistoryEvent source = model_->Event(*ChosenRow());
        // LastFile, when set, gives the dialog's starting path. An empty answer means the user
        // cancelled, and nothing is written or recorded.
        const QString path = context_.dialogs->SaveFileName(LastFile ? LastFile() : QString());
        if (path.isEmpty()) return;
        std::ostringstream text;
        WriteParameterFile(text, set, session_.ExtMonitor());
        const int language = context_.Language();
        // The parameter text and the targets are written together. A failure shows the open-file
        // error and records no event.
        if (!WriteSetFiles(std::filesystem::path(path.toStdString()), text.str(), targets)) {
            context_.tell(Said(language, Msg::OpenFileError));
            return;
        }
        context_.show_result(Said(language, Msg::HistorySaved).arg(path));
        // The file written is kept like any other saved set.
        HistoryEvent saved = HistoryEvent::Make(HistoryAction::Save);
        saved.unit = source.unit;
        saved.bike_type = source.bike_type;
        saved.set = set;
        saved.targets = targets;
        saved.file = path;
        history_.Writer().Record(std::move(saved));
    });
}

void HistoryWindow::ProgramSet() {
    const std::optional<int> row = ChosenRow();
    // Refused is checked before asking and again when the set arrives, since a refusal may begin
    // while the confirmation or the read waits.
    if (!row || (Refused && Refused())) return;
    if (RefusedWhileBusy()) return;
    if (!context_.dialogs->Confirm(
            Said(context_.Language(), Msg::HistoryProgramConfirm).arg(EventName(*row))))
        return;
    WithSets({*row}, [this](const std::vector<ParameterImage>& sets, const Targets& targets) {
        if (Refused && Refused()) return;
        // Program runs only when Put took the set.
        if (Put(sets[0], targets[0]) && Program) Program();
    });
}

void HistoryWindow::SaveNote() {
    const std::optional<int> row = ChosenRow();
    if (!row) return;
    const QString id = model_->Event(*row).id;
    const QString note = note_->text().trimmed();
    history_.Writer().SetNote(id, note);
    // Kept in notes_ until a list read shows the same note (see Listed), and set in the row at
    // once, so the list does not show the old note meanwhile.
    notes_.insert(id, note);
    model_->SetNote(*row, note);
    status_->setText(Said(context_.Language(), Msg::HistoryNoteSaved));
}

}  // namespace fenrola
