// What long ride logs cost as they grow: logs of 1, 10 and 50 hours (three rows a second) are
// written here, then read, opened in the viewer, zoomed and panned, closed, analysed and replayed,
// each step timed and its memory taken from the kernel's count of resident pages; then a viewer
// follows a 10-hour log that grows by three rows a second, and, beside the simulated unit, the
// main window's live updates are counted while it does. Prints a table with each figure per row
// of log, to compare one build with another; run by hand on the offscreen platform:
//   bench_logs [--follow SECONDS] [--no-window] [HOURS ...]     (default: 1 10 50, 20 s)
// Each length is measured in child processes of its own (--part viewer|table --log FILE).
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPixmap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ride_log_gen.h"
#include "session/log_analysis.h"
#include "session/log_replay.h"
#include "session/ride_log_cache.h"
#include "viewer/log_viewer.h"
#include "viewer/ride_chart_view.h"
#ifdef FENROLA_SIM_EXE
#include "tool_on_sim.h"
#endif

namespace fenrola {
namespace {

using Clock = QElapsedTimer;

// ---- what the process holds and spends ----

double Mib(double bytes) {
    return bytes / (1024.0 * 1024.0);
}

// Resident bytes now.
long long Rss() {
    long long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%lld %lld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

// The peak of resident bytes since ResetPeak (VmHWM), 0 where the kernel does not say.
long long PeakRss() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atoll(line.c_str() + 6) * 1024;
    }
    return 0;
}
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A baseline without what earlier steps freed into the allocator's lists: otherwise a step that
// reuses them looks smaller than it is. Never called between a step and its measure.
long long TrimmedRss() {
    malloc_trim(0);
    return Rss();
}

// The machine's load over the last minute: the cores are shared, and the times with them.
double LoadAverage() {
    double load = 0;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = 0;
        std::fclose(f);
    }
    return load;
}

// How long this thread has waited for a core while it could run (the scheduler's own count, 0
// where the kernel keeps none): with the cores shared, a thread that has work all the time gets
// only part of a core, and its CPU time and this wait together show how much it wanted.
double ThreadWaitSeconds() {
    unsigned long long run = 0, wait = 0;
    if (std::FILE* f = std::fopen("/proc/thread-self/schedstat", "r")) {
        if (std::fscanf(f, "%llu %llu", &run, &wait) != 2) wait = 0;
        std::fclose(f);
    }
    return static_cast<double>(wait) * 1e-9;
}

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Runs the window thread's event loop for a while.
void RunFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until `done` or the time is up; false on time-out.
bool RunUntil(const std::function<bool()>& done, int limit_ms) {
    Clock clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limit_ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// A timer of the window's thread that notes when it fires: how often, and the longest wait
// between two firings (what the user feels as the window not answering).
class TickWatch {
  public:
    explicit TickWatch(int interval_ms) {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(interval_ms);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            if (count_ > 0) max_gap_ns_ = std::max(max_gap_ns_, now - last_ns_);
            last_ns_ = now;
            ++count_;
        });
    }
    void Start() {
        count_ = 0;
        max_gap_ns_ = 0;
        clock_.start();
        timer_.start();
    }
    void Stop() { timer_.stop(); }
    long long Count() const { return count_; }
    double MaxGapMs() const { return static_cast<double>(max_gap_ns_) * 1e-6; }
    double Seconds() const { return static_cast<double>(clock_.nsecsElapsed()) * 1e-9; }

  private:
    QTimer timer_;
    Clock clock_;
    long long count_ = 0;
    qint64 last_ns_ = 0, max_gap_ns_ = 0;
};

std::size_t RowsOf(const RideLogTable& table) {
    return table.RowCount();
}

double Ms(const Clock& clock) {
    return static_cast<double>(clock.nsecsElapsed()) * 1e-6;
}

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Wall time and the CPU time of all the process' threads: on shared cores the wall time grows
// with the machine's load, the CPU time much less.
class Stopwatch {
  public:
    Stopwatch() { Start(); }
    void Start() {
        wall_.start();
        cpu_ = ProcessCpuSeconds();
    }
    double Ms() const { return fenrola::Ms(wall_); }
    double CpuMs() const { return (ProcessCpuSeconds() - cpu_) * 1000.0; }

