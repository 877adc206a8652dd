/*
 * Exposes the shaded map grid to assistive technology as a read-only table. The factory gives each
 * MapGridView a MapGridTable, which hands out one MapGridCell per map cell, made on first request
 * and registered with Qt's accessibility registry. Cells keep only a reference to their table and
 * read everything live from the grid widget (value, captions, on-screen rectangle), so they follow
 * the grid's data without being refreshed. Nothing can be selected or edited, and the table
 * unregisters the cells it made when it is destroyed.
 */
#include "graphs/map_grid_accessible.h"

#include <QAccessibleTableInterface>
#include <QAccessibleWidget>
#include <vector>

#include "graphs/map_grid_view.h"
#include "model/image_layout.h"

namespace fenrola {

namespace {

// Declared ahead because each cell refers back to its table while the table creates the cells.
class MapGridTable;

// One cell: its value as the grid writes it.
class MapGridCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
  public:
    MapGridCell(MapGridTable& table, int row, int column)
        : table_(table), row_(row), column_(column) {}

    // A cell holds no state of its own beyond its coordinates, so it is valid exactly as long as
    // its table is.
    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Cell; }
    // Always read-only, matching setText doing nothing and the selection calls all refusing.
    QAccessible::State state() const override {
        QAccessible::State s;
        s.readOnly = true;
        return s;
    }
    // Only the table-cell interface is offered; any other interface request gets null.
    void* interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::TableCellInterface
                   ? static_cast<QAccessibleTableCellInterface*>(this)
                   : nullptr;
    }

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override;

  private:
    MapGridTable& table_;
    int row_;
    int column_;
};

class MapGridTable : public QAccessibleWidget, public QAccessibleTableInterface {
  public:
    explicit MapGridTable(MapGridView* grid) : QAccessibleWidget(grid, QAccessible::Table) {}
    ~MapGridTable() override {
        // Each nonzero id was registered by cellAt; a zero slot is a cell never asked for.
        for (QAccessible::Id id : cells_)
            if (id) QAccessible::deleteAccessibleInterface(id);
    }

    const MapGridView& Grid() const { return *static_cast<const MapGridView*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    int childCount() const override { return kMapSize; }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= kMapSize) return nullptr;
        // Children run row by row, index = row * kMapColumns + column; with 10 columns, index 23
        // is row 2, column 3.
        return cellAt(index / kMapColumns, index % kMapColumns);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // Linear scan over the cells already made; an unmade slot cannot be the child passed in,
        // so it is skipped, and anything unmatched gives -1.
        for (int i = 0; i < kMapSize; ++i)
            if (cells_.size() > static_cast<std::size_t>(i) &&
                cells_[static_cast<std::size_t>(i)] &&
                QAccessible::accessibleInterface(cells_[static_cast<std::size_t>(i)]) == child)
                return i;
        return -1;
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    // Cells are made once each and kept by Qt's registry, as the bridge asks for them by id.
    QAccessibleInterface* cellAt(int row, int column) const override {
        // Out-of-range coordinates give null before the slot vector is touched.
        if (row < 0 || row >= kMapRows || column < 0 || column >= kMapColumns) return nullptr;
        // The slots are sized on first use; cellAt is const, hence the mutable vector and the
        // const_cast for the cell's back-reference.
        if (cells_.empty()) cells_.assign(kMapSize, 0);
        QAccessible::Id& id = cells_[static_cast<std::size_t>(row * kMapColumns + column)];
        if (!id)
            id = QAccessible::registerAccessibleInterface(
                new MapGridCell(const_cast<MapGridTable&>(*this), row, column));
        return QAccessible::accessibleInterface(id);
    }
    int columnCount() const override { return kMapColumns; }
    int rowCount() const override { return kMapRows; }
    // Headers come from the grid's own captions, so they match what is painted and follow its
    // locale.
    QString columnDescription(int column) const override { return Grid().SpeedText(column); }
    QString rowDescription(int row) const override { return Grid().RowText(row); }
    int selectedCellCount() const override { return 0; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

  private:
    mutable std::vector<QAccessible::Id> cells_;
};

bool MapGridCell::isValid() const {
    return table_.isValid();
}

QAccessibleInterface* MapGridCell::parent() const {
    return &table_;
}

QAccessibleInterface* MapGridCell::table() const {
    return &table_;
}

// Name and Value both give the bare number written in the painted cell; Description joins the row
// caption and the column speed with a slash.
QString MapGridCell::text(QAccessible::Text t) const {
    const MapGridView& grid = table_.Grid();
    switch (t) {
        case QAccessible::Name:
        case QAccessible::Value:
            return QString::number(grid.Data().Cell(row_, column_));
        case QAccessible::Description:
            return grid.RowText(row_) + QStringLiteral(" / ") + grid.SpeedText(column_);
        default:
            return {};
    }
}

QRect MapGridCell::rect() const {
    const MapGridView& grid = table_.Grid();
    // CellRect is in the grid's own coordinates; only the top-left is mapped to the screen, since
    // the size is unchanged by the move.
    const QRect r = grid.CellRect(row_, column_);
    return QRect(grid.mapToGlobal(r.topLeft()), r.size());
}

}  // namespace

QAccessibleInterface* MapGridAccessibleFactory(const QString&, QObject* object) {
    // Returning null for any other object leaves it to Qt's other factories and default
    // interfaces.
    if (auto* grid = qobject_cast<MapGridView*>(object)) return new MapGridTable(grid);
    return nullptr;
}

}  // namespace fenrola
