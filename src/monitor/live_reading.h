#pragma once
// The numbers of one monitor frame in the units the live labels show them, shared by the labels
// and the ride log so that the two can never disagree.

#include <optional>
#include <string>

#include "model/parameter_image.h"
#include "monitor/monitor_frame.h"

namespace fenrola {

// One frame's readings; an empty optional is a reading the label shows as a fault.
struct LiveReading {
    int rpm = 0;
    std::optional<int> tpPercent{};   // empty: above 100, out of range ("TP=error")
    std::optional<int> iapPercent{};  // empty: the pressure sensor fails ("IAP= error")
    int lambdaMv = 0;
    std::optional<int> coolantC{};  // empty: sensor failed (the label shows a stand-in)
    std::optional<int> airC{};      // empty: sensor failed (the label shows a stand-in)
    double apKpa = 0;
    bool apFailed = false;  // the label shows the number in red; the log leaves it out
    int supplyMv = 0;       // shown in volts with one decimal
    int advanceDeg = 0;
    // The advance came from the unit's own reference angle; otherwise from the editor's set,
    // which may belong to another type.
    bool advanceFromUnit = false;
    int inj14Us = 0;
    int inj23Us = 0;
    int inj14HUs = 0;
    int inj23HUs = 0;
    int dutyPercent = 0;  // of the longest of the four injection times
    double corrTwPercent = 0;
    double corrAtPercent = 0;
    double corrApPercent = 0;
    double corrStartPercent = 0;
    int corrUUs = 0;

    // Converter inputs the extended texts add, millivolts in 32 bits.
    int tpMv = 0;
    int iapMv = 0;
    int apMv = 0;
    int coolantMv = 0;
    int airMv = 0;

    double SupplyVolts() const { return supplyMv * 0.001; }
};

// The readings of a frame; the image gives the motorcycle type (pressure sensor limits) and the
// reference angle (advance), the unit's set, when known, the reference angle instead.
LiveReading ComputeLiveReading(const MonitorValues& m, const ParameterImage& image,
                               const ParameterImage* unit_set = nullptr);

// A number with one decimal and a decimal point whatever the locale, as the labels show it.
std::string OneDecimal(double value);

// Millivolts at the converter input in 32 bits: AdcToMillivolts' 16-bit result wraps above raw
// 53 634, which a 12-bit converter never sends but a corrupt frame with a matching check byte can.
constexpr int Millivolts(std::uint16_t raw) {
    return static_cast<int>(std::uint32_t{raw} * 5000u / 4092u);
}

}  // namespace fenrola
