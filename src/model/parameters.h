#pragma once
// The one description of every editable parameter: where it lives in the image, how its bytes
// show to the user, which editor control edits it and where the parameter file keeps it. The
// editor binding, the parameter file and printing are all driven by this table.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fenrola {

// Image index of a parameter that is a program setting rather than an image byte.
inline constexpr int kNotInImage = -1;

// What a parameter's value is.
enum class ValueKind : std::uint8_t {
    kNumber,          // shown = byte * factor + offset
    kFlag,            // shown 1 when the byte is not 0
    kProgramSetting,  // a flag kept by the program, not in the image (EXT_MON)
};

// The editor control bound to a parameter.
enum class ControlKind : std::uint8_t {
    kNone,  // shown by other means: the type selector, the map mode menu
    kUpDown,
    kCheckBox,
};

// The editor's pages, in the order of their tabs.
enum class EditorPage : std::int8_t {
    kNone = -1,  // not on a page: the map mode menu
    kIgnition,
    kTp14,
    kTp23,
    kIap,
    kGas,
    kServo,
    kMisc,
    kTuning,
};

// Tab index of a page; -1 for kNone.
constexpr int TabIndex(EditorPage page) {
    return static_cast<int>(page);
}

// The grids whose controls the editor addresses by position: the curves, the maps with their
// speed axes and the temperature corrections, in the order of the editor's fixed control tables.
enum class Grid : std::uint8_t {
    None,  // a single control
    AdvanceSpeed,
    Advance,
    Tp14Speed,
    Tp23Speed,
    IapSpeed,
    Tp14Cells,
    Tp23Cells,
    IapCells,
    ServoSpeed,
    ServoVoltage,
    Coolant,
    Air,
};

inline constexpr Grid kGrids[] = {
    Grid::AdvanceSpeed, Grid::Advance,      Grid::Tp14Speed, Grid::Tp23Speed,
    Grid::IapSpeed,     Grid::Tp14Cells,    Grid::Tp23Cells, Grid::IapCells,
    Grid::ServoSpeed,   Grid::ServoVoltage, Grid::Coolant,   Grid::Air,
};

// What the elements of a grid are.
enum class GridKind : std::uint8_t {
    kSingle,            // not in a grid
    kSpeedAxis,         // the speeds a curve or a map is laid over
    kCurve,             // the values over a speed axis
    kCell,              // a map, 10 * row + column
    kTemperaturePoint,  // corrections at -10, 20, 50, 80 and 110 degrees C
};

constexpr GridKind KindOf(Grid grid) {
    switch (grid) {
        case Grid::None:
            return GridKind::kSingle;
        case Grid::AdvanceSpeed:
        case Grid::Tp14Speed:
        case Grid::Tp23Speed:
        case Grid::IapSpeed:
        case Grid::ServoSpeed:
            return GridKind::kSpeedAxis;
        case Grid::Advance:
        case Grid::ServoVoltage:
            return GridKind::kCurve;
        case Grid::Tp14Cells:
        case Grid::Tp23Cells:
        case Grid::IapCells:
            return GridKind::kCell;
        case Grid::Coolant:
        case Grid::Air:
            return GridKind::kTemperaturePoint;
    }
    return GridKind::kSingle;
}

// Position range and increment of an up-down, in shown units.
struct EditorRange {
    int min = 0;
    int max = 0;
    int step = 0;
    bool operator==(const EditorRange&) const = default;
};