  private:
    Clock wall_;
    double cpu_ = 0;
};

// ---- the growth table ----

enum class Kind { Ms, Bytes, Ratio, Percent, Count };

struct Figure {
    std::string name;
    Kind kind;
    std::vector<std::optional<double>> values;  // per length
};

class GrowthTable {
  public:
    explicit GrowthTable(std::vector<double> hours) : hours_(std::move(hours)) {}

    // In a measuring child: each figure goes to the parent as a line instead.
    void SendToParent() { send_ = true; }
    // Takes a child's lines of figures for a length; passes its other lines on.
    void Receive(std::size_t length, const QByteArray& output) {
        for (const QByteArray& line : output.split('\n')) {
            const QList<QByteArray> f = line.split('\t');
            if (f.size() == 4 && f[0] == "FIG") {
                Set(length, f[1].toStdString(), static_cast<Kind>(f[2].toInt()), f[3].toDouble());
            } else if (!line.isEmpty()) {
                std::printf("%s\n", line.constData());
            }
        }
    }

    void Set(std::size_t length, const std::string& name, Kind kind, double value) {
        if (send_) {
            std::printf("FIG\t%s\t%d\t%.17g\n", name.c_str(), static_cast<int>(kind), value);
            return;
        }
        auto it = std::find_if(figures_.begin(), figures_.end(),
                               [&](const Figure& f) { return f.name == name; });
        if (it == figures_.end()) {
            figures_.push_back({name, kind, std::vector<std::optional<double>>(hours_.size())});
            it = figures_.end() - 1;
        }
        it->values[length] = value;
    }

    void Print() const {
        std::printf("\n%-40s", "figure (per row of log)");
        for (double h : hours_) {
            char head[64];
            std::snprintf(head, sizeof head, "%g h, %d rows", h, bench::RowsOfHours(h));
            std::printf(" | %-24s", head);
        }
        std::printf("\n");
        for (const Figure& f : figures_) {
            std::printf("%-40s", f.name.c_str());
            for (std::size_t i = 0; i < hours_.size(); ++i) {
                std::printf(" | %-24s", Cell(f, i).c_str());
            }
            std::printf("\n");
        }
    }

  private:
    std::string Cell(const Figure& f, std::size_t i) const {
        if (!f.values[i]) return "-";
        const double v = *f.values[i];
        const double rows = bench::RowsOfHours(hours_[i]);
        char text[64];
        switch (f.kind) {
            case Kind::Ms:
                std::snprintf(text, sizeof text, "%9.1f ms %7.3f us/r", v, v * 1000.0 / rows);
                break;
            case Kind::Bytes:
                std::snprintf(text, sizeof text, "%9.1f MiB %6.0f B/r", Mib(v), v / rows);
                break;
            case Kind::Ratio:
                std::snprintf(text, sizeof text, "%9.2f x", v);
                break;
            case Kind::Percent:
                std::snprintf(text, sizeof text, "%9.1f %%", v);
                break;
            case Kind::Count:
                std::snprintf(text, sizeof text, "%9.0f", v);
                break;
        }
        return text;
    }

    std::vector<double> hours_;
    std::vector<Figure> figures_;
    bool send_ = false;
};

// ---- one length ----

