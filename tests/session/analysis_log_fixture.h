#pragma once
// A small ride log typed by hand for the analysis tests: a set with a known tuning band and speed
// axes, frames of chosen values, and the log the writer would make of them with tuning off.

#include <QDateTime>
#include <cstdint>
#include <string>
#include <vector>

#include "model/image_layout.h"
#include "monitor/live_reading.h"
#include "monitor/monitor_frame.h"
#include "session/log_analysis.h"
#include "session/ride_log.h"

namespace fenrola::analysis_fixture {

// Lambda raws and the millivolts they read: 599 and 640 lean, 800 in band, 900 and 910 rich
// against the band 750..850.
inline constexpr std::uint16_t kLean599 = 491, kLean640 = 524, kBand800 = 655, kRich900 = 737,
                               kRich910 = 745;

// Every row usable and no limit on a change: the tuning's rules alone.
inline constexpr AnalysisLimits kEveryRow{
    .maxChangePercent = 100, .minSamples = 1, .minCoolantC = -40, .maxThrottleRate = 1000};

// Tuning 800 +- 50 mV, 100 rpm, 2 %, 1000 ms (a dwell of 20 ticks); maps at 100; 3000 rpm lies on
// column 2 of throttle map 14, column 5 of map 23 and column 7 of the pressure map.
inline ParameterImage AnalysisImage() {
    ParameterImage image;
    image[kReferenceAngle] = 75;
    image[kLimiter1] = image[kLimiter2] = image[kPilotLight] = 100;
    image[kGasBuildUp] = image[kRetardBuildUp] = 10;
    for (int i = 0; i < kAxisLength; ++i) {
        image[kRpmAdv + i] = image[kRpmPriv + i] = static_cast<std::uint8_t>(10 + 10 * i);
        image[kRpmJetTp + i] = static_cast<std::uint8_t>(10 + 10 * i);
        image[kRpmJetTpi + i] = static_cast<std::uint8_t>(5 + 5 * i);
        image[kRpmJetIap + i] = static_cast<std::uint8_t>(9 + 3 * i);
    }
    for (int i = 0; i < kChokeLength; ++i) image[kChokeTime + i] = static_cast<std::uint8_t>(i);
    for (int map : {kJetTp, kJetTpi, kJetIap})
        for (int cell = 0; cell < kMapSize; ++cell) image[map + cell] = 100;
    image[kTuningLambda] = 80;
    image[kTuningAccuracy] = 5;
    image[kTuningRpm] = 10;
    image[kTuningTps] = 2;
    image[kTuningTime] = 10;
    return image;
}

inline MonitorValues Running(int tp_percent, std::uint16_t lambda_raw, bool throttle_load = true,
                             int iap_percent = 50) {
    MonitorValues m;
    m.rpm = 3000;
    m.tpPercent = static_cast<std::uint8_t>(tp_percent);
    m.iapPercent = static_cast<std::uint8_t>(iap_percent);
    m.tpLoad = throttle_load ? 1 : 0;
    m.lambdaRaw = lambda_raw;
    m.coolantCode = 185;
    m.airCode = 125;
    m.voltageCorrection = 1000;
    return m;
}

inline MonitorValues WithCoolant(MonitorValues m, int celsius_plus_100) {
    m.coolantCode = static_cast<std::uint8_t>(celsius_plus_100);
    return m;
}

// A ride in which every kind of cell shows, all lean but the last, cells at 100 but two: 40 s at
// 20 % throttle with the engine cold (40 °C, then the coolant sensor failed); 13 s at 40 %
// with the throttle swinging 38 <-> 42 % (12 %/s); 2 s at 60 %, too short; 20 s at 80 % on a
// cell at 82, and 20 s rich at 100 % on a cell at 120, both long enough for more steps than one
// Apply takes.
inline constexpr int kLimitedLeanCell = 82, kLimitedRichCell = 120;
inline ParameterImage MixedRideImage() {
    ParameterImage image = AnalysisImage();
    image[MapCell(kJetTp, 8, 2)] = kLimitedLeanCell;
    image[MapCell(kJetTp, 9, 2)] = kLimitedRichCell;
    return image;
}
inline std::vector<MonitorValues> MixedRide() {
    std::vector<MonitorValues> rows;
    for (int i = 0; i < 60; ++i) rows.push_back(WithCoolant(Running(20, kLean599), 140));
    for (int i = 0; i < 60; ++i) rows.push_back(WithCoolant(Running(20, kLean599), 0));
    for (int i = 0; i < 40; ++i) rows.push_back(Running(i % 2 ? 42 : 38, kLean599));
    for (int i = 0; i < 6; ++i) rows.push_back(Running(60, kLean599));
    for (int i = 0; i < 60; ++i) rows.push_back(Running(80, kLean599));
    for (int i = 0; i < 60; ++i) rows.push_back(Running(100, kRich900));
    return rows;
}

// A log as the writer makes it with tuning off: a row every sixth tick, the cell named as with
// no map page in front; `with_frames` false leaves the frame field empty.
inline std::string LogText(const std::vector<MonitorValues>& rows, const ParameterImage& image,
                           bool with_frames = true) {
    std::string text = RideLogHeader();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const MonitorValues& m = rows[i];
        const LiveValues live{.rpm = m.rpm,
                              .tpPercent = m.tpPercent,
                              .iapPercent = m.iapPercent,
                              .mapInactive = m.mapInactive,
                              .tpLoad = m.tpLoad};
        const Frame frame = EncodeMonitorFrame(m);
        text += RideLogRow({.timeMs = static_cast<std::int64_t>(330 * i),
                            .wallTime = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000),
                            .reading = ComputeLiveReading(m, image),
                            .cell = ActiveMapCell(live, image, std::nullopt),
                            .tuning = false,
                            .frameHex = with_frames ? FrameHex(frame) : std::string(),
                            .wideband = {}});
    }
    return text;
}

// Six rows lean at 20 % (599, 640 mV alternating), four in band at 40 %, six rich at 60 % (900,
// 910 mV alternating), then one with the engine standing. Replayed from tick 1, the lean cell is
// in the window from tick 2 and its dwell reaches 20 by the check on tick 25, a row's frame having
// come: one step up; it leaves on tick 37 with a dwell of 10. The rich cell likewise earns one step
// down on tick 85 and leaves on tick 97.
inline std::vector<MonitorValues> ThreeCellRide() {
    std::vector<MonitorValues> rows;
    for (int i = 0; i < 6; ++i) rows.push_back(Running(20, i % 2 ? kLean640 : kLean599));
    for (int i = 0; i < 4; ++i) rows.push_back(Running(40, kBand800));
    for (int i = 0; i < 6; ++i) rows.push_back(Running(60, i % 2 ? kRich910 : kRich900));
    MonitorValues standing;
    standing.mapInactive = 1;
    rows.push_back(standing);
    return rows;
}

// The mixed ride a hundred times over: long enough for several reports of progress.
inline std::vector<MonitorValues> LongRide() {
    std::vector<MonitorValues> rows;
    const std::vector<MonitorValues> ride = MixedRide();
    for (int i = 0; i < 100; ++i) rows.insert(rows.end(), ride.begin(), ride.end());
    return rows;
}

}  // namespace fenrola::analysis_fixture
