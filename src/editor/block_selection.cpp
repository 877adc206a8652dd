/*
 * Keeps a rectangular block of chosen fields in one of the block-shaped grids, frames it on screen
 * and hands commands on it to callbacks. The constructor maps each field, row caption and grid
 * caption to a place and installs the object as their event filter. eventFilter and Key turn
 * clicks, drags, focus moves, keys and the context menu into calls to Choose, which stores a fixed
 * anchor and a moving corner and redraws through ShowFrame. Current derives the block from those
 * two corners. The menu's actions and the keys both end in Run, which forwards to the Copy, Paste,
 * Operate and CopyReference callbacks.
 */
#include "editor/block_selection.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>

#include "editor/field_tables.h"
#include "editor/grid_controls.h"
#include "lang/reference_texts.h"
#include "link/qt_text.h"

namespace fenrola {

// The frame drawn over the chosen fields: a border and a light wash, through which the fields'
// own colours (the marking, the heat tint) still show.
class SelectionFrame : public QWidget {
  public:
    // Mouse events pass through to the fields underneath, so clicks and drags still reach them.
    // With no system background, only paintEvent's wash fills the frame. It starts hidden until
    // ShowFrame places it.
    explicit SelectionFrame(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setObjectName(QStringLiteral("BlockSelectionFrame"));
        hide();
    }

  protected:
    // The wash is the highlight colour at alpha 40 of 255, so the fields' own colours stay
    // visible. The rectangle is inset by one pixel so the two-pixel pen is not cut off at the
    // widget's edge.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QColor highlight = palette().color(QPalette::Highlight);
        QColor wash = highlight;
        wash.setAlpha(40);
        painter.fillRect(rect(), wash);
        painter.setPen(QPen(highlight, 2));
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }
};

// Fill down and right take the spreadsheets' keys; interpolating from the four corners is
// straight along a single row or column, so Ctrl+I serves every shape.
std::span<const BlockOperationItem> BlockOperationItems() {
    // The menu lists the items in this order. Qt::Key_unknown marks the two one-way
    // interpolations, which get no shortcut in either the menu or Key.
    static constexpr BlockOperationItem kItems[] = {
        {BlockOp::kSet, Msg::BlockSet, Qt::Key_E},
        {BlockOp::kAdd, Msg::BlockAdd, Qt::Key_Plus},
        {BlockOp::kScale, Msg::BlockScale, Qt::Key_Asterisk},
        {BlockOp::kInterpolateRows, Msg::BlockInterpolateRows, Qt::Key_unknown},
        {BlockOp::kInterpolateColumns, Msg::BlockInterpolateColumns, Qt::Key_unknown},
        {BlockOp::kInterpolateBoth, Msg::BlockInterpolateBoth, Qt::Key_I},
        {BlockOp::kSmooth, Msg::BlockSmooth, Qt::Key_M},
        {BlockOp::kFillDown, Msg::BlockFillDown, Qt::Key_D},
        {BlockOp::kFillRight, Msg::BlockFillRight, Qt::Key_R},
    };
    return kItems;
}

namespace {

// Ctrl with the item's key; Shift is allowed for the signs, which some keyboards type with it.
bool IsOperationKey(const BlockOperationItem& item, const QKeyEvent& key,
                    Qt::KeyboardModifiers modifiers) {
    // Letters match only with exactly Ctrl, so Ctrl+Shift+E is not Set. Signs also match with
    // Ctrl+Shift, so Ctrl+Shift+Plus is still Add. The caller has already stripped the keypad
    // modifier.
    if (item.key == Qt::Key_unknown || key.key() != item.key) return false;
    const bool letter = item.key >= Qt::Key_A && item.key <= Qt::Key_Z;
    return modifiers == Qt::ControlModifier ||
           (!letter && modifiers == (Qt::ControlModifier | Qt::ShiftModifier));
}

// The grids a block can be chosen in: those with a block shape.
constexpr Grid kBlockGrids[] = {Grid::AdvanceSpeed, Grid::Advance,  Grid::Tp14Speed,
                                Grid::Tp23Speed,    Grid::IapSpeed, Grid::Tp14Cells,
                                Grid::Tp23Cells,    Grid::IapCells};

}  // namespace