// Opens the log in a new viewer and paints it, then zooms, pans and closes it.
void MeasureViewer(GrowthTable& table, std::size_t length, const QString& path, double file) {
    const long long before = TrimmedRss();
    auto viewer = std::make_unique<LogViewer>(kEnglish);
    viewer->SetLambdaBand(400, 500);
    viewer->show();
    QApplication::processEvents();
    TickWatch ticks(10);
    ticks.Start();
    RunFor(50);
    ResetPeak();
    const Stopwatch watch;
    const double thread_cpu = ThreadCpuSeconds();
    // Opened as the window opens a log: read on a thread of its own, the window answering.
    bool opened = false;
    {
        QEventLoop loop;
        QObject::connect(viewer.get(), &LogViewer::Opened, &loop, [&](bool ok) {
            opened = ok;
            loop.quit();
        });
        viewer->StartOpen(path);
        loop.exec();
    }
    // The chart lays its items out in posted events; the grab paints the whole window.
    QApplication::processEvents();
    viewer->grab();
    const double open_ms = watch.Ms(), open_cpu = watch.CpuMs();
    const double open_thread_ms = (ThreadCpuSeconds() - thread_cpu) * 1000.0;
    const long long open_peak = PeakRss() - before;
    RunFor(50);
    ticks.Stop();
    if (!opened || RowsOf(viewer->Table()) == 0) {
        std::printf("  the viewer did not open the log: %s\n", qPrintable(viewer->Problem()));
        return;
    }
    const long long open_rss = Rss() - before;
    table.Set(length, "viewer: open to painted", Kind::Ms, open_ms);
    table.Set(length, "viewer: open to painted, CPU", Kind::Ms, open_cpu);
    table.Set(length, "viewer: open, window thread CPU", Kind::Ms, open_thread_ms);
    table.Set(length, "viewer: largest gap of a 10 ms tick", Kind::Ms, ticks.MaxGapMs());
    table.Set(length, "viewer: RSS growth, open", Kind::Bytes, static_cast<double>(open_rss));
    table.Set(length, "viewer: RSS growth / file size", Kind::Ratio, open_rss / file);
    table.Set(length, "viewer: RSS peak growth while opening", Kind::Bytes,
              static_cast<double>(open_peak));

    RideChartView* view = viewer->ChartView();
    const double first = viewer->TimeAxis()->min(), last = viewer->TimeAxis()->max();
    const double centre = (first + last) / 2;
    double cpu = 0;
    auto step = [&](const std::function<void()>& move) {
        const Stopwatch w;
        move();
        QApplication::processEvents();
        viewer->grab();
        cpu += w.CpuMs();
        return w.Ms();
    };
    double zoom_sum = 0, zoom_max = 0, pan_sum = 0, pan_max = 0;
    constexpr int kSteps = 3;
    for (int i = 0; i < kSteps; ++i) {
        for (double factor : {0.5, 2.0}) {
            const double ms = step([&] { view->ZoomTime(factor, centre); });
            zoom_sum += ms;
            zoom_max = std::max(zoom_max, ms);
        }
    }
    const double zoom_cpu = cpu;
    cpu = 0;
    view->ZoomTime(0.25, centre);
    QApplication::processEvents();
    for (int i = 0; i < kSteps; ++i) {
        for (double share : {0.25, -0.25}) {
            const double ms = step([&] { view->PanTime(share); });
            pan_sum += ms;
            pan_max = std::max(pan_max, ms);
        }
    }
    table.Set(length, "viewer: zoom step + repaint, mean", Kind::Ms, zoom_sum / (2 * kSteps));
    table.Set(length, "viewer: zoom step + repaint, max", Kind::Ms, zoom_max);
    table.Set(length, "viewer: zoom step + repaint, CPU mean", Kind::Ms, zoom_cpu / (2 * kSteps));
    table.Set(length, "viewer: pan step + repaint, mean", Kind::Ms, pan_sum / (2 * kSteps));
    table.Set(length, "viewer: pan step + repaint, max", Kind::Ms, pan_max);
    table.Set(length, "viewer: pan step + repaint, CPU mean", Kind::Ms, cpu / (2 * kSteps));

    viewer->close();
    viewer.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    const long long after = Rss();
    table.Set(length, "viewer: RSS kept after close", Kind::Bytes,
              static_cast<double>(after - before));
    table.Set(length, "viewer: RSS after close vs before", Kind::Percent,
              100.0 * static_cast<double>(after - before) / static_cast<double>(before));
}

