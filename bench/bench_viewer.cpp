// What opening a one-hour ride log costs the viewer (11,000 rows at three a second): reading the
// file alone, and reading it, building the lines and painting the window once, on the offscreen
// platform. With --show [SECONDS] the same log is shown in a window to look at.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "ride_log_gen.h"
#include "session/ride_log_reader.h"
#include "viewer/log_viewer.h"
#include "viewer/ride_chart_view.h"

namespace fenrola {
namespace {

constexpr int kHourRows = bench::kRowsPerHour;

QString WriteHourLog(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("ride.csv"));
    std::ofstream(path.toStdString(), std::ios::binary) << bench::HourLog();
    return path;
}

void BM_ReadHourLog(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = WriteHourLog(dir);
    for (auto _ : state) {
        const RideLogTable table = ReadRideLog(path.toStdString());
        if (table.RowCount() != kHourRows) state.SkipWithError("the log was not read whole");
    }
}
BENCHMARK(BM_ReadHourLog)->Unit(benchmark::kMillisecond);

void BM_OpenHourLogAndPaint(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = WriteHourLog(dir);
    LogViewer viewer(kEnglish);
    viewer.SetLambdaBand(400, 500);
    viewer.show();
    QApplication::processEvents();
    for (auto _ : state) {
        if (!viewer.Open(path)) state.SkipWithError("the log did not open");
        // The chart lays its items out in posted events; the grab paints the whole window.
        QApplication::processEvents();
        benchmark::DoNotOptimize(viewer.grab());
    }
    state.counters["points"] = static_cast<double>(viewer.Series(QStringLiteral("rpm"))->count());
}
BENCHMARK(BM_OpenHourLogAndPaint)->Unit(benchmark::kMillisecond);

// The same from a new window, as when the technician opens the viewer on a log.
void BM_NewViewerOnHourLog(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = WriteHourLog(dir);
    for (auto _ : state) {
        LogViewer viewer(kEnglish);
        viewer.SetLambdaBand(400, 500);
        if (!viewer.Open(path)) state.SkipWithError("the log did not open");
        viewer.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(viewer.grab());
    }
}
BENCHMARK(BM_NewViewerOnHourLog)->Unit(benchmark::kMillisecond);

// Shows the hour's log with the band and the cursor twenty minutes in; a number of seconds after
// --show zooms to that much of the ride around the cursor.
int ShowHourLog(double span) {
    QTemporaryDir dir;
    LogViewer viewer(kEnglish);
    viewer.Open(WriteHourLog(dir));
    viewer.SetLambdaBand(400, 500);
    viewer.SetCursorTime(1200);
    viewer.show();
    if (span > 0) viewer.ChartView()->ZoomTime(span / viewer.TimeAxis()->max(), 1200);
    return QApplication::exec();
}

}  // namespace
}  // namespace fenrola

int main(int argc, char** argv) {
    const bool show = argc > 1 && std::strcmp(argv[1], "--show") == 0;
    if (!show) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (show) return fenrola::ShowHourLog(argc > 2 ? std::atof(argv[2]) : 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
