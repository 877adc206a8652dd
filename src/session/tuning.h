#pragma once
// The automatic tuning: while the engine holds the active cell of the map in front with lambda
// out of band, the cell is moved one step and the page writer is asked to write its page; the
// step also paces the monitor requests while tuning is on.

#include <cstdint>
#include <optional>
#include <vector>

#include "model/fuel_maps.h"
#include "model/live_values.h"
#include "model/operating_point.h"
#include "model/parameter_image.h"
#include "session/effects.h"
#include "session/page_writer.h"

namespace fenrola {

// One cell the tuning moved, in the editor's units (percent) with the lambda that moved it.
struct TuningCorrection {
    FuelMap map = FuelMap::Tp14;
    int row = 0;  // from 0, as in the image
    int column = 0;
    int oldValue = 0;
    int newValue = 0;
    int lambdaMv = 0;

    bool operator==(const TuningCorrection&) const = default;
};

// Ticks of dwell per stored unit of the time step (one unit is 100 ms, a tick 55 ms).
inline constexpr int kDwellTicksPerTimeUnit = 2;
// The step goes on every this many ticks.
inline constexpr std::uint8_t kTuningPaceTicks = 5;

class AutoTuning {
  public:
    // One tick of tuning; the tick runs it instead of its idle path when tuning is on, the unit
    // uses its maps and the engine runs. `pace` counts ticks since a frame last went out outside
    // a transfer; page writes go through `writer`. `page` is the map whose editor page is in
    // front, none for the other pages.
    SessionEffects Step(ParameterImage& image, const LiveValues& live, const OperatingPoint& point,
                        std::optional<FuelMap> page, std::uint8_t& pace, PageWriter& writer);

    // The idle path restarts tuning from zero.
    void Reset() {
        dwell_ = 0;
        in_window_ = false;
    }
    // A monitor frame was accepted: a correction may use its values.
    void FrameArrived() { new_frame_ = true; }

    std::uint16_t Dwell() const { return dwell_; }
    bool InWindow() const { return in_window_; }
    // Whether lambda lay in the required band at the last step, for the marking.
    bool LambdaInTolerance() const { return lambda_in_tolerance_; }
    bool NewFrame() const { return new_frame_; }
    // The cells the last step moved (both maps when they are coupled), none on most steps.
    const std::vector<TuningCorrection>& LastCorrections() const { return corrections_; }

  private:
    std::uint16_t dwell_ = 0;
    bool in_window_ = false;
    bool lambda_in_tolerance_ = false;
    bool new_frame_ = false;
    std::vector<TuningCorrection> corrections_;
};

}  // namespace fenrola