// Reads the log alone; takes it again as the windows share it, analyses and replays that table,
// and lets it go.
void MeasureTable(GrowthTable& table, std::size_t length, const QString& path, double file) {
    long long before = TrimmedRss();
    ResetPeak();
    Stopwatch watch;
    std::optional<RideLogTable> read = ReadRideLog(path.toStdString());
    table.Set(length, "read: ReadRideLog", Kind::Ms, watch.Ms());
    table.Set(length, "read: ReadRideLog, CPU", Kind::Ms, watch.CpuMs());
    const long long read_rss = Rss() - before;
    table.Set(length, "read: RSS growth (table)", Kind::Bytes, static_cast<double>(read_rss));
    table.Set(length, "read: table / file size", Kind::Ratio, read_rss / file);
    table.Set(length, "read: RSS peak growth while reading", Kind::Bytes,
              static_cast<double>(PeakRss() - before));
    table.Set(length, "read: table's own count (MemoryBytes)", Kind::Bytes,
              static_cast<double>(read->MemoryBytes()));
    read.reset();

    before = TrimmedRss();
    watch.Start();
    std::shared_ptr<const RideLogTable> log = SharedRideLog(path.toStdString());
    table.Set(length, "shared: first SharedRideLog", Kind::Ms, watch.Ms());
    watch.Start();
    std::shared_ptr<const RideLogTable> second = SharedRideLog(path.toStdString());
    table.Set(length, "shared: a second holder of the same file", Kind::Ms, watch.Ms());
    if (second != log) std::printf("  the second holder got a table of its own\n");
    second.reset();

    const ParameterImage image = bench::RideImage();
    const long long before_analysis = TrimmedRss();
    ResetPeak();
    watch.Start();
    const LogAnalysis analysis = AnalyseRideLog(*log, image, FuelMap::Tp14);
    table.Set(length, "analysis: AnalyseRideLog Tp14", Kind::Ms, watch.Ms());
    table.Set(length, "analysis: AnalyseRideLog Tp14, CPU", Kind::Ms, watch.CpuMs());
    table.Set(length, "analysis: RSS peak growth over table", Kind::Bytes,
              static_cast<double>(PeakRss() - before_analysis));
    table.Set(length, "analysis: (table + peak) / file size", Kind::Ratio,
              static_cast<double>(read_rss + PeakRss() - before_analysis) / file);
    table.Set(length, "analysis: rows used", Kind::Count, analysis.summary.rowsUsed);

    const long long before_replay = TrimmedRss();
    watch.Start();
    std::optional<LogReplay> replay(std::in_place, log);
    const bool first = replay->Next().has_value();
    table.Set(length, "replay: construct + first frame", Kind::Ms, watch.Ms());
    table.Set(length, "replay: construct + first frame, CPU", Kind::Ms, watch.CpuMs());
    table.Set(length, "replay: RSS growth over table", Kind::Bytes,
              static_cast<double>(Rss() - before_replay));
    if (!first) std::printf("  the replay has no frame\n");

    // The last holders let go: the table is freed and its pages given back.
    replay.reset();
    log.reset();
    table.Set(length, "shared: RSS kept after the last holder", Kind::Bytes,
              static_cast<double>(Rss() - before));
}

// ---- following ----

// Appends the ride's next rows to a log from a thread of its own, three a second on a fixed
// schedule, as the recording's writing thread does: the window's thread is never its writer, and
// the log grows at its pace however busy that thread is.
class LogGrower {
  public:
    LogGrower(const QString& path, int next_row) : path_(path.toStdString()) {
        const ParameterImage image = bench::RideImage();
        constexpr int kLines = 200;  // rendered beforehand, the thread only appends
        for (int i = 0; i < kLines; ++i) {
            lines_.push_back(bench::RideRowsText(next_row + i, next_row + i + 1, image));
        }
    }
    ~LogGrower() { Stop(); }
    void Start() {
        thread_ = std::thread([this] {
            auto due = std::chrono::steady_clock::now();
            while (!stop_.load()) {
                due += std::chrono::milliseconds(bench::kRowMs);
                std::this_thread::sleep_until(due);
                std::ofstream(path_, std::ios::binary | std::ios::app)
                    << lines_[static_cast<std::size_t>(written_.load()) % lines_.size()];
                ++written_;
            }
        });
    }
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    int Written() const { return written_.load(); }