// One parameter: a single byte or a run of `count` consecutive bytes sharing one conversion.
struct ParameterDef {
    std::string_view name{};  // unique; the file key, qualified where a key holds several
    int index = kNotInImage;  // image index of element 0
    int count = 1;
    ValueKind kind = ValueKind::kNumber;
    int factor = 1;
    int offset = 0;
    ControlKind control = ControlKind::kNone;
    // Control of element i: names[i] when names is given, otherwise pattern with '#' replaced
    // by first_number + i; a pattern without '#' is the name of a single control.
    std::string_view pattern{};
    int first_number = 0;
    std::span<const std::string_view> names{};
    EditorRange range{};
    int last_max = 0;  // when not 0, the last element's upper bound instead of range.max
    std::string_view file_key{};
    int file_position = 0;                // position of element 0 among the values of file_key
    EditorPage page = EditorPage::kNone;  // the page its controls sit on
    Grid grid = Grid::None;
    // A map's row captions, pattern with '#' replaced by the row number from 1.
    std::string_view row_labels{};
    // A map's column spin buttons, pattern with '#' replaced by first_spin + column.
    std::string_view column_spins{};
    int first_spin = 0;
    bool print_hidden = false;   // its controls only serve editing: hidden while printing
    bool edit_on_click = false;  // a click into its edit box takes the editor's values over
};

// One element of a parameter's run.
struct ParameterElement {
    const ParameterDef* def = nullptr;
    int element = 0;
};

// Every parameter, in the order of the parameter file.
std::span<const ParameterDef> Parameters();

// The parameter of that name, or nullptr.
const ParameterDef* FindParameter(std::string_view name);

// The parameter element stored at an image index; none for bytes no parameter holds
// (page 0, type settings, unused bytes).
std::optional<ParameterElement> ParameterAt(int image_index);

// The parameter element edited by the up-down or check box of that name.
std::optional<ParameterElement> FindControl(std::string_view control_name);

inline bool InImage(const ParameterDef& def) {
    return def.index != kNotInImage;
}

// Image index of element i.
inline int ElementIndex(const ParameterDef& def, int element) {
    return def.index + element;
}

// Name of the control of element i; empty when the parameter has none.
std::string ControlName(const ParameterDef& def, int element);

// Name of the edit box beside the up-down of element i ("UpDown" becomes "Edit"); empty for
// parameters without an up-down.
std::string EditName(const ParameterDef& def, int element);

// Name of the caption of a map's row (0..9); empty for parameters without row captions.
std::string RowLabelName(const ParameterDef& def, int row);

// Name of the spin button under a map's column (0..9); empty for parameters without them.
std::string ColumnSpinName(const ParameterDef& def, int column);

// The parameter whose controls form a grid, or nullptr for Grid::None.
const ParameterDef* ParameterOfGrid(Grid grid);

// Editor range of element i.
EditorRange RangeOf(const ParameterDef& def, int element);

// The nearest position within the element's editor range, as an up-down holds it.
int ClampToRange(const ParameterDef& def, int element, int shown);

// Value shown to the user for a stored byte; flags show 0 or 1.
int ToShown(const ParameterDef& def, std::uint8_t byte);

// Byte stored for a shown value. The value is first taken modulo 65536, as the parameter file
// reads its numbers; numbers: (shown - offset) / factor rounded down, low 8 bits (this is the
// same as (v / 10 + 6) mod 256 for the throttle 100 % voltage and (v - 100) mod 256 for the
// after-start corrections); flags: the low 8 bits as they are. The editor clamps to its range
// before converting.
std::uint8_t ToStored(const ParameterDef& def, int shown);

// One key of the parameter file with the values it holds and how its lines are laid out.
struct FileKey {
    std::string_view key{};
    int value_count = 1;
    int lead_width = 12;              // the key is padded with blanks to this width
    int field_width = 5;              // digits column of each value; numbers add one blank after
    int per_line = 0;                 // values per line when they take several lines; 0: one line
    int continuation_width = 0;       // blanks that start each following line
    bool closing_blank_line = false;  // a line of 12 blanks follows the values
    bool empty_line_after = false;
    std::vector<ParameterElement> values{};  // in file order, taken from the parameter table
};

// The 36 keys of the parameter file in the order they are written.
const std::vector<FileKey>& FileKeys();

// The key of that exact (case-sensitive) text, or nullptr.
const FileKey* FindFileKey(std::string_view key);

}  // namespace fenrola
