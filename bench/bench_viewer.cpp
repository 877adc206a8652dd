// What opening a one-hour ride log costs the viewer (11,000 rows at three a second): reading the
// file alone, and reading it, building the lines and painting the window once, on the offscreen
// platform. With --show [SECONDS] the same log is shown in a window to look at.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "session/ride_log.h"
#include "session/ride_log_reader.h"
#include "viewer/log_viewer.h"
#include "viewer/ride_chart_view.h"

namespace fenrola {
namespace {

constexpr int kHourRows = 11000;
constexpr int kRowMs = 330;

// A ride that idles, pulls through the gears and cruises, warming up as it goes, with the lambda
// probe swinging around its target as it does on a running engine.
std::string HourLog() {
    std::string text = RideLogHeader();
    const QDateTime start(QDate(2026, 6, 14), QTime(9, 30));
    Frame frame{};
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>(i * 7);
    for (int i = 0; i < kHourRows; ++i) {
        const double t = i * kRowMs / 1000.0;
        const double pull = std::fmod(t, 40.0) / 40.0;  // one gear's pull every 40 s
        const bool idle = std::fmod(t, 600.0) < 30.0;   // a stop at the lights every ten minutes
        RideLogSample s;
        s.timeMs = std::int64_t{i} * kRowMs;
        s.wallTime = start.addMSecs(s.timeMs);
        LiveReading& r = s.reading;
        r.rpm = idle ? 1250 + (i % 7) * 10 : static_cast<int>(2500 + 6500 * pull);
        r.tpPercent = idle ? 0 : static_cast<int>(15 + 70 * std::sin(pull * 3.14159));
        r.iapPercent = idle ? 30 : 40 + *r.tpPercent / 2;
        r.lambdaMv = static_cast<int>(450 + 180 * std::sin(t * 2.3) * std::cos(t * 0.31));
        r.coolantC = static_cast<int>(90 - 70 * std::exp(-t / 600));
        r.airC = 24 + (i / 900) % 3;
        r.apKpa = 98.4;
        r.supplyMv = 13600 + (i % 5) * 40;
        r.advanceDeg = idle ? 10 : 15 + static_cast<int>(20 * pull);
        r.inj14Us = 2000 + *r.tpPercent * 60;
        r.inj23Us = r.inj14Us + 40;
        r.dutyPercent = r.inj14Us * r.rpm / 1200000;
        r.corrTwPercent = std::max(0.0, 30.0 * std::exp(-t / 300));
        r.corrAtPercent = 1.5;
        r.corrApPercent = -0.5;
        r.corrStartPercent = t < 5 ? 40.0 : 0.0;
        r.corrUUs = 120;
        s.cell = idle ? MapCellRef{} : MapCellRef{FuelMap::Tp14, *r.tpPercent / 10, r.rpm / 700};
        s.tuning = !idle && i % 2 == 0;
        s.frameHex = FrameHex(frame);
        text += RideLogRow(s);
    }
    return text;
}

QString WriteHourLog(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("ride.csv"));
    std::ofstream(path.toStdString(), std::ios::binary) << HourLog();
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