  private:
    std::string path_;
    std::vector<std::string> lines_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> written_{0};
};

struct ThreadShare {
    double seconds = 0;
    double cpuPercent = 0;   // of the window's thread
    double waitPercent = 0;  // the thread waiting for a core while it had work
    double tickRate = 0;     // firings of a 55 ms timer per second
    double maxGapMs = 0;
    int rowsWritten = 0;
};

// Runs the event loop for `seconds` while the log grows, with a 55 ms timer beside it.
ThreadShare RunGrowing(const QString& path, int rows, int seconds) {
    LogGrower grower(path, rows);
    TickWatch ticks(55);
    const double cpu0 = ThreadCpuSeconds(), wait0 = ThreadWaitSeconds();
    ticks.Start();
    grower.Start();
    RunFor(seconds * 1000);
    grower.Stop();
    ticks.Stop();
    const double cpu = ThreadCpuSeconds() - cpu0;
    ThreadShare share;
    share.seconds = ticks.Seconds();
    share.cpuPercent = 100.0 * cpu / ticks.Seconds();
    share.waitPercent = 100.0 * (ThreadWaitSeconds() - wait0) / ticks.Seconds();
    share.tickRate = static_cast<double>(ticks.Count()) / ticks.Seconds();
    share.maxGapMs = ticks.MaxGapMs();
    share.rowsWritten = grower.Written();
    return share;
}

void PrintShare(const char* what, const ThreadShare& s) {
    std::printf(
        "  %-28s over %5.1f s: thread CPU %5.1f %% (+ %5.1f %% waiting for a core), 55 ms"
        " timer %5.2f/s (ideal %.2f), largest gap %7.1f ms, rows appended %d\n",
        what, s.seconds, s.cpuPercent, s.waitPercent, s.tickRate, 1000.0 / 55, s.maxGapMs,
        s.rowsWritten);
}

// A viewer following a log of `hours` that grows by three rows a second; before it, the same
// growth without a viewer, the thread's floor.
void MeasureFollow(const QTemporaryDir& dir, double hours, int seconds) {
    const QString path = dir.filePath(QStringLiteral("follow.csv"));
    const int rows = bench::RowsOfHours(hours);
    bench::WriteRideLog(path.toStdString(), rows);
    std::printf(
        "\nFollowing a %g h log (%d rows) growing by 3 rows/s, %d s each, on the window's"
        " thread (load %.2f):\n",
        hours, rows, seconds, LoadAverage());
    const ThreadShare floor = RunGrowing(path, rows, std::max(5, seconds / 2));
    PrintShare("no viewer (the floor):", floor);

    bench::WriteRideLog(path.toStdString(), rows);
    auto viewer = std::make_unique<LogViewer>(kEnglish);
    viewer->SetLambdaBand(400, 500);
    viewer->show();
    Clock clock;
    clock.start();
    viewer->Follow(path);
    const bool loaded =
        RunUntil([&] { return RowsOf(viewer->Table()) >= static_cast<std::size_t>(rows); }, 120000);
    std::printf("  viewer's first load of the followed log: %.1f ms%s\n", Ms(clock),
                loaded ? "" : " (not all rows in after 120 s)");
    RunFor(1000);
    const ThreadShare s = RunGrowing(path, rows, seconds);
    PrintShare("viewer following:", s);
    std::printf(
        "  the viewer's share of the window thread: %.1f %% CPU (following minus the floor),"
        " %.1f %% with its wait for a core\n",
        s.cpuPercent - floor.cpuPercent,
        s.cpuPercent + s.waitPercent - floor.cpuPercent - floor.waitPercent);
    RunFor(1000);
    std::printf("  rows in the viewer's table at the end: %zu of %d written\n",
                RowsOf(viewer->Table()), rows + s.rowsWritten);
}