// Cells of the shape that have no field are skipped. Row captions get column -1, and a grid's
// header gets row and column -1; eventFilter tells these apart by those values.
BlockSelection::BlockSelection(const GridControls& grids, const std::uint8_t& language,
                               QObject* parent)
    : QObject(parent), grids_(grids), language_(language) {
    for (const Grid grid : kBlockGrids) {
        const BlockShape shape = BlockShapeOf(grid);
        for (int r = 0; r < shape.rows; ++r) {
            for (int c = 0; c < shape.columns; ++c) {
                QLineEdit* edit = EditAt(grid, r, c);
                if (!edit) continue;
                places_.insert(edit, {grid, r, c});
                edit->installEventFilter(this);
            }
        }
        // A map's row caption chooses its row.
        const auto labels = grids.RowLabels(grid);
        for (int r = 0; r < static_cast<int>(labels.size()); ++r) {
            if (!labels[static_cast<std::size_t>(r)]) continue;
            places_.insert(labels[static_cast<std::size_t>(r)], {grid, r, -1});
            labels[static_cast<std::size_t>(r)]->installEventFilter(this);
        }
        // The caption of a speed axis or of the curve's values chooses all of it.
        if (QLabel* header = grids.Header(grid)) {
            places_.insert(header, {grid, -1, -1});
            header->installEventFilter(this);
        }
    }
    // The menu has no parent, which is why the destructor deletes it.
    menu_ = new QMenu();
    menu_->setObjectName(QStringLiteral("BlockMenu"));
    const auto add = [this](const char* name) {
        auto* action = new QAction(menu_);
        action->setObjectName(QLatin1String(name));
        menu_->addAction(action);
        return action;
    };
    copy_ = add("ActionBlockCopy");
    copy_->setShortcut(QKeySequence::Copy);
    connect(copy_, &QAction::triggered, this, [this] { Run(Command::Copy); });
    paste_ = add("ActionBlockPaste");
    paste_->setShortcut(QKeySequence::Paste);
    connect(paste_, &QAction::triggered, this, [this] { Run(Command::Paste); });
    select_all_ = add("ActionBlockSelectAll");
    select_all_->setShortcut(QKeySequence::SelectAll);
    // Select All covers the whole grid last chosen and does nothing before any grid is chosen.
    connect(select_all_, &QAction::triggered, this, [this] {
        if (grid_ == Grid::None) return;
        const BlockShape shape = BlockShapeOf(grid_);
        Choose(grid_, 0, 0, shape.rows - 1, shape.columns - 1);
    });
    copy_reference_ = add("ActionBlockCopyReference");
    connect(copy_reference_, &QAction::triggered, this, [this] { Run(Command::CopyReference); });
    menu_->addSeparator();
    for (const BlockOperationItem& item : BlockOperationItems()) {
        QAction* action = add("ActionBlock");
        // Each action is renamed with its operation's number, so every action has its own name.
        action->setObjectName(QStringLiteral("ActionBlock%1").arg(static_cast<int>(item.op)));
        connect(action, &QAction::triggered, this,
                [this, op = item.op] { Run(Command::Operation, op); });
        // The shortcut only shows in the menu; while a field has focus, Key claims the same keys
        // first.
        if (item.key != Qt::Key_unknown) action->setShortcut(QKeySequence(Qt::CTRL | item.key));
        operations_[item.op] = action;
        if (item.op == BlockOp::kScale || item.op == BlockOp::kSmooth) menu_->addSeparator();
    }
    // Sets the texts once here; the context menu calls Retranslate again before each display, so a
    // change of language shows there.
    Retranslate();
}

BlockSelection::~BlockSelection() {
    delete menu_;
}

void BlockSelection::Retranslate() {
    const int language = language_;
    copy_->setText(Said(language, Msg::BlockCopy));
    paste_->setText(Said(language, Msg::BlockPaste));
    select_all_->setText(Said(language, Msg::BlockSelectAll));
    // The reference item's text is empty when Pick has none for the language.
    copy_reference_->setText(Q(Pick(language, ReferenceMsg::CopyItem).value_or("")));
    for (const BlockOperationItem& item : BlockOperationItems())
        operations_.at(item.op)->setText(Said(language, item.caption));
}

// The anchor may lie below or to the right of the moving corner after a drag or Shift+arrow;
// BlockBetween turns the two corners into the block.
std::optional<BlockSelection::Chosen> BlockSelection::Current() const {
    if (grid_ == Grid::None) return std::nullopt;
    return Chosen{grid_, BlockBetween(anchor_row_, anchor_column_, row_, column_)};
}

// Both corners are clamped into the grid. For example, with 10 rows, a block at row 8 with 5 rows
// spans rows 8 to 9, since its end at 12 clamps to 9. An empty block or a grid with no rows leaves
// the choice as it was.
void BlockSelection::Select(Grid grid, const CellBlock& block) {
    const BlockShape shape = BlockShapeOf(grid);
    if (shape.rows == 0 || block.rows <= 0 || block.columns <= 0) return;
    const auto clamp_row = [&](int r) { return std::clamp(r, 0, shape.rows - 1); };
    const auto clamp_column = [&](int c) { return std::clamp(c, 0, shape.columns - 1); };
    Choose(grid, clamp_row(block.row), clamp_column(block.column),
           clamp_row(block.row + block.rows - 1), clamp_column(block.column + block.columns - 1));
}

