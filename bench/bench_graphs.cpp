// What the graphs window costs the editor and the tick: an edit of a map cell followed by the
// graph (what the undo history's news and the redraw it asks for run: the image read again and
// the grid repainted, or the surface painted where OpenGL is drawn in software), the same for the
// advance curve's chart, a tick (the marking noted, a redraw asked for) and a redraw that finds
// nothing changed (the marking and the image compared, nothing drawn). Before those, on the
// platform it runs on (the offscreen one without a display; under Xvfb OpenGL is drawn in
// software), the window opened as the View menu opens it and ticked as the tool ticks while the
// engine runs: how long the opening call takes, the longest stall of the event loop after it, the
// longest tick and tick delay with the window open, how often the map is drawn, and the memory
// the window took.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QChartView>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "graphs/map_graph_window.h"
#include "graphs/map_grid_view.h"
#include "graphs/surface_support.h"
#include "model/image_layout.h"
#include "monitor/marking.h"

namespace fenrola {
namespace {

ParameterImage SomeSet() {
    ParameterImage image{};
    for (int i = 0; i < kAxisLength; ++i) {
        image[kRpmAdv + i] = static_cast<std::uint8_t>(10 + 15 * i);
        image[kAdvance + i] = static_cast<std::uint8_t>(5 + 3 * i);
        image[kRpmJetTp + i] = static_cast<std::uint8_t>(10 + 15 * i);
    }
    for (int i = 0; i < kMapSize; ++i) image[kJetTp + i] = static_cast<std::uint8_t>(80 + i);
    return image;
}

// Draws of a fuel map: paints of the shaded grid and of the painted surface, and renders of the
// OpenGL surface's window.
class DrawCounter : public QObject {
  public:
    int draws = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if ((event->type() == QEvent::Paint && (watched->inherits("fenrola::MapGridView") ||
                                                watched->inherits("fenrola::MapPaintedSurface"))) ||
            ((event->type() == QEvent::UpdateRequest || event->type() == QEvent::Expose) &&
             watched->inherits("QAbstract3DGraph")))
            ++draws;
        return false;
    }
};

double ResidentMb() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096 / (1024 * 1024) : 0;
}

// Opens the window on TP map 14 as the View menu does and ticks it for `seconds` as the tool
// does while the engine runs: each tick a corrected cell (as the tuning's, which nobody tells
// the graph of) and a moving operating point.
void ReportOpenAndTicks(const char* what, bool ask_surface, double seconds) {
    constexpr int kTick = 55;  // the tool's tick, ms
    ParameterImage image = SomeSet();
    const std::uint8_t language = 1;
    DrawCounter counter;
    qApp->installEventFilter(&counter);
    const double mb_before = ResidentMb();
    QElapsedTimer clock;
    clock.start();
    auto window = std::make_unique<MapGraphWindow>(image, language);
    window->SetChoice(EditTable::Tp14);
    if (ask_surface) window->SetSurface(true);
    window->show();
    const double open_ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;

    // The event loop's stalls: a 5 ms timer that notes how late it comes, a stall that began
    // within the first second after the opening call counted as the opening's.
    qint64 last_beat = clock.elapsed();
    qint64 stall_first_second = 0;
    qint64 stall_after = 0;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        qint64& worst =
            last_beat < 1000 + static_cast<qint64>(open_ms) ? stall_first_second : stall_after;
        worst = std::max(worst, now - last_beat - 5);
        last_beat = now;
    });
    beat.start(5);

    qint64 tick_longest_ns = 0;
    qint64 tick_late_opening = 0;  // by the stall of the opening
    qint64 tick_late_ms = 0;       // thereafter, while the map follows the ticks
    qint64 last_tick = clock.elapsed();
    int k = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        qint64& late =
            last_tick < 1000 + static_cast<qint64>(open_ms) ? tick_late_opening : tick_late_ms;
        late = std::max(late, now - last_tick - kTick);
        last_tick = now;
        ++k;
        image[kJetTp + 44 + k % 2] = static_cast<std::uint8_t>(100 + k % 50);
        Marking marking = NoMarking();
        marking.tp14Cells[static_cast<std::size_t>(44 + k % 2)] = StatusColour::Lime;
        QElapsedTimer in_tick;
        in_tick.start();
        window->Follow(marking);
        tick_longest_ns = std::max(tick_longest_ns, in_tick.nsecsElapsed());
    });
    tick.start(kTick);
    // Draws while ticking, after the opening's own.
    int draws_at_ticks = 0;
    QTimer::singleShot(1000, [&] { draws_at_ticks = counter.draws; });
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(1000 * seconds), &loop, &QEventLoop::quit);
    loop.exec();
    tick.stop();
    beat.stop();
    const double mb = ResidentMb() - mb_before;
    const int ticking_draws = counter.draws - draws_at_ticks;
    std::printf(
        "%s: %s shown\n  open call %.1f ms, then the event loop stalled %lld ms (a tick "
        "%lld ms late)\n  ticking: tick call at most %.2f ms, stalls up to %lld ms (a "
        "tick %lld ms late), map drawn %.1f times a second\n  memory +%.0f MB\n",
        what, window->SurfaceShown() ? "surface" : "grid", open_ms,
        static_cast<long long>(stall_first_second), static_cast<long long>(tick_late_opening),
        static_cast<double>(tick_longest_ns) / 1e6, static_cast<long long>(stall_after),
        static_cast<long long>(tick_late_ms), ticking_draws / (seconds - 1.0), mb);
    qApp->removeEventFilter(&counter);
    window.reset();
    QApplication::processEvents();
}

