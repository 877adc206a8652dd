#pragma once
// The editor's tables of fields as they stand on the pages, row by row: the advance curve (a row
// per point: speed, advance), each fuel map (its speeds above its ten rows of cells), the servo
// curve (speeds above voltages), the temperature corrections (coolant above air) and the
// corrections after start (times above corrections). In a table the arrow keys move between
// neighbouring fields, as in a spreadsheet.

#include <QHash>
#include <optional>
#include <utility>
#include <vector>

#include "editor/grid_controls.h"

class QLineEdit;
class QWidget;

namespace fenrola {

// The row and column step of an arrow key (Qt::Key_Up, _Down, _Left, _Right); none for another.
std::optional<std::pair<int, int>> ArrowStep(int key);

class FieldTables {
  public:
    // Where a field stands: its table, row and column from 0.
    struct Place {
        int table = 0;
        int row = 0;
        int column = 0;
        bool operator==(const Place&) const = default;
    };

    FieldTables(const QWidget* form, const GridControls& grids);

    std::optional<Place> PlaceOf(const QLineEdit* field) const;
    // The field beside `from` in the direction of an arrow key (Qt::Key_Up, _Down, _Left,
    // _Right): `from` itself at the table's edge or where the neighbour cannot take the focus
    // (hidden, disabled); null for a field outside the tables or any other key.
    QLineEdit* Neighbour(const QLineEdit* from, int key) const;

  private:
    using Table = std::vector<std::vector<QLineEdit*>>;
    void Add(Table table);

    std::vector<Table> tables_;
    QHash<const QLineEdit*, Place> places_;
};

}  // namespace fenrola
