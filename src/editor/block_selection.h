#pragma once
// A rectangle of cells chosen in a fuel map, a map's speed axis or the advance curve, as in a
// spreadsheet: by a mouse drag or Shift+arrows, a row (Shift+Space or its caption), a column
// (Ctrl+Space) or the whole table (Ctrl+A, or the caption of a speed axis or of the curve's
// values). It is drawn as a frame over the fields, so the marking's colours show
// through it and a tick leaves it as it is. Its context menu and keys (Ctrl+C, Ctrl+V, Ctrl with
// an operation's key) hand the operations to the editor.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>

#include "model/block_edit.h"
#include "model/parameters.h"

class QAction;
class QLineEdit;
class QMenu;
class QWidget;

namespace fenrola {

class GridControls;
class SelectionFrame;

// An operation's menu item and its key, pressed with Ctrl (none: Qt::Key_unknown), in the
// menu's order.
struct BlockOperationItem {
    BlockOp op;
    Msg caption;
    Qt::Key key;
};
std::span<const BlockOperationItem> BlockOperationItems();

class BlockSelection : public QObject {
    Q_OBJECT
  public:
    struct Chosen {
        Grid grid = Grid::None;
        CellBlock block;
        bool operator==(const Chosen&) const = default;
    };
    // What the menu and the keys ask for.
    enum class Command : std::uint8_t { Copy, Paste, Operation, CopyReference };

    BlockSelection(const GridControls& grids, const std::uint8_t& language,
                   QObject* parent = nullptr);
    ~BlockSelection() override;

    // The cells chosen last, also a single one (the cell a paste starts at).
    std::optional<Chosen> Current() const;
    void Select(Grid grid, const CellBlock& block);
    // The frame over the fields shows (more than one cell chosen).
    bool Shown() const;

    // The context menu's items, for the keys and tests; captioned in the window's language when
    // the menu opens.
    QAction* Action(BlockOp op) const { return operations_.at(op); }
    QAction* CopyAction() const { return copy_; }
    QAction* PasteAction() const { return paste_; }
    QAction* SelectAllAction() const { return select_all_; }
    QAction* CopyReferenceAction() const { return copy_reference_; }
    // Captions the items in the window's language.
    void Retranslate();

    // The editor's side of the commands.
    std::function<void(const Chosen&)> Copy;
    std::function<void(const Chosen&)> Paste;
    std::function<void(const Chosen&, BlockOp)> Operate;
    // The reference set's values into the chosen cells.
    std::function<void(const Chosen&)> CopyReference;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Place {
        Grid grid = Grid::None;
        int row = 0;
        int column = 0;
    };
    void Choose(Grid grid, int anchor_row, int anchor_column, int row, int column);
    void ShowFrame();
    bool Key(const Place& place, QEvent* event);
    QLineEdit* EditAt(Grid grid, int row, int column) const;
    void Run(Command command, BlockOp op = BlockOp::kSet) const;

    const GridControls& grids_;
    const std::uint8_t& language_;
    QHash<const QObject*, Place> places_;
    Grid grid_ = Grid::None;
    int anchor_row_ = 0, anchor_column_ = 0, row_ = 0, column_ = 0;
    bool dragging_ = false;
    bool moving_ = false;  // the focus moves with the selection's corner
    std::map<Grid, QPointer<SelectionFrame>> frames_;
    QMenu* menu_ = nullptr;
    QAction* copy_ = nullptr;
    QAction* paste_ = nullptr;
    QAction* select_all_ = nullptr;
    QAction* copy_reference_ = nullptr;
    std::map<BlockOp, QAction*> operations_;
};

}  // namespace fenrola
