#pragma once
// The automatic tuning step: while the engine holds the active cell of the map in front with
// lambda out of band, the cell is moved one step and its page written to the unit; the step also
// paces the monitor requests while tuning is on.

#include <optional>

#include "lang/texts.h"
#include "link/frame.h"
#include "link/shell_state.h"
#include "model/parameter_image.h"
#include "monitor/live_values.h"
#include "monitor/operating_point.h"

namespace fenrola {

// The editor page in front, as far as tuning cares.
enum class TuningPage { Tp14, Tp23, Iap, Other };

// What one tuning step asks of the window, applied in the order of the fields.
struct TuningEffects {
    std::optional<Frame> send;          // a page write or a monitor request to send now
    bool show_image = false;            // the image was corrected and validated; refresh the editor
    bool show_gauge = false;            // show the progress gauge
    const Text3* error_text = nullptr;  // red status text; the lifetime is already renewed
};

// Ticks of dwell per stored unit of the time step (one unit is 100 ms, a tick 55 ms).
inline constexpr int kDwellTicksPerTimeUnit = 2;
// The step goes on every this many ticks.
inline constexpr std::uint8_t kTuningPaceTicks = 5;

// One tick of tuning; the tick calls it instead of its idle path when tuning is on, the unit uses
// its maps and the engine runs. Keeps InTuningWindow and TuningDwell in the state and returns
// whether lambda lies in the required band through lambda_in_tolerance, for the marking.
TuningEffects TuningStep(ShellState& state, ParameterImage& image, const LiveValues& live,
                         const OperatingPoint& point, TuningPage page, bool& lambda_in_tolerance);

}  // namespace fenrola
