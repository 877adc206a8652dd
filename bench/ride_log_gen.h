#pragma once
// Ride logs of any length for the benchmarks, three rows a second as the recording writes them:
// a ride that idles, pulls through the gears and cruises, warming up as it goes, with the lambda
// probe swinging around its target. Each row carries a real monitor frame and the cell the unit
// would use, so that analysis and replay do their whole work on it; with a wideband controller,
// its lambda wanders around 1 as the probe swings.

#include <QDate>
#include <QDateTime>
#include <QTemporaryDir>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "analysis_log_fixture.h"
#include "model/image_layout.h"
#include "model/parameter_image.h"
#include "monitor/live_reading.h"
#include "monitor/monitor_frame.h"
#include "session/ride_log.h"

namespace fenrola::bench {

inline constexpr int kRowsPerHour = 11000;
inline constexpr int kRowMs = 330;

inline int RowsOfHours(double hours) {
    return static_cast<int>(std::lround(hours * kRowsPerHour));
}

// A set whose maps and axes cover the ride, with the tuning's limits the analysis needs: the
// analysis tests' own.
inline ParameterImage RideImage() {
    return analysis_fixture::AnalysisImage();
}

// Row `i` of the ride (from 0).
inline RideLogSample RideRow(int i, const ParameterImage& image, bool wideband = false) {
    static const QDateTime start(QDate(2026, 6, 14), QTime(9, 30));
    const double t = i * kRowMs / 1000.0;
    const double pull = std::fmod(t, 40.0) / 40.0;  // one gear's pull every 40 s
    const bool idle = std::fmod(t, 600.0) < 30.0;   // a stop at the lights every ten minutes
    MonitorValues m;
    m.rpm = static_cast<std::uint16_t>(idle ? 1250 + (i % 7) * 10 : 2500 + 6500 * pull);
    m.tpPercent = static_cast<std::uint8_t>(idle ? 0 : 15 + 70 * std::sin(pull * 3.14159));
    m.iapPercent = static_cast<std::uint8_t>(idle ? 30 : 40 + m.tpPercent / 2);
    m.tpRaw = static_cast<std::uint16_t>(400 + m.tpPercent * 30);
    const double lambda_mv = 450 + 180 * std::sin(t * 2.3) * std::cos(t * 0.31);
    m.lambdaRaw = static_cast<std::uint16_t>(lambda_mv * 4092 / 5000);
    m.coolantCode = static_cast<std::uint8_t>(100 + 90 - 70 * std::exp(-t / 600));
    m.airCode = static_cast<std::uint8_t>(124 + (i / 900) % 3);
    m.voltageRaw = static_cast<std::uint16_t>(1010 + (i % 5) * 3);
    m.injection14 = static_cast<std::uint16_t>((2000 + m.tpPercent * 60) / 30);
    m.injection23 = static_cast<std::uint16_t>(m.injection14 + 1);
    m.voltageCorrection = 1120;
    m.tpLoad = 1;
    m.mapInactive = idle && i % 3 == 0 ? 1 : 0;
    m.version = 38;
    const LiveValues live{.rpm = m.rpm,
                          .tpPercent = m.tpPercent,
                          .iapPercent = m.iapPercent,
                          .mapInactive = m.mapInactive,
                          .tpLoad = m.tpLoad};
    RideLogSample s;
    s.timeMs = std::int64_t{i} * kRowMs;
    s.wallTime = start.addMSecs(s.timeMs);
    s.reading = ComputeLiveReading(m, image);
    s.cell = ActiveMapCell(live, image, std::nullopt);
    s.tuning = !idle && i % 2 == 0;
    s.frameHex = FrameHex(EncodeMonitorFrame(m));
    if (wideband) s.wideband.lambda = 1.0 + 0.1 * std::sin(t * 2.3 + 0.4) * std::cos(t * 0.31);
    return s;
}

// Rows [from, to) as the lines of a log.
inline std::string RideRowsText(int from, int to, const ParameterImage& image,
                                bool wideband = false) {
    std::string text;
    for (int i = from; i < to; ++i) text += RideLogRow(RideRow(i, image, wideband));
    return text;
}

// A whole log of `rows` rows.
inline std::string RideLogText(int rows) {
    return RideLogHeader() + RideRowsText(0, rows, RideImage());
}

// One hour: 11,000 rows.
inline std::string HourLog() {
    return RideLogText(kRowsPerHour);
}

// Writes a log of `rows` rows to a file a piece at a time, so that a long one never sits in memory
// whole; the file's size in bytes, 0 when it could not be written.
inline std::uintmax_t WriteRideLog(const std::string& path, int rows, bool wideband = false) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const ParameterImage image = RideImage();
    out << RideLogHeader();
    std::uintmax_t size = RideLogHeader().size();
    constexpr int kPiece = 2000;
    for (int from = 0; from < rows && out; from += kPiece) {
        const std::string piece =
            RideRowsText(from, std::min(rows, from + kPiece), image, wideband);
        out << piece;
        size += piece.size();
    }
    out.flush();
    return out ? size : 0;
}

// The log a benchmark reads: `keep` when given (written there first when missing, so that later
// runs skip the writing), else a new one of `hours` in `dir`.
inline std::filesystem::path BenchRideLog(const QTemporaryDir& dir, const char* keep, int hours,
                                          bool wideband = false) {
    const std::filesystem::path path =
        keep ? std::filesystem::path(keep)
             : std::filesystem::path(dir.filePath(QStringLiteral("ride.csv")).toStdString());
    if (!std::filesystem::exists(path)) WriteRideLog(path.string(), RowsOfHours(hours), wideband);
    return path;
}

}  // namespace fenrola::bench