#ifdef FENROLA_SIM_EXE
// Rows of the window's own recording: one per monitor frame it decoded and showed.
long long RecordedRows(const TFormHlav& form) {
    form.RideLog().Drain();
    std::ifstream in(form.RideLog().FilePath().toStdString(), std::ios::binary);
    return std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n');
}

struct LiveRate {
    double seconds = 0;
    double framesPerSecond = 0;
    double cpuPercent = 0;
    double waitPercent = 0;
};

LiveRate CountLive(const TFormHlav& form, int seconds) {
    const long long rows0 = RecordedRows(form);
    const double cpu0 = ThreadCpuSeconds(), wait0 = ThreadWaitSeconds();
    Clock clock;
    clock.start();
    RunFor(seconds * 1000);
    const double elapsed = static_cast<double>(clock.nsecsElapsed()) * 1e-9;
    LiveRate rate;
    rate.seconds = elapsed;
    rate.cpuPercent = 100.0 * (ThreadCpuSeconds() - cpu0) / elapsed;
    rate.waitPercent = 100.0 * (ThreadWaitSeconds() - wait0) / elapsed;
    rate.framesPerSecond = static_cast<double>(RecordedRows(form) - rows0) / elapsed;
    return rate;
}

// The main window on the simulated unit, paced as a real line: its monitor frames a second, alone
// and while a viewer on the same thread follows a growing log.
void MeasureLiveBeside(const QTemporaryDir& dir, double hours, int seconds) {
    ToolOnSim tool({"--pace", "--engine-demo"});
    if (!tool.Started()) {
        std::printf("\nMain window: the simulated unit did not start\n");
        return;
    }
    TFormHlav& form = tool.Form();
    form.show();
    if (!RunUntil([&] { return form.RideLog().IsRecording() && RecordedRows(form) > 3; }, 10000)) {
        std::printf("\nMain window: no monitor frame recorded within 10 s\n");
        return;
    }
    RunFor(1000);
    std::printf(
        "\nMain window on the simulated unit (paced line), live frames counted as rows of"
        " its own recording (load %.2f):\n",
        LoadAverage());
    const LiveRate alone = CountLive(form, std::max(5, seconds / 2));
    std::printf("  %-40s over %5.1f s: %5.2f frames/s, thread CPU %5.1f %% (+ %5.1f %% waiting)\n",
                "window alone", alone.seconds, alone.framesPerSecond, alone.cpuPercent,
                alone.waitPercent);

    const QString path = dir.filePath(QStringLiteral("follow_live.csv"));
    const int rows = bench::RowsOfHours(hours);
    bench::WriteRideLog(path.toStdString(), rows);
    auto viewer = std::make_unique<LogViewer>(kEnglish);
    viewer->show();
    viewer->Follow(path);
    RunUntil([&] { return RowsOf(viewer->Table()) >= static_cast<std::size_t>(rows); }, 120000);
    RunFor(1000);
    LogGrower grower(path, rows);
    grower.Start();
    const LiveRate beside = CountLive(form, seconds);
    grower.Stop();
    RunFor(1000);
    char what[96];
    std::snprintf(what, sizeof what, "window + viewer following %g h log", hours);
    std::printf(
        "  %-40s over %5.1f s: %5.2f frames/s, thread CPU %5.1f %% (+ %5.1f %% waiting),"
        " rows appended %d\n",
        what, beside.seconds, beside.framesPerSecond, beside.cpuPercent, beside.waitPercent,
        grower.Written());
    viewer.reset();
}
#endif

