/*
 * Shows a comparison of two parameter sets in a dialog. It holds a bold summary, a warning when a
 * set's type settings are off its type, a table of every difference, and one table of deltas per
 * grid, each tinted warm for a rise and cool for a fall from the first set to the second. The
 * dialog only reads the comparison it keeps. Text formats the same comparison for saving, and
 * SaveAsText asks Dialogs for a path and records it in saved_to_ once the file is written.
 */
#include "editor/compare_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

#include "editor/captions.h"
#include "editor/colours.h"
#include "editor/dialogs.h"
#include "editor/language.h"
#include "editor/screen_room.h"
#include "lang/messages.h"
#include "link/qt_text.h"
#include "model/settings_file.h"
#include "model/type_settings_words.h"

namespace fenrola {

namespace {

// Positive differences warm, negative cool, both pale enough to read.
QColor DeltaColour(int delta) {
    // Signs are taken as the second value minus the first, so a value that rose in the second set
    // shows warm.
    if (delta > 0) return QColor(255, 170, 150);
    if (delta < 0) return QColor(150, 190, 255);
    return kWhite;
}

QTableWidgetItem* Cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    // Items can be selected but not edited.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

}  // namespace

CompareDialog::CompareDialog(int language, SetComparison comparison, QString a_name, QString b_name,
                             Dialogs& dialogs, QWidget* parent)
    : QDialog(parent),
      language_(language),
      comparison_(std::move(comparison)),
      a_name_(std::move(a_name)),
      b_name_(std::move(b_name)),
      dialogs_(dialogs) {
    setObjectName(QStringLiteral("CompareDialog"));
    setWindowTitle(Said(language_, Msg::CompareTitle).arg(a_name_, b_name_));
    auto* layout = new QVBoxLayout(this);
    auto* summary = new QLabel(this);
    summary->setObjectName(QStringLiteral("LabelCompareSummary"));
    QFont bold = summary->font();
    bold.setBold(true);
    summary->setFont(bold);
    const int count =
        static_cast<int>(comparison_.parameters.size() + comparison_.type_settings.size());
    summary->setText(comparison_.Identical() ? Said(language_, Msg::CompareIdentical)
                                             : Said(language_, Msg::CompareCount).arg(count));
    layout->addWidget(summary);
    // The note is added whenever a set is off type, whether or not the sets differ.
    if (!comparison_.off_type.empty()) layout->addWidget(MakeOffTypeNote());
    if (!comparison_.Identical()) {
        layout->addWidget(MakeList(), 1);
        // The grid tables sit in their own widget inside a scroll area, which shares the dialog's
        // stretch with the list.
        auto* grids = new QWidget;
        auto* grids_layout = new QVBoxLayout(grids);
        // One caption and one delta table for each grid with a difference, captioned with the
        // parameter's file key and the tab of its page.
        for (const Grid grid : GridsWithDifferences(comparison_)) {
            const ParameterDef* def = ParameterOfGrid(grid);
            grids_layout->addWidget(
                new QLabel(QString::fromLatin1(def->file_key.data(),
                                               static_cast<qsizetype>(def->file_key.size())) +
                           QStringLiteral(" – ") + PageCaption(language_, def->page)));
            grids_layout->addWidget(MakeGrid(grid));
        }
        grids_layout->addStretch();
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("ScrollCompareGrids"));
        scroll->setWidgetResizable(true);
        scroll->setWidget(grids);
        layout->addWidget(scroll, 1);
    }
    auto* buttons = new QDialogButtonBox(this);
    auto* save =
        buttons->addButton(Said(language_, Msg::CompareSave), QDialogButtonBox::ActionRole);
    save->setObjectName(QStringLiteral("ButtonCompareSave"));
    auto* close =
        buttons->addButton(Said(language_, Msg::AnalysisClose), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("ButtonCompareClose"));
    connect(save, &QPushButton::clicked, this, [this] { SaveAsText(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
    ResizeWithinScreen(this, QSize(720, 640));
}

void CompareDialog::SetNote(const QString& note) {
    auto* label = new QLabel(note, this);
    label->setObjectName(QStringLiteral("LabelCompareNote"));
    label->setWordWrap(true);
    // The note goes above the summary, at index 0 of the dialog's vertical layout; with any other
    // layout the label is created but added to no layout.
    if (auto* box = qobject_cast<QVBoxLayout*>(layout())) box->insertWidget(0, label);
}

QTableWidget* CompareDialog::MakeList() {
    auto* list = new QTableWidget(this);
    list->setObjectName(QStringLiteral("TableCompareList"));
    // The headers come from one message with the two set names filled in, split at '|'.
    const QStringList headers =
        Said(language_, Msg::CompareHeaders).arg(a_name_, b_name_).split(QLatin1Char('|'));
    list->setColumnCount(static_cast<int>(headers.size()));
    list->setHorizontalHeaderLabels(headers);
    list->verticalHeader()->hide();
    const QLocale locale = LanguageLocale(language_);
    int row = 0;
    // Rows are counted up front for both kinds of difference: parameters first, then type
    // settings.
    list->setRowCount(
        static_cast<int>(comparison_.parameters.size() + comparison_.type_settings.size()));
    for (const ParameterDifference& d : comparison_.parameters) {
        QString place;
        // A grid of several rows names the map cell, and a one-row grid names its point counted
        // from 1 (column 0 is point 1); other parameters leave the place empty.
        if (d.grid != Grid::None && GridRows(d.grid) > 1) {
            place = QString::fromStdString(CellNameOf(comparison_, d, language_));
        } else if (d.grid != Grid::None) {
            place = Said(language_, Msg::PointAt).arg(d.column + 1);
        }
        list->setItem(row, 0, Cell(QString::fromStdString(d.Label())));
        list->setItem(row, 1, Cell(PageCaption(language_, d.def->page)));
        list->setItem(row, 2, Cell(place));
        list->setItem(row, 3, Cell(locale.toString(d.a)));
        auto* b = Cell(locale.toString(d.b));
        // Only the second set's value is tinted, by the sign of b − a.
        b->setBackground(DeltaColour(d.b - d.a));
        list->setItem(row, 4, b);
        ++row;
    }
    for (const TypeSettingDifference& t : comparison_.type_settings) {
        list->setItem(row, 0,
                      Cell(QString::fromStdString(TypeSettingName(language_, t.image_index))));
        list->setItem(row, 1, Cell(Said(language_, Msg::TypeSettingsPage)));
        list->setItem(row, 2,
                      Cell(QString::fromStdString(TypeSettingPlaceText(language_, t.image_index))));
        list->setItem(row, 3, Cell(locale.toString(t.a)));
        auto* b = Cell(locale.toString(t.b));
        b->setBackground(DeltaColour(t.b - t.a));
        list->setItem(row, 4, b);
        ++row;
    }
    list->resizeColumnsToContents();
    return list;
}

// A set whose type settings are not its type's, which no file would keep: in words, in the
// warning colour, apart from the list of differences.
QLabel* CompareDialog::MakeOffTypeNote() {
    QString text;
    for (const TypeSettingsOff& off : comparison_.off_type) {
        // Side 0 is the first set; any other side is taken as the second.
        const QString& name = off.side == 0 ? a_name_ : b_name_;
        text += QString::fromStdString(TypeSettingsOffText(language_, name.toStdString(), off)) +
                QLatin1Char('\n');
    }
    text += QString::fromStdString(NotInFileText(language_));
    auto* note = new QLabel(text, this);
    note->setObjectName(QStringLiteral("LabelCompareTypeSettings"));
    note->setWordWrap(true);
    note->setAutoFillBackground(true);
    // SetColour fills the label's own background role, so the whole note shows yellow.
    SetColour(note, kYellow);
    note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return note;
}

QTableWidget* CompareDialog::MakeGrid(Grid grid) {
    const int rows = GridRows(grid);
    const int columns = GridColumns(grid);
    // The deltas are laid out row by row: cell (r, c) is element r·columns + c, so with 4 columns
    // cell (1, 2) is element 6.
    const std::vector<int> deltas = GridDeltas(comparison_, grid);
    auto* table = new QTableWidget(rows, columns);
    // The object name carries the grid's enum value, so each table can be found by name.
    table->setObjectName(QStringLiteral("TableCompareGrid%1").arg(static_cast<int>(grid)));
    // A map is headed by its axes: row captions and the speeds of its columns.
    const auto heads = [](const std::vector<std::string>& texts) {
        QStringList list;
        for (const std::string& text : texts) list << QString::fromStdString(text);
        return list;
    };
    table->setHorizontalHeaderLabels(heads(GridColumnHeads(comparison_, grid, language_)));
    table->setVerticalHeaderLabels(heads(GridRowHeads(grid)));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const int delta = deltas[static_cast<std::size_t>(r * columns + c)];
            // An unchanged cell shows '.', a rise gets an explicit '+', and a fall keeps the
            // locale's minus sign.
            auto* item = Cell(delta == 0 ? QStringLiteral(".")
                                         : (delta > 0 ? QStringLiteral("+") : QString()) +
                                               LanguageLocale(language_).toString(delta));
            item->setTextAlignment(Qt::AlignCenter);
            item->setBackground(DeltaColour(delta));
            table->setItem(r, c, item);
        }
    }
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The height is fixed to the header plus one default section per row and 4 pixels, so the
    // table shows all its rows and the outer scroll area does the scrolling.
    table->setFixedHeight(table->horizontalHeader()->height() +
                          rows * table->verticalHeader()->defaultSectionSize() + 4);
    return table;
}

QString CompareDialog::Text() const {
    return QString::fromStdString(
        FormatComparison(comparison_, a_name_.toStdString(), b_name_.toStdString()));
}

bool CompareDialog::SaveAsText() {
    const QString path = dialogs_.SaveTextName(
        QString(), {Said(language_, Msg::TextFilesFilter), Said(language_, Msg::AllFilesFilter)});
    // With no path nothing is written and false is returned.
    if (path.isEmpty()) return false;
    if (!ReplaceFileContents(std::filesystem::path(path.toStdString()), Text().toStdString())) {
        // If the language has no such message, the failure goes unreported but false is still
        // returned.
        if (const auto text = Pick(language_, Msg::OpenFileError)) dialogs_.Message(Q(*text));
        return false;
    }
    // saved_to_ is set only after the file has been written.
    saved_to_ = path;
    return true;
}

}  // namespace fenrola
