// What analysing a long ride log costs: a log of HOURS (default 50, three rows a second) of the
// benchmarks' ride (ride_log_gen.h), with real monitor frames so that the replay tunes, is written
// to a file, read, then analysed for throttle map 14. Prints the file's size,
// the time of reading and of the analysis, and the memory the process held at its peak while
// analysing, against the file's size. Usage: bench_analysis [HOURS [FILE]]; a FILE given is
// written when missing and read as it is otherwise, so that a profile shows the analysis alone.
#include <time.h>

#include <QDateTime>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_clock.h"
#include "ride_log_gen.h"
#include "session/log_analysis.h"
#include "session/ride_log_cache.h"

namespace fenrola {
namespace {

double Mib(double bytes) {
    return bytes / (1024.0 * 1024.0);
}

// Resident and peak resident memory of the process, bytes; the peak is reset by ResetPeak.
std::pair<double, double> Resident() {
    std::ifstream status("/proc/self/status");
    std::string key;
    double rss = 0, hwm = 0;
    while (status >> key) {
        double kib = 0;
        if (key == "VmRSS:" && status >> kib) rss = kib * 1024;
        if (key == "VmHWM:" && status >> kib) hwm = kib * 1024;
    }
    return {rss, hwm};
}

void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

using bench::CpuNow;
using bench::Since;

int Run(int hours, const char* keep) {
    QTemporaryDir dir;
    const std::filesystem::path path = bench::BenchRideLog(dir, keep, hours);
    const ParameterImage image = bench::RideImage();
    const double file = static_cast<double>(std::filesystem::file_size(path));

    const double before_read = Resident().first;
    auto start = std::chrono::steady_clock::now();
    const RideLogTable table = ReadRideLog(path);
    const double read_s = Since(start);
    const double after_read = Resident().first;

    ResetPeak();
    start = std::chrono::steady_clock::now();
    const double cpu_start = CpuNow();
    const LogAnalysis analysis = AnalyseRideLog(table, image, FuelMap::Tp14);
    const double analyse_s = Since(start);
    const double analyse_cpu = CpuNow() - cpu_start;
    const double peak = Resident().second;

    std::printf("hours %d, rows %d, file %.1f MiB\n", hours, analysis.summary.rowsRead, Mib(file));
    std::printf("read      %.3f s, table %.1f MiB (%.2fx the file)\n", read_s,
                Mib(after_read - before_read), (after_read - before_read) / file);
    std::printf("analysis  %.3f s (%.3f s CPU), %.3f us a row\n", analyse_s, analyse_cpu,
                analyse_s * 1e6 / std::max(1, analysis.summary.rowsRead));
    std::printf(
        "peak      %.1f MiB while analysing (%.2fx the file), %.1f MiB above the "
        "table\n",
        Mib(peak), peak / file, Mib(peak - after_read));
    std::printf("result    %d rows used, %d cells changed, %zu corrections\n",
                analysis.summary.rowsUsed, analysis.summary.cellsChanged,
                analysis.corrections.size());
    return analysis.summary.rowsRead == bench::RowsOfHours(hours) ? 0 : 1;
}

}  // namespace
}  // namespace fenrola

int main(int argc, char** argv) {
    fenrola::KeepLargeBlocksReturnable();  // as the tool does
    const int hours = argc > 1 ? std::atoi(argv[1]) : 50;
    return fenrola::Run(hours > 0 ? hours : 50, argc > 2 ? argv[2] : nullptr);
}
