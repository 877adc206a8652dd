#include "session/tuning.h"

#include <optional>

#include "model/image_layout.h"
#include "model/validate.h"

namespace fenrola {

namespace {

// The active cell of the map tuned on a page.
struct TunedMap {
    FuelMap id = FuelMap::Tp14;
    int row = 0;
    int column = 0;
    int live_percent = 0;  // the live throttle or pressure, percent
    int load_percent = 0;  // the row's throttle or pressure, percent
};

bool OnGrid(int row, int column) {
    return row >= 0 && row < kMapRows && column >= 0 && column < kMapColumns;
}

// The map the page in front tunes, when it matches the unit's load mode.
std::optional<TunedMap> MapInFront(std::optional<FuelMap> page, const LiveValues& live,
                                   const OperatingPoint& point) {
    if (!page) return std::nullopt;
    const bool pressure = MapDef(*page).load == MapLoad::Pressure;
    if (pressure != (live.tpLoad == 0)) return std::nullopt;
    const int row = RowOn(point, *page);
    const int column = ColumnOn(point, *page);
    if (!OnGrid(row, column)) return std::nullopt;
    return TunedMap{.id = *page,
                    .row = row,
                    .column = column,
                    .live_percent = pressure ? live.iapPercent : live.tpPercent,
                    .load_percent = RowValue(*page, row)};
}

// Throttle or pressure bounds inclusive, speed bounds exclusive; signed, so a bound may be
// negative.
bool LiesInWindow(const TunedMap& m, const ParameterImage& image, const LiveValues& live) {
    const int dev_percent = image[kTuningTps];
    const int dev_rpm = image[kTuningRpm] * 10;
    const int speed_axis = image[MapDef(m.id).speed_axis + m.column] * 100;
    const int rpm = live.rpm;
    return m.load_percent - dev_percent <= m.live_percent &&
           m.live_percent <= m.load_percent + dev_percent && speed_axis - dev_rpm < rpm &&
           rpm < speed_axis + dev_rpm;
}

// One step richer (lean) or leaner (rich) within 0..kCellMax; returns whether the cell moved.
bool Correct(std::uint8_t& cell, bool lean, bool rich) {
    if (lean && cell < kCellMax) {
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
bool CorrectCell(ParameterImage& image, FuelMap id, int row, int column, bool lean, bool rich,
                 int lambda, std::vector<TuningCorrection>& moved) {
    std::uint8_t& cell = image[MapCell(MapDef(id).first_cell, row, column)];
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
                                const OperatingPoint& point, std::optional<FuelMap> page,
                                std::uint8_t& pace, PageWriter& writer) {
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

        const bool moved = CorrectCell(image, tuned->id, tuned->row, tuned->column, lean, rich,
                                       lambda, corrections_);
        if (tuned->id == FuelMap::Tp14) {
            // Coupled maps move together; TP map 23's page follows once the unit has echoed
            // TP map 14's.
            const int column23 = ColumnOn(point, FuelMap::Tp23);
            if (image[kTpsMode] == static_cast<std::uint8_t>(TpsMode::Coupled) &&
                OnGrid(tuned->row, column23))
                CorrectCell(image, FuelMap::Tp23, tuned->row, column23, lean, rich, lambda,
                            corrections_);
        } else if (!moved) {
            return fx;
        }

        ValidateImage(image);
        SessionEffects write = writer.WritePage(ImagePageOf(tuned->id), image);
        write.show_image = true;
        write.show_gauge = true;
        return write;
    }

    fx.send = MonitorRequest();
    return fx;
}

}  // namespace fenrola
