#include "model/map_edit.h"

#include <algorithm>

#include "model/image_layout.h"
#include "model/validate.h"

namespace fenrola {
namespace {

constexpr int kCellMax = 250;
constexpr int kSingleAdvanceMax = 60;  // a single point is raised only below this
constexpr int kServoMin = 1;           // 20 mV
constexpr int kServoMax = 249;         // 4980 mV

bool IsCoupled(const ParameterImage& image) {
    return image[kTpsMode] == static_cast<std::uint8_t>(TpsMode::Coupled);
}

bool ValidIndex(int index) {
    return index >= 0 && index < kAxisLength;
}

// One unit in the step's direction, only strictly inside low..high.
void StepWithin(std::uint8_t& value, Step step, int low, int high) {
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
    ValidateImage(image);
    if (all) {
        for (int i = 0; i < kAxisLength; ++i) {
            // Plus has no limit of its own; 255 only guards the byte against wrapping.
            StepWithin(image[kAdvance + i], step, 0, 255);
            ValidateImage(image);
        }
        return;
    }
    if (point.belowFirstAdvancePoint != 0 || !ValidIndex(point.advanceSpeedIndex)) return;
    StepWithin(image[kAdvance + point.advanceSpeedIndex], step, 0, kSingleAdvanceMax);
    ValidateImage(image);
}

// A whole map, or one cell of it; in coupled mode TP map 14 drags TP map 23 along.
void AdjustMap(ParameterImage& image, EditTable table, Step step, bool all,
               const OperatingPoint& point, std::uint16_t rpm) {
    const bool drag23 = table == EditTable::Tp14 && IsCoupled(image);
    const int map = table == EditTable::Tp14   ? kJetTp
                    : table == EditTable::Tp23 ? kJetTpi
                                               : kJetIap;
    if (all) {
        for (int cell = 0; cell < kMapSize; ++cell) {
            StepCell(image[map + cell], step);
            if (drag23) StepCell(image[kJetTpi + cell], step);
        }
        return;
    }
    if (rpm == 0) return;
    const int row = table == EditTable::Iap ? point.iapRow : point.tpRow;
    const int column = table == EditTable::Tp14   ? point.tp14SpeedIndex
                       : table == EditTable::Tp23 ? point.tp23SpeedIndex
                                                  : point.iapSpeedIndex;
    if (!ValidIndex(row) || !ValidIndex(column)) return;
    StepCell(image[MapCell(map, row, column)], step);
    if (drag23 && ValidIndex(point.tp23SpeedIndex))
        StepCell(image[MapCell(kJetTpi, row, point.tp23SpeedIndex)], step);
}

void AdjustServo(ParameterImage& image, Step step, bool all, const OperatingPoint& point) {
    if (all) {
        for (int i = 0; i < kAxisLength; ++i)
            StepWithin(image[kNapPriv + i], step, kServoMin, kServoMax);
        return;
    }
    if (!ValidIndex(point.servoSpeedIndex)) return;
    StepWithin(image[kNapPriv + point.servoSpeedIndex], step, kServoMin, kServoMax);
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
            AdjustMap(image, table, step, all, point, rpm);
            break;
        case EditTable::Servo:
            AdjustServo(image, step, all, point);
            break;
    }
}

void AdjustColumn(ParameterImage& image, EditTable map, int column, Step step) {
    if (!ValidIndex(column)) return;
    int first = 0;
    switch (map) {
        case EditTable::Tp14:
            first = kJetTp;
            break;
        case EditTable::Tp23:
            first = kJetTpi;
            break;
        case EditTable::Iap:
            first = kJetIap;
            break;
        case EditTable::Curve:
        case EditTable::Servo:
            return;
    }
    const bool drag23 = map == EditTable::Tp14 && IsCoupled(image);
    for (int row = 0; row < kMapRows; ++row) {
        StepCell(image[MapCell(first, row, column)], step);
        if (drag23) StepCell(image[MapCell(kJetTpi, row, column)], step);
    }
}

TableChange CompareTable(const ParameterImage& before, const ParameterImage& after,
                         EditTable table) {
    TableChange change;
    const ParameterDef* def = ParameterOfGrid(ValuesOf(table));
    if (!def) return change;
    for (int e = 0; e < def->count; ++e) {
        const int index = ElementIndex(*def, e);
        if (before[index] == after[index]) continue;
        const int was = ToShown(*def, before[index]);
        const int now = ToShown(*def, after[index]);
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

Grid ValuesOf(EditTable table) {
    switch (table) {
        case EditTable::Curve:
            return Grid::Advance;
        case EditTable::Tp14:
            return Grid::Tp14Cells;
        case EditTable::Tp23:
            return Grid::Tp23Cells;
        case EditTable::Iap:
            return Grid::IapCells;
        case EditTable::Servo:
            return Grid::ServoVoltage;
    }
    return Grid::None;
}

std::optional<EditTable> TableOfPage(int page_index) {
    // A table sits on the page of the values its - / + move.
    for (const EditTable table :
         {EditTable::Curve, EditTable::Tp14, EditTable::Tp23, EditTable::Iap, EditTable::Servo}) {
        const ParameterDef* def = ParameterOfGrid(ValuesOf(table));
        if (def != nullptr && TabIndex(def->page) == page_index) return table;
    }
    return std::nullopt;
}

bool CalibrateTps0(ParameterImage& image, int millivolts) {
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
    return std::clamp(stored23 + (new14 - stored14), lo, hi);
}

}  // namespace fenrola
