#include "session/tuning.h"

#include <optional>

#include "model/image_layout.h"
#include "model/validate.h"

namespace fenrola {

namespace {

// The active cell of the map tuned on a page, with the axis it is read from.
struct TunedMap {
    TunedMapId id = TunedMapId::Tp14;
    int map = 0;         // first image index of the map
    int page = 0;        // image page written after a correction
    int speed_axis = 0;  // first image index of the map's speed axis
    int row = 0;
    int column = 0;
    int live_percent = 0;  // the live throttle or pressure, percent
    int load_percent = 0;  // the row's throttle or pressure, percent
};

bool OnGrid(int row, int column) {
    return row >= 0 && row < kMapRows && column >= 0 && column < kMapColumns;
}

// The map the page in front tunes, when it matches the unit's load mode.
std::optional<TunedMap> MapInFront(TuningPage page, const LiveValues& live,
                                   const OperatingPoint& point) {
    TunedMap m;
    const bool throttle_load = live.tpLoad != 0;
    if (page == TuningPage::Tp14 && throttle_load) {
        m = {TunedMapId::Tp14,     kJetTp,        3, kRpmJetTp, point.tpRow,
             point.tp14SpeedIndex, live.tpPercent};
    } else if (page == TuningPage::Tp23 && throttle_load) {
        m = {TunedMapId::Tp23,     kJetTpi,       4, kRpmJetTpi, point.tpRow,
             point.tp23SpeedIndex, live.tpPercent};
    } else if (page == TuningPage::Iap && !throttle_load) {
        m = {TunedMapId::Iap,     kJetIap,        5, kRpmJetIap, point.iapRow,
             point.iapSpeedIndex, live.iapPercent};
    } else {
        return std::nullopt;
    }
    if (!OnGrid(m.row, m.column)) return std::nullopt;
    m.load_percent =
        m.map == kJetIap ? 10 * m.row + 10 : kThrottleRows[static_cast<std::size_t>(m.row)];
    return m;
}

// Throttle or pressure bounds inclusive, speed bounds exclusive; signed, so a bound may be
// negative.
bool LiesInWindow(const TunedMap& m, const ParameterImage& image, const LiveValues& live) {
    const int dev_percent = image[kTuningTps];
    const int dev_rpm = image[kTuningRpm] * 10;
    const int speed_axis = image[m.speed_axis + m.column] * 100;
    const int rpm = live.rpm;
    return m.load_percent - dev_percent <= m.live_percent &&
           m.live_percent <= m.load_percent + dev_percent && speed_axis - dev_rpm < rpm &&
           rpm < speed_axis + dev_rpm;
}

// One step richer (lean) or leaner (rich) within 0..250; returns whether the cell moved.
bool Correct(std::uint8_t& cell, bool lean, bool rich) {
    if (lean && cell < 250) {
        ++cell;
        return true;
    }
    if (rich && cell > 0) {
        --cell;
        return true;
    }
    return false;
}

// Corrects a cell of a map and records the move, if any.
bool CorrectCell(ParameterImage& image, TunedMapId id, int map, int row, int column, bool lean,
                 bool rich, int lambda, std::vector<TuningCorrection>& moved) {
    std::uint8_t& cell = image[MapCell(map, row, column)];
    const int old_value = cell;
    if (!Correct(cell, lean, rich)) return false;
    moved.push_back({.map = id,
                     .row = row,
                     .column = column,
                     .oldValue = old_value,
                     .newValue = cell,
                     .lambdaMv = lambda});
    return true;
}

}  // namespace

SessionEffects AutoTuning::Step(ParameterImage& image, const LiveValues& live,
                                const OperatingPoint& point, TuningPage page, std::uint8_t& pace,
                                PageWriter& writer) {
    SessionEffects fx;
    corrections_.clear();
    const std::optional<TunedMap> tuned = MapInFront(page, live, point);
    in_window_ = tuned.has_value() && LiesInWindow(*tuned, image, live);

    // A probe voltage below the band means a lean mixture, above it a rich one.
    const int required = image[kTuningLambda];
    const int accuracy = image[kTuningAccuracy];
    const int lambda = live.lambdaMillivolts;
    const bool lean = lambda < (required - accuracy) * 10;
    const bool rich = lambda > (required + accuracy) * 10;
    lambda_in_tolerance_ = !lean && !rich;

    if (in_window_ && !lambda_in_tolerance_) {
        if (dwell_ != 0xFFFF) ++dwell_;
    } else {
        dwell_ = 0;
    }

    if (++pace < kTuningPaceTicks) return fx;
    pace = 0;

    if (writer.WriteAwaiting()) return writer.ResendWrite(image);

    if (dwell_ >= kDwellTicksPerTimeUnit * image[kTuningTime] && new_frame_) {
        new_frame_ = false;
        dwell_ = 0;
        fx.show_gauge = true;
        if (!tuned) return fx;

        const bool moved = CorrectCell(image, tuned->id, tuned->map, tuned->row, tuned->column,
                                       lean, rich, lambda, corrections_);
        if (tuned->map == kJetTp) {
            // Coupled maps move together; page 4 follows page 3 once the unit has echoed it.
            if (image[kTpsMode] == static_cast<std::uint8_t>(TpsMode::Coupled) &&
                OnGrid(tuned->row, point.tp23SpeedIndex))
                CorrectCell(image, TunedMapId::Tp23, kJetTpi, tuned->row, point.tp23SpeedIndex,
                            lean, rich, lambda, corrections_);
        } else if (!moved) {
            return fx;
        }

        ValidateImage(image);
        SessionEffects write = writer.WritePage(tuned->page, image);
        write.show_image = true;
        write.show_gauge = true;
        return write;
    }

    fx.send = MonitorRequest();
    return fx;
}

}  // namespace fenrola