void BM_MapCellEditFollowed(benchmark::State& state) {
    ParameterImage image = SomeSet();
    const std::uint8_t language = 1;
    MapGraphWindow window(image, language);
    window.SetChoice(EditTable::Tp14);
    window.show();
    QApplication::processEvents();
    int k = 0;
    for (auto _ : state) {
        image[kJetTp + 55] = static_cast<std::uint8_t>(100 + (++k % 100));
        window.Refresh();
        window.RedrawNow();
        window.Grid()->repaint();
    }
}
BENCHMARK(BM_MapCellEditFollowed)->Unit(benchmark::kMicrosecond);

// The same with the surface painted where OpenGL is drawn in software: a draw of every quad.
void BM_MapCellEditFollowedOnPaintedSurface(benchmark::State& state) {
    ParameterImage image = SomeSet();
    const std::uint8_t language = 1;
    MapGraphWindow window(image, language, nullptr, SurfaceSupport::Software);
    window.SetChoice(EditTable::Tp14);
    window.SetSurface(true);
    window.show();
    for (int i = 0; i < 20 && !window.SurfaceShown(); ++i) QApplication::processEvents();
    auto* surface = window.findChild<QWidget*>(QStringLiteral("MapPaintedSurface"));
    if (!surface) {
        state.SkipWithError("no painted surface");
        return;
    }
    Marking marking = NoMarking();
    marking.tp14Cells[44] = StatusColour::Lime;
    window.Follow(marking);
    int k = 0;
    for (auto _ : state) {
        image[kJetTp + 55] = static_cast<std::uint8_t>(100 + (++k % 100));
        window.Refresh();
        window.RedrawNow();
        surface->repaint();
    }
}
BENCHMARK(BM_MapCellEditFollowedOnPaintedSurface)->Unit(benchmark::kMicrosecond);

void BM_CurvePointEditFollowed(benchmark::State& state) {
    ParameterImage image = SomeSet();
    const std::uint8_t language = 1;
    MapGraphWindow window(image, language);
    window.show();
    QApplication::processEvents();
    int k = 0;
    for (auto _ : state) {
        image[kAdvance + 5] = static_cast<std::uint8_t>(10 + (++k % 20));
        window.Refresh();
        window.RedrawNow();
        window.ChartView()->viewport()->repaint();
    }
}
BENCHMARK(BM_CurvePointEditFollowed)->Unit(benchmark::kMicrosecond);

void BM_TickWithNothingChanged(benchmark::State& state) {
    ParameterImage image = SomeSet();
    const std::uint8_t language = 1;
    MapGraphWindow window(image, language);
    window.SetChoice(EditTable::Tp14);
    window.show();
    Marking marking = NoMarking();
    marking.tp14Cells[44] = StatusColour::Lime;
    window.Follow(marking);
    QApplication::processEvents();
    for (auto _ : state) window.Follow(marking);
}
BENCHMARK(BM_TickWithNothingChanged)->Unit(benchmark::kMicrosecond);

void BM_RedrawWithNothingChanged(benchmark::State& state) {
    ParameterImage image = SomeSet();
    const std::uint8_t language = 1;
    MapGraphWindow window(image, language);
    window.SetChoice(EditTable::Tp14);
    window.show();
    Marking marking = NoMarking();
    marking.tp14Cells[44] = StatusColour::Lime;
    window.Follow(marking);
    window.RedrawNow();
    QApplication::processEvents();
    for (auto _ : state) window.RedrawNow();
}
BENCHMARK(BM_RedrawWithNothingChanged)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fenrola

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::printf("platform %s\n", qPrintable(QGuiApplication::platformName()));
    // The first opening also asks what the display draws (once per run).
    fenrola::ReportOpenAndTicks("as opened", false, 4.0);
    fenrola::ReportOpenAndTicks("surface asked for", true, 4.0);
    static const char* const kSupport[] = {"none", "software", "graphics processor"};
    std::printf("3-D surface: %s\n", kSupport[static_cast<int>(fenrola::SurfaceSupportHere())]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
