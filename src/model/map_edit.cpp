/*
 * Applies one-unit edits to the tables the editor shows: the advance curve, the three fuel maps
 * and the servo curve. Each edit covers the whole table or the single point at the current
 * operating point. AdjustTable dispatches to a per-table helper, and AdjustColumn steps one map
 * column. When TPS_MODE is coupled, edits to TP map 14 step TP map 23 alongside. CompareTable
 * summarises how one table differs between two images, and the Calibrate functions store measured
 * throttle voltages.
 */
#include "model/map_edit.h"

#include <algorithm>

#include "model/fuel_maps.h"
#include "model/image_layout.h"
#include "model/validate.h"

namespace fenrola {
namespace {

// Bounds single-point edits only; whole-curve edits use 0..255.
constexpr int kSingleAdvanceMax = 60;  // a single point is raised only below this

bool IsCoupled(const ParameterImage& image) {
    return image[kTpsMode] == static_cast<std::uint8_t>(TpsMode::Coupled);
}

bool ValidIndex(int index) {
    return index >= 0 && index < kAxisLength;
}

// One unit in the step's direction, only strictly inside low..high.
void StepWithin(std::uint8_t& value, Step step, int low, int high) {
    // At a bound the value is left unchanged. For example, 60 with high 60 and Plus stays 60, and
    // 0 with Minus stays 0.
    if (step == Step::Minus) {
        if (value > low) --value;
    } else {
        if (value < high) ++value;
    }
}

void StepCell(std::uint8_t& cell, Step step) {
    StepWithin(cell, step, 0, kCellMax);
}

void AdjustCurve(ParameterImage& image, Step step, bool all, const OperatingPoint& point) {
    const int advance = CurveDefOf(Curve::Advance).first_value;
    // The image is validated before the edit and again after every stepped point, so each step in
    // the loop starts from a validated image.
    ValidateImage(image);
    if (all) {
        for (int i = 0; i < kAxisLength; ++i) {
            // Plus has no limit of its own; 255 only guards the byte against wrapping.
            StepWithin(image[advance + i], step, 0, 255);
            ValidateImage(image);
        }
        return;
    }
    // Nothing changes when the operating point lies below the first advance speed point or its
    // index is outside 0..9.
    if (point.belowFirstAdvancePoint != 0 || !ValidIndex(point.advanceSpeedIndex)) return;
    StepWithin(image[advance + point.advanceSpeedIndex], step, 0, kSingleAdvanceMax);
    ValidateImage(image);
}

// A whole map, or one cell of it; in coupled mode TP map 14 drags TP map 23 along.
void AdjustMap(ParameterImage& image, FuelMap map, Step step, bool all, const OperatingPoint& point,
               std::uint16_t rpm) {
    // Dragging applies only when the edited map is TP map 14 and TPS_MODE holds Coupled.
    const bool drag23 = map == FuelMap::Tp14 && IsCoupled(image);
    const int first = MapDef(map).first_cell;
    const int first23 = MapDef(FuelMap::Tp23).first_cell;
    if (all) {
        for (int cell = 0; cell < kMapSize; ++cell) {
            StepCell(image[first + cell], step);
            if (drag23) StepCell(image[first23 + cell], step);
        }
        return;
    }
    // A single-cell edit needs an rpm other than 0; whole-map edits do not.
    if (rpm == 0) return;
    const int row = RowOn(point, map);
    const int column = ColumnOn(point, map);
    if (!ValidIndex(row) || !ValidIndex(column)) return;
    StepCell(image[MapCell(first, row, column)], step);
    // The partner cell shares the row, but its column is found on TP map 23's own axis, so it is
    // checked separately.
    const int column23 = ColumnOn(point, FuelMap::Tp23);
    if (drag23 && ValidIndex(column23)) StepCell(image[MapCell(first23, row, column23)], step);
}

// The servo voltages stay within the stored range of their up-downs.
void AdjustServo(ParameterImage& image, Step step, bool all, const OperatingPoint& point) {
    const ParameterDef& def = *ParameterOfGrid(CurveDefOf(Curve::Servo).values);
    // The bounds are the up-down range converted to stored units, so stepped bytes never leave
    // what the editor can show.
    const int low = ToStored(def, def.range.min);
    const int high = ToStored(def, def.range.max);
    if (all) {
        for (int i = 0; i < kAxisLength; ++i)
            StepWithin(image[ElementIndex(def, i)], step, low, high);
        return;
    }
    if (!ValidIndex(point.servoSpeedIndex)) return;
    StepWithin(image[ElementIndex(def, point.servoSpeedIndex)], step, low, high);
}

}  // namespace

void AdjustTable(ParameterImage& image, EditTable table, Step step, bool all,
                 const OperatingPoint& point, std::uint16_t rpm) {
    switch (table) {
        case EditTable::Curve:
            AdjustCurve(image, step, all, point);
            break;
        case EditTable::Tp14:
        case EditTable::Tp23:
        case EditTable::Iap:
            // MapOf is dereferenced here and is expected to give a map for these three tables.
            AdjustMap(image, *MapOf(table), step, all, point, rpm);
            break;
        case EditTable::Servo:
            AdjustServo(image, step, all, point);
            break;
    }
}

void AdjustColumn(ParameterImage& image, EditTable map, int column, Step step) {
    const std::optional<FuelMap> fuel_map = MapOf(map);
    // A table that is not a fuel map, or a column outside 0..9, leaves the image untouched.
    if (!fuel_map || !ValidIndex(column)) return;
    const int first = MapDef(*fuel_map).first_cell;
    const int first23 = MapDef(FuelMap::Tp23).first_cell;
    const bool drag23 = fuel_map == FuelMap::Tp14 && IsCoupled(image);
    for (int row = 0; row < kMapRows; ++row) {
        StepCell(image[MapCell(first, row, column)], step);
        if (drag23) StepCell(image[MapCell(first23, row, column)], step);
    }
}

TableChange CompareTable(const ParameterImage& before, const ParameterImage& after,
                         EditTable table) {
    // For example, if elements 3 and 7 change from shown 10 and 14 to 11 and 15, count is 2,
    // first_element is 3, old is 10..14 and new is 11..15.
    TableChange change;
    const ParameterDef* def = ParameterOfGrid(ValuesOf(table));
    // A table with no grid parameter reports no change.
    if (!def) return change;
    for (int e = 0; e < def->count; ++e) {
        const int index = ElementIndex(*def, e);
        if (before[index] == after[index]) continue;
        const int was = ToShown(*def, before[index]);
        const int now = ToShown(*def, after[index]);
        // The first changed element seeds all four bounds, and later ones only widen them.
        if (change.count++ == 0) {
            change.first_element = e;
            change.old_min = change.old_max = was;
            change.new_min = change.new_max = now;
            continue;
        }
        change.old_min = std::min(change.old_min, was);
        change.old_max = std::max(change.old_max, was);
        change.new_min = std::min(change.new_min, now);
        change.new_max = std::max(change.new_max, now);
    }
    return change;
}

bool CalibrateTps0(ParameterImage& image, int millivolts) {
    // Only 300..2500 mV is accepted, stored in tens of millivolts: 1234 gives 123.
    if (millivolts < 300 || millivolts > 2500) return false;
    image[kTps0] = static_cast<std::uint8_t>(millivolts / 10);
    return true;
}

bool CalibrateTps100(ParameterImage& image, int millivolts) {
    if (millivolts < 2500 || millivolts > 4600) return false;
    // 8-bit arithmetic: equals (V div 10) - 250 over the accepted range.
    image[kTps100] = static_cast<std::uint8_t>((millivolts / 10 + 6) % 256);
    return true;
}

int CoupledPartner(int stored14, int new14, int stored23, int lo, int hi) {
    // The TP map 23 value moves by the same amount as the TP map 14 value, then is clamped. For
    // example, 14 going from 50 to 53 moves 23 from 60 to 63, kept within lo..hi.
    return std::clamp(stored23 + (new14 - stored14), lo, hi);
}

}  // namespace fenrola
