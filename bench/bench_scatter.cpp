// What the viewer's views over a long ride cost: a log of HOURS (default 50, three rows a second)
// with the wideband controller's columns is written once, opened in the viewer the way the
// technician opens it (read, lines built, window painted), then the scatter plot of the whole
// ride is binned and painted (speed against throttle, coloured by the error to target), and the
// histogram of the speed counted and painted. Prints the wall time of each, the scatter's best of
// a few runs beside its first. Usage: bench_scatter [HOURS [FILE [FOLDER]]]; a FILE given is
// written when missing and read as it is; a FOLDER given gets both windows as scatter.png and
// histogram.png, to look at. With --show [HOURS] the viewer and both windows are shown on the
// display to look at, until closed.
#include <QAction>
#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "bench_clock.h"
#include "ride_log_gen.h"
#include "viewer/histogram_window.h"
#include "viewer/log_viewer.h"
#include "viewer/scatter_window.h"

namespace fenrola {
namespace {

using bench::Since;

constexpr int kScatterRuns = 5;

int Run(int hours, const char* keep, const char* shots) {
    QTemporaryDir dir;
    const std::filesystem::path path = bench::BenchRideLog(dir, keep, hours, true);
    const double mib = static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0);

    LogViewer viewer(kEnglish);
    viewer.SetSetSource([] { return LogViewSet{bench::RideImage(), DefaultTargets()}; });
    viewer.show();
    QApplication::processEvents();
    auto start = std::chrono::steady_clock::now();
    if (!viewer.Open(QString::fromStdString(path.string()))) return 1;
    QApplication::processEvents();
    viewer.grab();
    const double open_s = Since(start);
    const std::size_t rows = viewer.Table().RowCount();

    start = std::chrono::steady_clock::now();
    viewer.findChild<QAction*>(QStringLiteral("ScatterPlot"))->trigger();
    auto* scatter = viewer.findChild<ScatterWindow*>();
    QApplication::processEvents();
    scatter->Plot()->grab();
    const double first_s = Since(start);
    double best_s = 1e9;
    for (int i = 0; i < kScatterRuns; ++i) {
        start = std::chrono::steady_clock::now();
        scatter->Refresh();
        scatter->Plot()->grab();
        best_s = std::min(best_s, Since(start));
    }
    const ScatterPlot& plot = *scatter->Plot();
    const bool error_colour = scatter->ColourKey() == ScatterWindow::kErrorKey;

    start = std::chrono::steady_clock::now();
    viewer.findChild<QAction*>(QStringLiteral("Histogram"))->trigger();
    auto* histogram = viewer.findChild<HistogramWindow*>();
    QApplication::processEvents();
    histogram->Plot()->grab();
    const double histogram_s = Since(start);

    if (shots) {
        const QString folder = QString::fromLocal8Bit(shots);
        scatter->grab().save(folder + QStringLiteral("/scatter.png"));
        histogram->grab().save(folder + QStringLiteral("/histogram.png"));
    }
    std::printf("hours %d, rows %zu, file %.1f MiB\n", hours, rows, mib);
    std::printf("open in the viewer   %.3f s\n", open_s);
    std::printf("scatter, window      %.3f s (made, binned, painted; %dx%d bins, %llu rows, %s)\n",
                first_s, plot.Bins().X().cells, plot.Bins().Y().cells,
                static_cast<unsigned long long>(plot.Bins().Binned()),
                error_colour ? "error to target" : "no wideband colour");
    std::printf("scatter, again       %.3f s (best of %d: binned and painted)\n", best_s,
                kScatterRuns);
    std::printf("histogram, window    %.3f s (%llu rows)\n", histogram_s,
                static_cast<unsigned long long>(histogram->Plot()->Counts().rows));
    return rows == static_cast<std::size_t>(bench::RowsOfHours(hours)) && error_colour ? 0 : 1;
}

// The viewer on a log of `hours` with the scatter plot beside it and the histogram below.
int Show(int hours) {
    QTemporaryDir dir;
    const std::filesystem::path path = bench::BenchRideLog(dir, nullptr, hours, true);
    LogViewer viewer(kEnglish);
    viewer.SetSetSource([] { return LogViewSet{bench::RideImage(), DefaultTargets()}; });
    viewer.Open(QString::fromStdString(path.string()));
    viewer.resize(900, 600);
    viewer.move(0, 0);
    viewer.show();
    viewer.findChild<QAction*>(QStringLiteral("ScatterPlot"))->trigger();
    viewer.findChild<ScatterWindow*>()->move(920, 0);
    viewer.findChild<QAction*>(QStringLiteral("Histogram"))->trigger();
    viewer.findChild<HistogramWindow*>()->move(0, 640);
    return QApplication::exec();
}

}  // namespace
}  // namespace fenrola

int main(int argc, char** argv) {
    const bool show = argc > 1 && std::strcmp(argv[1], "--show") == 0;
    if (!show) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (show) return fenrola::Show(argc > 2 ? std::max(std::atoi(argv[2]), 1) : 2);
    const int hours = argc > 1 ? std::atoi(argv[1]) : 50;
    return fenrola::Run(hours > 0 ? hours : 50, argc > 2 ? argv[2] : nullptr,
                        argc > 3 ? argv[3] : nullptr);
}