// What happens once in a process (fonts, the chart's first layout, the plugins) done before any
// baseline, on a short log.
void WarmUp(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("warm.csv"));
    bench::WriteRideLog(path.toStdString(), 300);
    {
        LogViewer viewer(kEnglish);
        viewer.SetLambdaBand(400, 500);
        viewer.show();
        viewer.Open(path);
        QApplication::processEvents();
        viewer.grab();
        viewer.ChartView()->ZoomTime(0.5, 10);
        viewer.grab();
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto log = std::make_shared<const RideLogTable>(ReadRideLog(path.toStdString()));
    AnalyseRideLog(*log, bench::RideImage(), FuelMap::Tp14);
    LogReplay replay(log);
    replay.Next();
}

// Measures one part for one length in this process, started by the parent on a log it wrote.
int MeasureChild(const std::string& part, const QString& path, double file) {
    QTemporaryDir dir;
    WarmUp(dir);
    GrowthTable table({0});
    table.SendToParent();
    if (part == "viewer") MeasureViewer(table, 0, path, file);
    if (part == "table") MeasureTable(table, 0, path, file);
    std::fflush(stdout);
    return 0;
}

// Each part of each length in a process of its own, so that no baseline holds what an earlier
// one left behind and the allocator cannot hand one step the pages another freed.
bool RunChild(const char* self, const char* part, const QString& path, double file,
              GrowthTable& table, std::size_t length) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QString::fromLocal8Bit(self),
                {QStringLiteral("--part"), QString::fromLatin1(part), QStringLiteral("--log"), path,
                 QStringLiteral("--file"), QString::number(file, 'f', 0)});
    if (!child.waitForStarted(10000) || !child.waitForFinished(-1)) return false;
    table.Receive(length, child.readAllStandardOutput());
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::printf("  the %s part of %zu ended with %d\n", part, length, child.exitCode());
        return false;
    }
    return true;
}

}  // namespace
}  // namespace fenrola

int main(int argc, char** argv) {
    fenrola::KeepLargeBlocksReturnable();  // as the tool does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    using namespace fenrola;
    std::vector<double> hours;
    int follow_seconds = 20;
    bool window = true;
    std::string part;
    QString log;
    double file_bytes = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--part") == 0 && i + 1 < argc) {
            part = argv[++i];
        } else if (std::strcmp(argv[i], "--log") == 0 && i + 1 < argc) {
            log = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strcmp(argv[i], "--file") == 0 && i + 1 < argc) {
            file_bytes = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--follow") == 0 && i + 1 < argc) {
            follow_seconds = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--no-window") == 0) {
            window = false;
        } else {
            hours.push_back(std::atof(argv[i]));
        }
    }
    if (!part.empty()) return MeasureChild(part, log, file_bytes);
    if (hours.empty()) hours = {1, 10, 50};

    QTemporaryDir dir;
    GrowthTable table(hours);
    for (std::size_t i = 0; i < hours.size(); ++i) {
        const QString path = dir.filePath(QStringLiteral("ride.csv"));
        const int rows = bench::RowsOfHours(hours[i]);
        Clock clock;
        clock.start();
        const double file = static_cast<double>(bench::WriteRideLog(path.toStdString(), rows));
        std::printf("%g h: %d rows, %.1f MiB written in %.1f s; RSS %.1f MiB; load %.2f\n",
                    hours[i], rows, Mib(file), Ms(clock) / 1000,
                    Mib(static_cast<double>(TrimmedRss())), LoadAverage());
        std::fflush(stdout);
        table.Set(i, "file size", Kind::Bytes, file);
        RunChild(argv[0], "viewer", path, file, table, i);
        RunChild(argv[0], "table", path, file, table, i);
        QFile::remove(path);
    }
    table.Print();
    std::printf("load %.2f on %ld cores\n", LoadAverage(), sysconf(_SC_NPROCESSORS_ONLN));
    std::fflush(stdout);
    if (follow_seconds > 0) {
        MeasureFollow(dir, 10, follow_seconds);
#ifdef FENROLA_SIM_EXE
        if (window) MeasureLiveBeside(dir, 10, follow_seconds);
#else
        (void)window;
#endif
    }
    return 0;
}
