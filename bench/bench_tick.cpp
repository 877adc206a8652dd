// What a tick costs when it decodes a monitor frame, how long the window takes from start to its
// first tick, what an edit and an undo of a whole set cost, on the offscreen platform.
#include <benchmark/benchmark.h>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "app/form_hlav.h"
#include "editor/dialogs.h"
#include "editor/editor.h"
#include "link/memory_port_opener.h"
#include "model/block_edit.h"
#include "model/parameter_file.h"
#include "model/parameters.h"
#include "monitor/monitor_frame.h"
#include "session/ride_log.h"
#include "session/ride_log_writer.h"

namespace fenrola {
namespace {

FormOptions BenchOptions(MemoryPortOpener& opener, Dialogs& dialogs, const QTemporaryDir& config) {
    FormOptions options;
    options.opener = &opener;
    options.dialogs = &dialogs;
    options.config_dir = config.path();
    options.data_dir = config.filePath(QStringLiteral("logs"));
    options.start_timer = false;
    options.environment = [](const char*) -> const char* { return nullptr; };
    return options;
}

Frame BusyMonitorFrame(std::uint16_t rpm = 6500, std::uint8_t tp = 37) {
    MonitorValues v;
    v.rpm = rpm;
    v.tpRaw = 2100;
    v.tpPercent = tp;
    v.iapPercent = 55;
    v.lambdaRaw = 700;
    v.coolantCode = 185;
    v.airCode = 130;
    v.tpLoad = 1;
    v.version = 38;
    return EncodeMonitorFrame(v);
}

// First argument 1: each frame also becomes a row of the ride log, handed to the writing thread;
// 0: recording off. Second: the untimed pause between ticks in microseconds. The tool's is 55 ms,
// after which the tick finds its caches cold whether or not the writing thread ran; a short pause
// keeps them warm for the tick alone, so recording looks dearer there than it is. Third: 1 for
// two operating points in turn, so that texts change and the marking moves every tick; 0 for the
// engine holding one point, as it mostly does, the marking staying where it is.
void BM_TickDecodingMonitorFrame(benchmark::State& state) {
    MemoryPortOpener opener;
    RecordingDialogs dialogs;
    QTemporaryDir config;
    TFormHlav form(BenchOptions(opener, dialogs, config));
    MemoryPort* port = opener.last;
    form.show();
    form.findChild<QAction*>(QStringLiteral("MenuRecord"))->setChecked(state.range(0) != 0);
    const bool moving = state.range(2) != 0;
    const Frame frames[] = {BusyMonitorFrame(6500, 37), BusyMonitorFrame(3100, 12)};
    std::size_t i = 0;
    for (auto _ : state) {
        port->Feed(frames[moving ? i++ % 2 : 0]);
        form.Tick();
        // Between ticks the tool waits 55 ms, and the writing thread writes the row meanwhile:
        // both untimed, and alike in both arms, so that neither runs on warmer caches.
        state.PauseTiming();
        port->ClearWritten();
        form.RideLog().Drain();
        std::this_thread::sleep_for(std::chrono::microseconds(state.range(1)));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TickDecodingMonitorFrame)
    ->ArgsProduct({{0, 1}, {300}, {1, 0}})
    ->Iterations(3000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickDecodingMonitorFrame)
    ->ArgsProduct({{0, 1}, {55000}, {1, 0}})
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);

void BM_StartToFirstTick(benchmark::State& state) {
    RecordingDialogs dialogs;
    QTemporaryDir config;
    for (auto _ : state) {
        MemoryPortOpener opener;
        TFormHlav form(BenchOptions(opener, dialogs, config));
        form.show();
        form.Tick();
        benchmark::DoNotOptimize(form.SessionPart().NoFrameTicks());
        state.PauseTiming();
        form.hide();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToFirstTick)->Unit(benchmark::kMillisecond);

// The whole editor into the image and back, as every edit does.
void BM_ShowImageAndGatherControls(benchmark::State& state) {
    MemoryPortOpener opener;
    RecordingDialogs dialogs;
    QTemporaryDir config;
    TFormHlav form(BenchOptions(opener, dialogs, config));
    form.show();
    Editor& editor = form.EditorPart();
    std::uint8_t cell = 0;
    for (auto _ : state) {
        // A changed cell each round, so that showing really writes a text.
        form.Image()[ImageIndex(3, 55)] = static_cast<std::uint8_t>(++cell % 250);
        editor.ShowImage();
        editor.GatherControls();
    }
}
BENCHMARK(BM_ShowImageAndGatherControls)->Unit(benchmark::kMicrosecond);

// One complete edit: gather, validate, show, programming check.
void BM_EditRound(benchmark::State& state) {
    MemoryPortOpener opener;
    RecordingDialogs dialogs;
    QTemporaryDir config;
    TFormHlav form(BenchOptions(opener, dialogs, config));
    form.show();
    Editor& editor = form.EditorPart();
    for (auto _ : state) {
        editor.GatherControls();
        editor.AfterEdit();
    }
}
BENCHMARK(BM_EditRound)->Unit(benchmark::kMicrosecond);

// What a row of the ride log costs: its formatting, which the writing thread does.
void BM_RideLogRow(benchmark::State& state) {
    const LiveReading reading = ComputeLiveReading(ParseMonitorFrame(BusyMonitorFrame()), {});
    const RideLogSample sample{.timeMs = 1234,
                               .wallTime = QDateTime::currentDateTime(),
                               .reading = reading,
                               .cell = {FuelMap::Tp14, 4, 5},
                               .tuning = false,
                               .frameHex = FrameHex(BusyMonitorFrame()),
                               .wideband = {}};
    for (auto _ : state) benchmark::DoNotOptimize(RideLogRow(sample));
}
BENCHMARK(BM_RideLogRow)->Unit(benchmark::kMicrosecond);

// A recording into a scratch folder, and the row of a busy frame to hand over.
struct RecordingToDisk {
    RecordingToDisk() {
        writer.Start();
        writer.Drain();
    }
    void Record() { writer.Record(reading, {FuelMap::Tp14, 4, 5}, false, frame); }

    QTemporaryDir folder;
    RideLogWriter writer{{.directory = folder.path(), .clock = {}, .opener = {}}};
    const LiveReading reading = ComputeLiveReading(ParseMonitorFrame(BusyMonitorFrame()), {});
    const std::string frame = FrameHex(BusyMonitorFrame());
};

// What a row costs the tick: the hand-over to the writing thread. Every 100 rows the benchmark
// waits, untimed, for the thread to catch up, as the 330 ms between rows let it.
void BM_RideLogRecord(benchmark::State& state) {
    RecordingToDisk recording;
    int rows = 0;
    for (auto _ : state) {
        recording.Record();
        if (++rows % 100 != 0) continue;
        state.PauseTiming();
        recording.writer.Drain();
        state.ResumeTiming();
    }
}
// Fixed rounds: the untimed catching up, with a sync per row, would otherwise run for minutes.
BENCHMARK(BM_RideLogRecord)->Iterations(20000)->Unit(benchmark::kMicrosecond);

// A row from the hand-over until it is in the file: formatted, written, flushed and synced on
// the writing thread, and the wait for it.
void BM_RideLogRowToDisk(benchmark::State& state) {
    RecordingToDisk recording;
    for (auto _ : state) {
        recording.Record();
        recording.writer.Drain();
    }
}
BENCHMARK(BM_RideLogRowToDisk)->Unit(benchmark::kMicrosecond);

// A replay at 4x: one tick of the window while a log plays, frames falling due about every
// second tick. Keeping up means a tick well inside its 55 ms.
void BM_ReplayTickAt4x(benchmark::State& state) {
    MemoryPortOpener opener;
    RecordingDialogs dialogs;
    QTemporaryDir config;
    TFormHlav form(BenchOptions(opener, dialogs, config));
    form.show();
    std::string text = RideLogHeader();
    const Frame frames[] = {BusyMonitorFrame(6500, 37), BusyMonitorFrame(3100, 12)};
    const int rows = 11000;  // an hour at three rows a second
    for (int i = 0; i < rows; ++i) {
        text += std::to_string(i * 330) +
                ",2026-12-13T05:40:12.250+01:00,0,,,0,,,,0.0,0,0,0,0,0.0,0.0,0.0,0.0,0,none,,,0," +
                FrameHex(frames[i % 2]) + ",,\n";
    }
    const QString path = config.filePath(QStringLiteral("ride.csv"));
    {
        std::ofstream out(path.toStdString(), std::ios::binary);
        out << text;
    }
    form.findChild<QAction*>(QStringLiteral("MenuReplaySpeed4"))->trigger();
    if (!form.StartReplay(path)) state.SkipWithError("the log did not replay");
    for (auto _ : state) {
        if (!form.Replay()) {
            state.PauseTiming();
            form.StartReplay(path);
            state.ResumeTiming();
        }
        form.Tick();
    }
}
BENCHMARK(BM_ReplayTickAt4x)->Unit(benchmark::kMicrosecond);

// An undo or a redo including the editor's refresh: argument 0 for a whole-set step (an Open that
// changed every map cell and the type), 1 for one typed map cell. Each iteration is one undo or
// one redo, in turn.
void BM_UndoRedo(benchmark::State& state) {
    MemoryPortOpener opener;
    RecordingDialogs dialogs;
    QTemporaryDir config;
    TFormHlav form(BenchOptions(opener, dialogs, config));
    form.show();
    if (state.range(0) == 0) {
        ParameterImage other = form.Image();
        for (int i = ImageIndex(1, 0); i < kImageSize; ++i)
            other[i] = static_cast<std::uint8_t>(std::min<int>(other[i] + 1, 200));
        dialogs.file_answer = config.filePath(QStringLiteral("other.ign"));
        {
            std::ofstream out(dialogs.file_answer.toStdString(), std::ios::binary);
            WriteParameterFile(out, other, false);
        }
        form.findChild<QAction*>(QStringLiteral("MenuOpen"))->trigger();
    } else {
        const ParameterDef& cells = *ParameterOfGrid(Grid::Tp14Cells);
        auto* edit = form.findChild<QLineEdit*>(QString::fromStdString(EditName(cells, 45)));
        if (!edit) state.SkipWithError("no such cell");
        edit->setText(QString::number(edit->text().toInt() + 3));
        form.EditorPart().Settle();
    }
    if (!form.EditorPart().History().CanUndo()) state.SkipWithError("the change was no step");
    QAction* undo_item = form.findChild<QAction*>(QStringLiteral("MenuUndo"));
    QAction* redo_item = form.findChild<QAction*>(QStringLiteral("MenuRedo"));
    bool undo = true;
    for (auto _ : state) {
        (undo ? undo_item : redo_item)->trigger();
        undo = !undo;
    }
}
BENCHMARK(BM_UndoRedo)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// An operation on the whole of TP map 14 as the selection's menu runs it, including the editor's
// refresh and the undo step: the argument is the operation; adding alternates +1 and -1 so that
// every iteration changes all hundred cells.
void BM_BlockOperation(benchmark::State& state) {
    MemoryPortOpener opener;
    RecordingDialogs dialogs;
    QTemporaryDir config;
    TFormHlav form(BenchOptions(opener, dialogs, config));
    form.show();
    const auto op = static_cast<BlockOp>(state.range(0));
    const CellBlock whole = WholeGrid(Grid::Tp14Cells);
    double value = op == BlockOp::kScale ? 101 : 1;
    for (auto _ : state) {
        form.EditorPart().ApplyToBlock(Grid::Tp14Cells, whole, op, value);
        value = op == BlockOp::kScale ? (value > 100 ? 99 : 101) : -value;
    }
}
BENCHMARK(BM_BlockOperation)
    ->Arg(static_cast<int>(BlockOp::kAdd))
    ->Arg(static_cast<int>(BlockOp::kScale))
    ->Arg(static_cast<int>(BlockOp::kInterpolateBoth))
    ->Arg(static_cast<int>(BlockOp::kSmooth))
    ->Unit(benchmark::kMicrosecond);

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
