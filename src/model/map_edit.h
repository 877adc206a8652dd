#pragma once
// Bulk adjustments of the editor's tables, acting on the image alone: the - / + of each table,
// the column spin buttons, the throttle calibration and the coupled-map rule. The window gathers
// its controls before and runs its after-edit sequence afterwards.

#include <cstdint>
#include <optional>
#include <string_view>

#include "lang/messages.h"
#include "model/fuel_maps.h"
#include "model/operating_point.h"
#include "model/parameter_image.h"
#include "model/parameters.h"

namespace fenrola {

// Direction of a one-unit adjustment.
enum class Step { Minus, Plus };

// Moves a table by one stored unit: every point with `all`, otherwise the point where the engine
// runs (`point`, live engine speed `rpm`). Curve: +-1 degree; a single point only above the first
// curve speed, and + only below 60 degrees; with `all` - stops at 0 and + is capped by the
// reference angle through ValidateImage, which runs before, after each point and after the single
// point. Maps: +-1 % within 0..kCellMax, a single cell only with the engine running; TP map 14 in
// coupled mode moves TP map 23 as well. Servo: +-20 mV within 20..4980 mV, engine may stand.
// Refused or limited changes are silent.
void AdjustTable(ParameterImage& image, EditTable table, Step step, bool all,
                 const OperatingPoint& point, std::uint16_t rpm);

// Moves all ten cells of a map column by one within 0..kCellMax. Column spin buttons of TP map 14
// in coupled mode also move the TP map 23 cell of the same row and column. Curve, Servo and columns
// outside 0..9 change nothing.
void AdjustColumn(ParameterImage& image, EditTable map, int column, Step step);

// What an adjustment did to a table's values, in the units the editor shows.
struct TableChange {
    int count = 0;          // values that changed
    int first_element = 0;  // the first that changed; a map's cell is 10 * row + column
    int old_min = 0, old_max = 0;
    int new_min = 0, new_max = 0;
};

// Compares a table's values before and after a change.
TableChange CompareTable(const ParameterImage& before, const ParameterImage& after,
                         EditTable table);

// Live throttle-sensor voltage as the 0 % point; accepted 300..2500 mV. Returns whether stored.
bool CalibrateTps0(ParameterImage& image, int millivolts);

// Live throttle-sensor voltage as the 100 % point; accepted 2500..4600 mV, stored as
// 2500 mV + 10 mV per unit. Returns whether stored.
bool CalibrateTps100(ParameterImage& image, int millivolts);

// New TP map 23 value when a TP map 14 value changes from stored14 to new14 in coupled mode: the
// partner keeps its offset, stored23 + (new14 - stored14), held to lo..hi (requires lo <= hi).
// Cells: pass 0..kCellMax, the cell range. Speed points (units of 100 rpm): pass 0..255, the byte
// range, so the value cannot wrap; the speed field's own range and the speed axis rule of
// ValidateImage bound it further.
int CoupledPartner(int stored14, int new14, int stored23, int lo, int hi);

}  // namespace fenrola