// A one-cell choice hides its frame, so this is false then even though a cell is chosen.
bool BlockSelection::Shown() const {
    for (const auto& [grid, frame] : frames_)
        if (frame && frame->isVisible()) return true;
    return false;
}

// Returns null when ElementAt gives a place outside the grid's fields, so callers check before
// use.
QLineEdit* BlockSelection::EditAt(Grid grid, int row, int column) const {
    const auto edits = grids_.Edits(grid);
    const int element = ElementAt(grid, row, column);
    if (element < 0 || element >= static_cast<int>(edits.size())) return nullptr;
    return edits[static_cast<std::size_t>(element)];
}

// The anchor stays where the block was started; later Shift-clicks, drags and Shift+arrows move
// only the second corner.
void BlockSelection::Choose(Grid grid, int anchor_row, int anchor_column, int row, int column) {
    grid_ = grid;
    anchor_row_ = anchor_row;
    anchor_column_ = anchor_column;
    row_ = row;
    column_ = column;
    ShowFrame();
}

// Frames of other grids are hidden, so at most one frame shows. Each grid's frame is made lazily
// as a child of its first field's parent, so the field geometries apply to it directly. The
// QPointer reads null once Qt deletes that frame, and a new one is made then. Example: first field
// at x 10 to 49, y 10 to 29, and last at x 90 to 129, y 50 to 69, unite to x 10 to 129, y 10 to
// 69. Widening by 2 gives x 8 to 131, y 8 to 71.
void BlockSelection::ShowFrame() {
    const std::optional<Chosen> chosen = Current();
    for (const auto& [grid, frame] : frames_)
        if (frame && (!chosen || grid != chosen->grid)) frame->hide();
    if (!chosen) return;
    const CellBlock& b = chosen->block;
    QLineEdit* first = EditAt(chosen->grid, b.row, b.column);
    QLineEdit* last = EditAt(chosen->grid, b.row + b.rows - 1, b.column + b.columns - 1);
    if (!first || !last || !first->parentWidget()) return;
    QPointer<SelectionFrame>& frame = frames_[chosen->grid];
    if (!frame) frame = new SelectionFrame(first->parentWidget());
    // One cell is only where a paste starts: the field's own focus shows it.
    if (b.rows * b.columns < 2) {
        frame->hide();
        return;
    }
    frame->setGeometry(first->geometry().united(last->geometry()).adjusted(-2, -2, 2, 2));
    frame->show();
    frame->raise();
}

