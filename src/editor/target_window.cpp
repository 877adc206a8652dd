/*
 * Shows the target lambdas of one fuel map, chosen in a combo box, as an editable table in lambda,
 * AFR or probe millivolts, tinted by richness and headed by the map's speeds. Every change follows
 * the same path: Settle the editor first, change editor_.Targets() (by typing, pasting, a block
 * operation or a whole rule), record one step in the editor's history, then Refresh, which
 * rebuilds every cell from the targets. scale_ holds the unit, the stoichiometric ratio and the
 * probe band centre, and it is used both to show a target and to read one back. filling_ stops
 * Refresh's own cell writes from counting as edits, and Refresh also runs on every
 * SetHistory::Changed, so undo, read and open are shown at once.
 */
#include "editor/target_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "editor/block_selection.h"
#include "editor/dialogs.h"
#include "editor/editor.h"
#include "editor/language.h"
#include "editor/table_clipboard.h"
#include "link/qt_text.h"
#include "model/block_text.h"
#include "model/image_layout.h"
#include "session/target_analysis.h"

namespace fenrola {

namespace {

// Captions for the unit combo box, in the same order as its item data 0, 1 and 2, which the
// combo's handler casts to TargetUnit.
constexpr TargetMsg kUnitCaptions[] = {TargetMsg::ShowLambda, TargetMsg::ShowAfr,
                                       TargetMsg::ShowMv};

// Rich cells warm, lean ones cool, stronger the further from stoichiometric.
QColor TintOf(int lambda_milli) {
    // The distance from stoichiometric is scaled so that 200 milli away is full strength, and
    // anything further is clamped to ±1. For example, 100 milli below gives away -0.5 and fade 255
    // - 55 = 200, so the tint is QColor(255, 200, 200). At full strength the fade stops at 145.
    const double away = std::clamp((lambda_milli - kLambdaMilliStoich) / 200.0, -1.0, 1.0);
    const int fade = 255 - static_cast<int>(std::lround(std::abs(away) * 110));
    return away < 0 ? QColor(255, fade, fade) : QColor(fade, fade, 255);
}

}  // namespace

// The order matters. Build creates the widgets, Retranslate names them, and Refresh needs the map
// combo's item data to know which table to show.
TargetWindow::TargetWindow(Editor& editor, const ParameterImage& image,
                           const std::uint8_t& language, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window),
      editor_(editor),
      image_(image),
      language_(language),
      dialogs_(dialogs) {
    setObjectName(QStringLiteral("TargetWindow"));
    Build();
    Retranslate();
    Refresh();
    // An undo, a read or an open changes the targets or the speeds that head the table.
    connect(&editor_.History(), &SetHistory::Changed, this, &TargetWindow::Refresh);
}

// Falls back to the English text when the window's language has none for this id.
QString TargetWindow::T(TargetMsg id) const {
    return Q(Pick(language_, id).value_or(TargetText(id).en));
}

void TargetWindow::Build() {
    auto* top = new QHBoxLayout;
    map_label_ = new QLabel(this);
    map_ = new QComboBox(this);
    map_->setObjectName(QStringLiteral("ComboTargetMap"));
    // Each item carries its FuelMap id as data, which Map() reads back. The item texts stay empty
    // until Retranslate fills them.
    for (const FuelMapDef& def : kFuelMapDefs) map_->addItem(QString(), static_cast<int>(def.id));
    map_label_->setBuddy(map_);
    unit_label_ = new QLabel(this);
    unit_ = new QComboBox(this);
    unit_->setObjectName(QStringLiteral("ComboTargetUnit"));
    // Item i is TargetUnit i, and the currentIndexChanged handler below relies on that cast.
    for (int i = 0; i < 3; ++i) unit_->addItem(QString(), i);
    unit_label_->setBuddy(unit_);
    rule_ = new QPushButton(this);
    rule_->setObjectName(QStringLiteral("ButtonTargetRule"));
    top->addWidget(map_label_);
    top->addWidget(map_);
    top->addSpacing(12);
    top->addWidget(unit_label_);
    top->addWidget(unit_);
    top->addStretch();
    top->addWidget(rule_);

    table_ = new QTableWidget(kMapRows, kMapColumns);
    table_->setObjectName(QStringLiteral("TableTargets"));
    // One rectangle, as the maps choose: the operations act on a block.
    table_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table_->setContextMenuPolicy(Qt::CustomContextMenu);
    table_->setMinimumSize(640, 320);
    legend_ = new QLabel(this);

    menu_ = new QMenu(this);
    // Each action goes into both the context menu and the table. With the
    // WidgetWithChildrenShortcut context, its shortcut works while the table or a cell editor has
    // focus, without opening the menu.
    const auto add = [this](const char* name, const QKeySequence& keys) {
        auto* action = new QAction(menu_);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        menu_->addAction(action);
        table_->addAction(action);
        return action;
    };
    connect(add("ActionTargetCopy", QKeySequence::Copy), &QAction::triggered, this,
            &TargetWindow::Copy);
    connect(add("ActionTargetPaste", QKeySequence::Paste), &QAction::triggered, this,
            [this] { Paste(QApplication::clipboard()->text()); });
    menu_->addSeparator();
    for (const BlockOperationItem& item : BlockOperationItems()) {
        // The name given here is replaced just below by one that carries the operation number.
        // Retranslate later finds each action by that name. An item whose key is Qt::Key_unknown
        // gets no shortcut.
        QAction* action =
            add("ActionTarget",
                item.key == Qt::Key_unknown ? QKeySequence() : QKeySequence(Qt::CTRL | item.key));
        action->setObjectName(QStringLiteral("ActionTarget%1").arg(static_cast<int>(item.op)));
        connect(action, &QAction::triggered, this, [this, op = item.op] { Operate(op); });
        if (item.op == BlockOp::kScale || item.op == BlockOp::kSmooth) menu_->addSeparator();
    }

    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->addWidget(table_);
    splitter_->setChildrenCollapsible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(splitter_, 1);
    layout->addWidget(legend_);

    // Changing the map refills the table from the other map's targets. Changing the unit also sets
    // scale_.unit first, so that Refresh converts the cells.
    connect(map_, &QComboBox::currentIndexChanged, this, &TargetWindow::Refresh);
    connect(unit_, &QComboBox::currentIndexChanged, this, [this](int index) {
        scale_.unit = static_cast<TargetUnit>(index);
        Refresh();
    });
    connect(rule_, &QPushButton::clicked, this, &TargetWindow::RuleClick);
    connect(table_, &QTableWidget::cellChanged, this, &TargetWindow::Edited);
    connect(table_, &QWidget::customContextMenuRequested, this, &TargetWindow::ContextMenu);
}

// Retranslate sets only texts. Numbers and tool tips depend on the locale as well, which is why
// LanguageChanged also runs Refresh.
void TargetWindow::Retranslate() {
    setWindowTitle(T(TargetMsg::Title));
    map_label_->setText(T(TargetMsg::Map));
    for (int i = 0; i < map_->count(); ++i)
        map_->setItemText(i, Said(language_, kFuelMapDefs[static_cast<std::size_t>(i)].title));
    unit_label_->setText(T(TargetMsg::ShowAs));
    for (int i = 0; i < unit_->count(); ++i)
        unit_->setItemText(i, T(kUnitCaptions[static_cast<std::size_t>(i)]));
    rule_->setText(T(TargetMsg::RuleButton));
    legend_->setText(T(TargetMsg::Legend));
    // Copy and Paste are found by their fixed object names. Each block operation is found by its
    // "ActionTarget<op>" name through a recursive findChild, because the actions are children of
    // menu_.
    for (QAction* action : menu_->actions()) {
        const QString name = action->objectName();
        if (name == QLatin1String("ActionTargetCopy"))
            action->setText(Said(language_, Msg::BlockCopy));
        if (name == QLatin1String("ActionTargetPaste"))
            action->setText(Said(language_, Msg::BlockPaste));
    }
    for (const BlockOperationItem& item : BlockOperationItems())
        if (auto* action = findChild<QAction*>(
                QStringLiteral("ActionTarget%1").arg(static_cast<int>(item.op))))
            action->setText(Said(language_, item.caption));
}

void TargetWindow::LanguageChanged() {
    Retranslate();
    Refresh();
}

FuelMap TargetWindow::Map() const {
    return static_cast<FuelMap>(map_->currentData().toInt());
}

void TargetWindow::ChooseMap(FuelMap map) {
    map_->setCurrentIndex(map_->findData(static_cast<int>(map)));
}

// This goes through the combo box, so its currentIndexChanged handler updates scale_.unit and
// refreshes. The handler does not run when the unit is already shown.
void TargetWindow::ShowAs(TargetUnit unit) {
    unit_->setCurrentIndex(static_cast<int>(unit));
}

// The stoichiometric ratio only changes how AFR is written and read, so a refresh rewrites the
// cells.
void TargetWindow::SetStoich(double stoich) {
    scale_.stoich = stoich;
    Refresh();
}

// Rebuilds every header and cell from the targets, never from the table's old contents.
void TargetWindow::Refresh() {
    const FuelMap map = Map();
    const TargetTable& table = editor_.Targets().Of(map);
    // The probe band centre is taken from the image again on each refresh, so a change to the
    // image moves the mV figures.
    scale_.band_centre_mv = ProbeMvOfLambda(kLambdaMilliStoich, image_);
    const QLocale locale = LanguageLocale(language_);
    const int axis = MapDef(map).speed_axis;
    // The tool tip always gives all three units, whichever unit the cells show.
    const TargetScale lambda{TargetUnit::kLambda, scale_.stoich, scale_.band_centre_mv};
    const TargetScale afr{TargetUnit::kAfr, scale_.stoich, scale_.band_centre_mv};
    const TargetScale mv{TargetUnit::kProbeMv, scale_.stoich, scale_.band_centre_mv};
    // setItem below fires cellChanged, and Edited ignores it while this flag is true.
    filling_ = true;
    for (int c = 0; c < kMapColumns; ++c)
        table_->setHorizontalHeaderItem(
            c, new QTableWidgetItem(locale.toString(image_[axis + c] * 100)));
    for (int r = 0; r < kMapRows; ++r) {
        const QString row = QString::fromStdString(RowCaption(map, r));
        table_->setVerticalHeaderItem(r, new QTableWidgetItem(row));
        for (int c = 0; c < kMapColumns; ++c) {
            const int milli = table.At(r, c);
            auto* item = new QTableWidgetItem(Q(scale_.Text(milli)));
            item->setTextAlignment(Qt::AlignCenter);
            item->setBackground(TintOf(milli));
            item->setForeground(Qt::black);  // readable on the light tints in a dark theme
            // Millivolts can only be shown, not typed, so those cells cannot be edited.
            if (scale_.unit == TargetUnit::kProbeMv)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            item->setToolTip(T(TargetMsg::CellTip)
                                 .arg(row, locale.toString(image_[axis + c] * 100),
                                      Q(lambda.Text(milli)), Q(afr.Text(milli)),
                                      Q(mv.Text(milli))));
            table_->setItem(r, c, item);
        }
    }
    filling_ = false;
    // Lets any added views follow the table.
    if (Refreshed) Refreshed();
}

// Adds a view beneath the table in the splitter. Since the splitter's children cannot collapse,
// the table always keeps some room.
void TargetWindow::AddView(QWidget* view) {
    splitter_->addWidget(view);
    if (Refreshed) Refreshed();
}

// Only the first selection range counts. With ContiguousSelection that range is normally the only
// one. Without a selection, the current cell is used as a 1×1 block, and with neither the result
// is nullopt.
std::optional<CellBlock> TargetWindow::Chosen() const {
    const QList<QTableWidgetSelectionRange> ranges = table_->selectedRanges();
    if (!ranges.isEmpty()) {
        const QTableWidgetSelectionRange& r = ranges.front();
        return CellBlock{r.topRow(), r.leftColumn(), r.rowCount(), r.columnCount()};
    }
    if (table_->currentRow() >= 0 && table_->currentColumn() >= 0)
        return CellBlock{table_->currentRow(), table_->currentColumn(), 1, 1};
    return std::nullopt;
}

void TargetWindow::Choose(const CellBlock& block) {
    table_->clearSelection();
    // NoUpdate moves the current cell without touching the selection, which is set next. For
    // example, block {2, 3, 2, 4} selects rows 2–3 and columns 3–6.
    table_->setCurrentCell(block.row, block.column, QItemSelectionModel::NoUpdate);
    table_->setRangeSelected(
        QTableWidgetSelectionRange(block.row, block.column, block.row + block.rows - 1,
                                   block.column + block.columns - 1),
        true);
}

void TargetWindow::ContextMenu(const QPoint& at) {
    // The request's point is in viewport coordinates, so it is mapped from the viewport, not from
    // the table.
    menu_->popup(table_->viewport()->mapToGlobal(at));
}

// Keeps the text and passes it on when a ShowStatus handler is set.
void TargetWindow::Status(const QString& text) {
    status_ = text;
    if (ShowStatus) ShowStatus(text);
}

void TargetWindow::Operate(BlockOp op) {
    const std::optional<CellBlock> block = Chosen();
    if (!block) return;
    // Operations are refused while millivolts are shown.
    if (scale_.unit == TargetUnit::kProbeMv) {
        Status(T(TargetMsg::ShownAsMv));
        return;
    }
    // Values are asked with 3 decimals in lambda and 2 in the other units. The step offered for
    // Add and Subtract is 0.01 in lambda and 0.1 otherwise. Set offers the top-left cell's current
    // value, shown in the current unit.
    const int decimals = scale_.unit == TargetUnit::kLambda ? 3 : 2;
    const auto ask = [&](Msg question, double preset) {
        return dialogs_.Number(T(TargetMsg::Title), Said(language_, question), preset, decimals);
    };
    // Operations that ask nothing (the default branch) apply with 0. A cancelled question leaves
    // nullopt, and then nothing is applied.
    std::optional<double> value = 0.0;
    const TargetTable& table = editor_.Targets().Of(Map());
    switch (op) {
        case BlockOp::kSet:
            value = ask(Msg::BlockAskSet, scale_.Shown(table.At(block->row, block->column)));
            break;
        case BlockOp::kAdd:
        case BlockOp::kSubtract:
            value = ask(Msg::BlockAskAdd, scale_.unit == TargetUnit::kLambda ? 0.01 : 0.1);
            break;
        case BlockOp::kScale:
            value = ask(Msg::BlockAskScale, 100);
            break;
        default:
            break;
    }
    // The question's box belongs to the main window, which came to the front with it.
    raise();
    activateWindow();
    if (value) Apply(op, *value);
}

void TargetWindow::Apply(BlockOp op, double value) {
    const std::optional<CellBlock> block = Chosen();
    if (!block) return;
    TargetTable& table = editor_.Targets().Of(Map());
    // Settle comes before the targets change, so that the history records the pending set edit and
    // this block as separate steps.
    editor_.Settle();  // what was typed into the set is a step of its own
    Finish(ApplyTargetBlock(table, *block, op, value, scale_));
}

void TargetWindow::Copy() {
    const std::optional<CellBlock> block = Chosen();
    if (!block) return;
    const std::string text = TargetBlockToText(editor_.Targets().Of(Map()), *block, scale_);
    // An empty text leaves the clipboard as it was and shows no status.
    if (text.empty()) return;
    PutTableOnClipboard(QString::fromStdString(text));
    Status(Said(language_, Msg::BlockCopied)
               .arg(T(TargetMsg::Title))
               .arg(block->rows)
               .arg(block->columns));
}

void TargetWindow::Paste(const QString& text) {
    const std::optional<CellBlock> block = Chosen();
    if (!block) return;
    if (scale_.unit == TargetUnit::kProbeMv) {
        Status(T(TargetMsg::ShownAsMv));
        return;
    }
    // Targets never reach 1000, so "14,700" can only be a decimal.
    const BlockText parsed = ParseBlockText(text.toStdString(), false);
    // A parse error is reported with the line (and for kNotANumber also the field) it names, and
    // the targets stay untouched.
    if (parsed.error != BlockTextError::kNone) {
        QString why = Said(language_, MessageOf(parsed.error));
        if (parsed.error == BlockTextError::kNotANumber)
            why = why.arg(parsed.line).arg(parsed.field);
        if (parsed.error == BlockTextError::kRagged) why = why.arg(parsed.line);
        Status(why);
        return;
    }
    TargetTable& table = editor_.Targets().Of(Map());
    editor_.Settle();
    // A single pasted value over a larger block fills the whole block. For example, "0.95" pasted
    // over a 3×4 block sets all 12 cells. Anything else is laid down from the block's top-left
    // cell, however big the block is.
    const bool fill = parsed.rows.size() == 1 && parsed.rows.front().size() == 1 &&
                      block->rows * block->columns > 1;
    Finish(fill
               ? ApplyTargetBlock(table, *block, BlockOp::kSet, parsed.rows.front().front(), scale_)
               : PasteTargetBlock(table, block->row, block->column, parsed.rows, scale_));
}

// Writes into the cell as a user would, so the value goes through Edited and the history.
void TargetWindow::Type(int row, int column, const QString& text) {
    table_->item(row, column)->setText(text);  // cellChanged takes it
}

void TargetWindow::Edited(int row, int column) {
    // Refresh's own cell writes are not edits.
    if (filling_) return;
    const QString text = table_->item(row, column)->text();
    const std::optional<double> value = ParseTargetValue(text.toStdString());
    if (!value) {
        Status(T(TargetMsg::BadValue).arg(text.trimmed()));
        // A text that is not a target is not kept, and the cell is refilled from the targets.
        Refresh();  // the cell shows its target again
        return;
    }
    TargetTable& table = editor_.Targets().Of(Map());
    editor_.Settle();
    Finish(ApplyTargetBlock(table, {row, column, 1, 1}, BlockOp::kSet, *value, scale_));
}

// A refused result changes nothing. A read-only refusal is reported with the same text as the mV
// checks above. In every case the table is refilled.
void TargetWindow::Finish(const BlockResult& result) {
    if (!result.Done()) {
        Status(result.refused == BlockRefusal::kReadOnly
                   ? T(TargetMsg::ShownAsMv)
                   : Said(language_, MessageOf(result.refused)));
        Refresh();
        return;
    }
    // Record adds a step only when the set differs from the one the history last saw, so an edit
    // that changed nothing leaves no step.
    editor_.History().Record(Msg::ChangeBlock);
    Refresh();  // also when nothing changed: a typed text is shown as the target it gave
    Status(Said(language_, Msg::BlockDone)
               .arg(T(TargetMsg::Title))
               .arg(result.changed)
               .arg(result.limited));
}

void TargetWindow::RuleClick() {
    // A modal dialog on the stack. Its values start from the last rule applied in this window.
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("TargetRuleDialog"));
    dialog.setWindowTitle(T(TargetMsg::RuleTitle));
    auto* form = new QFormLayout(&dialog);
    const auto lambda_box = [&](int milli) {
        auto* box = new QDoubleSpinBox(&dialog);
        box->setDecimals(3);
        box->setSingleStep(0.01);
        // The boxes show lambda, while the rule holds thousandths.
        box->setRange(kTargetLambdaMin / 1000.0, kTargetLambdaMax / 1000.0);
        box->setValue(milli / 1000.0);
        return box;
    };
    QDoubleSpinBox* part = lambda_box(rule_values_.partLoadMilli);
    QDoubleSpinBox* full = lambda_box(rule_values_.fullLoadMilli);
    auto* from = new QSpinBox(&dialog);
    from->setRange(0, 100);
    from->setValue(rule_values_.partLoadPercent);
    auto* high = new QDoubleSpinBox(&dialog);
    high->setDecimals(3);
    high->setSingleStep(0.01);
    high->setRange(0, 0.3);
    high->setValue(rule_values_.highSpeedMilli / 1000.0);
    form->addRow(T(TargetMsg::RulePartLoad), part);
    form->addRow(T(TargetMsg::RuleFullLoad), full);
    form->addRow(T(TargetMsg::RuleFrom), from);
    form->addRow(T(TargetMsg::RuleHighSpeed), high);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted) return;
    // Values are rounded to thousandths. For example, 0.885 becomes 885, and the high-speed box's
    // range of 0–0.3 becomes 0–300.
    ApplyRule({.partLoadMilli = static_cast<int>(std::lround(part->value() * 1000)),
               .fullLoadMilli = static_cast<int>(std::lround(full->value() * 1000)),
               .partLoadPercent = from->value(),
               .highSpeedMilli = static_cast<int>(std::lround(high->value() * 1000))});
}

// Replaces every table with the rule's defaults, not only the map shown. The count covers the
// cells that differ across all tables. The whole replacement is one history step, so a single undo
// takes it back.
void TargetWindow::ApplyRule(const TargetRule& rule) {
    rule_values_ = rule;
    editor_.Settle();
    const TargetSet before = editor_.Targets();
    editor_.Targets() = DefaultTargets(rule);
    int changed = 0;
    for (std::size_t t = 0; t < before.tables.size(); ++t)
        for (std::size_t i = 0; i < kMapSize; ++i)
            if (before.tables[t].milli[i] != editor_.Targets().tables[t].milli[i]) ++changed;
    editor_.History().Record(Msg::ChangeBlock);
    Refresh();
    Status(T(TargetMsg::RuleDone).arg(changed));
}

}  // namespace fenrola
