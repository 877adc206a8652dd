// What the analysis toward the targets costs on a long ride: a log of HOURS (default 50, three
// rows a second) of the benchmarks' ride with the wideband controller's columns is written to a
// file and read, then throttle map 14 is analysed toward the default targets. Prints the time of
// reading and of the analysis (wall and CPU) and what the analysis found. Usage:
// bench_target_analysis [HOURS [FILE]]; a FILE given is written when missing and read as it is.
#include <time.h>

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "bench_clock.h"
#include "ride_log_gen.h"
#include "session/ride_log_reader.h"
#include "session/target_analysis.h"

namespace fenrola {
namespace {

using bench::CpuNow;
using bench::Since;

int Run(int hours, const char* keep) {
    QTemporaryDir dir;
    const std::filesystem::path path = bench::BenchRideLog(dir, keep, hours, true);
    const ParameterImage image = bench::RideImage();
    const double mib = static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0);

    auto start = std::chrono::steady_clock::now();
    const RideLogTable table = ReadRideLog(path);
    const double read_s = Since(start);

    const TargetSet targets = DefaultTargets();
    start = std::chrono::steady_clock::now();
    const double cpu_start = CpuNow();
    const TargetAnalysis a = AnalyseTowardTarget(table, image, targets, FuelMap::Tp14);
    const double analyse_s = Since(start);
    const double analyse_cpu = CpuNow() - cpu_start;
    const TargetSummary& s = a.summary;

    std::printf("hours %d, rows %d, file %.1f MiB, source %s\n", hours, s.rowsRead, mib,
                a.source == TargetSource::Wideband ? "wideband" : "probe");
    std::printf("read      %.3f s\n", read_s);
    std::printf("analysis  %.3f s (%.3f s CPU), %.3f us a row\n", analyse_s, analyse_cpu,
                analyse_s * 1e6 / std::max(1, s.rowsRead));
    std::printf(
        "rows      %d used; %d outside, %d cold, %d unsteady, %d acceleration, %d overrun, "
        "%d after start, %d out of range, %d without a reading\n",
        s.rowsUsed, s.rowsOutside, s.rowsCold, s.rowsUnsteady, s.rowsAccel, s.rowsOverrun,
        s.rowsAfterStart, s.rowsOutOfRange, s.rowsNoReading);
    std::printf("cells     %d changed (%d limited), %d estimated\n", s.cellsChanged, s.cellsLimited,
                s.cellsEstimated);
    return s.rowsRead == bench::RowsOfHours(hours) && a.source == TargetSource::Wideband ? 0 : 1;
}

}  // namespace
}  // namespace fenrola

int main(int argc, char** argv) {
    const int hours = argc > 1 ? std::atoi(argv[1]) : 50;
    return fenrola::Run(hours > 0 ? hours : 50, argc > 2 ? argv[2] : nullptr);
}