// Objects never registered in places_ are handed on untouched.
bool BlockSelection::eventFilter(QObject* watched, QEvent* event) {
    const auto found = places_.constFind(watched);
    if (found == places_.constEnd()) return QObject::eventFilter(watched, event);
    const Place place = *found;
    const BlockShape shape = BlockShapeOf(place.grid);
    if (place.column < 0) {  // a row caption, or the caption of the whole grid
        // A caption's press chooses and still passes the event on, so the caption keeps its own
        // handling.
        if (event->type() == QEvent::MouseButtonPress) {
            if (place.row < 0) {
                Choose(place.grid, 0, 0, shape.rows - 1, shape.columns - 1);
            } else {
                Choose(place.grid, place.row, 0, place.row, shape.columns - 1);
            }
        }
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
        // Only the left button starts a drag. Shift-click extends from the old anchor, but only
        // within the same grid; elsewhere it starts anew.
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) break;
            dragging_ = true;
            if ((mouse->modifiers() & Qt::ShiftModifier) && grid_ == place.grid) {
                Choose(place.grid, anchor_row_, anchor_column_, place.row, place.column);
            } else {
                Choose(place.grid, place.row, place.column, place.row, place.column);
            }
            break;
        }
        // While the button is held, moves keep going to the pressed field, so widgetAt finds the
        // field under the cursor. Captions and other grids are ignored, and Choose runs only when
        // the corner actually changes.
        case QEvent::MouseMove: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (!dragging_ || !(mouse->buttons() & Qt::LeftButton)) break;
            const QWidget* under = QApplication::widgetAt(mouse->globalPosition().toPoint());
            const auto at = places_.constFind(under);
            if (at == places_.constEnd() || at->grid != grid_ || at->column < 0) break;
            if (at->row != row_ || at->column != column_)
                Choose(grid_, anchor_row_, anchor_column_, at->row, at->column);
            break;
        }
        case QEvent::MouseButtonRelease:
            dragging_ = false;
            break;
        case QEvent::FocusIn: {
            // Moving into a field by Tab or an arrow starts anew there; a click chose already
            // (the right button keeps the chosen cells for their menu), and the focus coming
            // back from the menu, a dialog or another window keeps them for the next command.
            // Shift+Tab holds Shift as well, yet leaves the block as Tab does.
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            const bool returning =
                reason == Qt::MouseFocusReason || reason == Qt::PopupFocusReason ||
                reason == Qt::ActiveWindowFocusReason || reason == Qt::MenuBarFocusReason;
            const bool shift = reason != Qt::BacktabFocusReason &&
                               (QApplication::keyboardModifiers() & Qt::ShiftModifier);
            // Key sets moving_ while Shift+arrow moves the focus, so that focus change keeps the
            // block it just grew.
            if (!moving_ && !dragging_ && !returning && !shift)
                Choose(place.grid, place.row, place.column, place.row, place.column);
            break;
        }
        // Claiming the ShortcutOverride keeps the window's shortcuts from firing; the KeyPress
        // that follows then performs the action. Returning true keeps the field from handling the
        // key.
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
            if (Key(place, event)) return true;
            break;
        // Returning true keeps the field's own text menu from showing.
        case QEvent::ContextMenu: {
            // A field outside the chosen cells is chosen alone first.
            const std::optional<Chosen> chosen = Current();
            const bool inside = chosen && chosen->grid == place.grid &&
                                place.row >= chosen->block.row &&
                                place.row < chosen->block.row + chosen->block.rows &&
                                place.column >= chosen->block.column &&
                                place.column < chosen->block.column + chosen->block.columns;
            if (!inside) Choose(place.grid, place.row, place.column, place.row, place.column);
            Retranslate();
            menu_->exec(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

// The keys of the selection; true when the key was the selection's.
bool BlockSelection::Key(const Place& place, QEvent* event) {
    // The keypad modifier is dropped so the keypad's plus and star count as the main keys.
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool override = event->type() == QEvent::ShortcutOverride;
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    const BlockShape shape = BlockShapeOf(place.grid);
    // A key in another grid first moves the choice there, so the command applies to the field with
    // focus.
    if (grid_ != place.grid) Choose(place.grid, place.row, place.column, place.row, place.column);
    // On the override only the event is accepted; the action runs on the following KeyPress, so
    // each key acts once.
    const auto take = [&](const std::function<void()>& action) {
        // The window's own shortcuts and the field's text keys give way to the selection's.
        if (override) {
            event->accept();
            return true;
        }
        action();
        return true;
    };
    if (key->matches(QKeySequence::Copy)) return take([this] { Run(Command::Copy); });
    if (key->matches(QKeySequence::Paste)) return take([this] { Run(Command::Paste); });
    if (key->matches(QKeySequence::SelectAll)) return take([this] { select_all_->trigger(); });
    for (const BlockOperationItem& item : BlockOperationItems())
        if (IsOperationKey(item, *key, modifiers))
            return take([this, op = item.op] { Run(Command::Operation, op); });
    // Ctrl+Space chooses the field's whole column and Shift+Space its whole row.
    if (key->key() == Qt::Key_Space && modifiers == Qt::ControlModifier)
        return take([&] { Choose(grid_, 0, place.column, shape.rows - 1, place.column); });
    if (key->key() == Qt::Key_Space && modifiers == Qt::ShiftModifier)
        return take([&] { Choose(grid_, place.row, 0, place.row, shape.columns - 1); });
    const auto step = ArrowStep(key->key());
    // A plain arrow leaves the block for one cell, also at the table's edge where the focus stays.
    if (step && modifiers == Qt::NoModifier && !override)
        Choose(place.grid, place.row, place.column, place.row, place.column);
    // Shift+arrow moves the corner by one, clamped: at row 9 of 10, down stays at 9. The focus
    // follows the new corner, and returning true keeps the field from moving its cursor.
    if (modifiers != Qt::ShiftModifier || override || !step) return false;
    const int row = std::clamp(row_ + step->first, 0, shape.rows - 1);
    const int column = std::clamp(column_ + step->second, 0, shape.columns - 1);
    Choose(grid_, anchor_row_, anchor_column_, row, column);
    if (QLineEdit* edit = EditAt(grid_, row, column)) {
        moving_ = true;
        edit->setFocus(Qt::TabFocusReason);
        moving_ = false;
    }
    return true;
}

// Nothing happens without a chosen block or with an unset callback; the op argument only matters
// for Command::Operation.
void BlockSelection::Run(Command command, BlockOp op) const {
    const std::optional<Chosen> chosen = Current();
    if (!chosen) return;
    switch (command) {
        case Command::Copy:
            if (Copy) Copy(*chosen);
            break;
        case Command::Paste:
            if (Paste) Paste(*chosen);
            break;
        case Command::Operation:
            if (Operate) Operate(*chosen, op);
            break;
        case Command::CopyReference:
            if (CopyReference) CopyReference(*chosen);
            break;
    }
}

}  // namespace fenrola
