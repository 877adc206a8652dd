// What the graphs window costs the editor and the tick, on the offscreen platform: an edit of a
// map cell followed by the graph (what the undo history's news runs: the image read again and
// the grid repainted), the same for the advance curve's chart, and a tick that changes nothing
// (the marking and the image compared, nothing drawn).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QChartView>

#include "graphs/map_graph_window.h"
#include "graphs/map_grid_view.h"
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

void BM_MapCellEditFollowed(benchmark::State& state) {
    ParameterImage image = SomeSet();
    const std::uint8_t language = 1;
    MapGraphWindow window(image, language);
    window.SetChoice(GraphChoice::Tp14);
    window.show();
    QApplication::processEvents();
    int k = 0;
    for (auto _ : state) {
        image[kJetTp + 55] = static_cast<std::uint8_t>(100 + (++k % 100));
        window.Refresh();
        window.Grid()->repaint();
    }
}
BENCHMARK(BM_MapCellEditFollowed)->Unit(benchmark::kMicrosecond);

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
        window.ChartView()->viewport()->repaint();
    }
}
BENCHMARK(BM_CurvePointEditFollowed)->Unit(benchmark::kMicrosecond);

void BM_TickWithNothingChanged(benchmark::State& state) {
    ParameterImage image = SomeSet();
    const std::uint8_t language = 1;
    MapGraphWindow window(image, language);
    window.SetChoice(GraphChoice::Tp14);
    window.show();
    Marking marking = NoMarking();
    marking.tp14Cells[44] = StatusColour::Lime;
    window.Follow(marking);
    QApplication::processEvents();
    for (auto _ : state) window.Follow(marking);
}
BENCHMARK(BM_TickWithNothingChanged)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fenrola

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
