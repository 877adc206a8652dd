// The history's costs: what recording costs the caller (the tick only queues the event for the
// writer's thread), how fast the store itself records, the size on disk of a workshop's years (by
// default 100,000 events of 1,000 distinct sets, 200 units), how long such a file takes to open
// (its integrity check included) and to answer the History window's queries. Prints the figures;
// run by hand:
//   bench_history [events, default 100000] [folder to keep the database in, default a temporary]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <random>
#include <vector>

#include "history/history_event.h"
#include "history/history_store.h"
#include "history/history_writer.h"
#include "model/image_layout.h"

namespace {

using namespace fenrola;
using Clock = std::chrono::steady_clock;

constexpr int kDistinctSets = 1000;
constexpr int kUnits = 200;
constexpr qint64 kStartMs = 1'700'000'000'000;  // Nov 2023
constexpr qint64 kStepMs = 15 * 60 * 1000;      // an event each quarter of an hour

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Set number `set` of unit number `unit`: each set differs from the others in its parameters.
ParameterImage Image(int unit, int set) {
    ParameterImage image;
    std::mt19937 rng(static_cast<std::uint32_t>(set));
    for (int i = kPageSize; i < kImageSize; ++i) image[i] = static_cast<std::uint8_t>(rng());
    const char letters[] = "ABCDEFGHJKLMNPRSTUVWXYZ";
    image[kIdentityName] = 'F';
    image[kIdentityName + 1] = static_cast<std::uint8_t>(letters[unit % 23]);
    image[kIdentityName + 2] = static_cast<std::uint8_t>(letters[(unit / 23) % 23]);
    image[kIdentityVersion] = static_cast<std::uint8_t>(1 + unit % 9);
    image[kIdentityDay] = static_cast<std::uint8_t>(1 + unit % 28);
    image[kIdentityMonth] = 32;
    image[kIdentityYear] = 3;
    image[kIdentityHour] = static_cast<std::uint8_t>(unit % 24);
    image[kIdentityMinute] = static_cast<std::uint8_t>(unit % 60);
    image[kBike] = static_cast<std::uint8_t>(set % 29);
    return image;
}

const HistoryAction kActions[] = {
    HistoryAction::Read, HistoryAction::Verify, HistoryAction::Program, HistoryAction::RestorePoint,
    HistoryAction::Open, HistoryAction::Save,   HistoryAction::Tuning,  HistoryAction::RideLog};

// Event `n` of a workshop's history, as the window would record it.
HistoryEvent WorkshopEvent(int n, std::mt19937& rng) {
    const HistoryAction action = kActions[rng() % std::size(kActions)];
    HistoryEvent event = HistoryEvent::Make(action);
    event.time_ms = kStartMs + n * kStepMs;
    const int unit = static_cast<int>(rng() % kUnits);
    event.TakeImage(Image(unit, static_cast<int>(rng() % kDistinctSets)));
    event.result = QStringLiteral("Verify OK");
    event.port = QStringLiteral("COM1");
    event.device = QStringLiteral("/dev/ttyUSB0");
    if (action == HistoryAction::Open || action == HistoryAction::Save)
        event.file = QStringLiteral("/home/dilna/sady/zakaznik %1.ign").arg(unit);
    if (action == HistoryAction::RideLog || action == HistoryAction::Tuning) {
        event.file = QStringLiteral("/home/dilna/.local/share/fenrola04/logs/jizda %1.csv").arg(n);
        event.span_start_ms = event.time_ms - 3'600'000;
        event.span_length_ms = 3'600'000;
    }
    if (n % 10 == 0)
        event.note = QStringLiteral("Customer %1, registration 1AB %2, %3 km, new exhaust")
                         .arg(unit)
                         .arg(1000 + unit)
                         .arg(n % 50000);
    return event;
}

void CallerCost(const QString& folder) {
    constexpr int kCalls = 10000;
    std::mt19937 rng(1);
    std::vector<double> record_ms;
    std::vector<double> whole_ms;
    record_ms.reserve(kCalls);
    whole_ms.reserve(kCalls);
    HistoryWriter writer(folder);
    writer.Flush();
    const auto drain_start = Clock::now();
    for (int n = 0; n < kCalls; ++n) {
        const auto t0 = Clock::now();
        HistoryEvent event = WorkshopEvent(n, rng);
        const auto t1 = Clock::now();
        writer.Record(std::move(event));
        const auto t2 = Clock::now();
        record_ms.push_back(Ms(t2 - t1));
        whole_ms.push_back(Ms(t2 - t0));
    }
    writer.Flush();
    const double drain_ms = Ms(Clock::now() - drain_start);
    // The same work without the writer's thread: a queue of jobs behind a mutex no one else
    // takes. Its outliers are the machine's, not the writer's.
    std::vector<double> alone_ms;
    {
        std::mutex mutex;
        std::deque<std::function<void()>> jobs;
        for (int n = 0; n < kCalls; ++n) {
            HistoryEvent event = WorkshopEvent(n, rng);
            const auto t1 = Clock::now();
            {
                std::lock_guard lock(mutex);
                jobs.push_back([event = std::move(event)] { (void)event; });
            }
            alone_ms.push_back(Ms(Clock::now() - t1));
        }
    }
    std::printf("HistoryWriter::Record, %d calls on the caller's thread (it only queues):\n",
                kCalls);
    std::printf("  Record:                      median %.4f ms, max %.3f ms\n", Median(record_ms),
                *std::max_element(record_ms.begin(), record_ms.end()));
    std::sort(record_ms.begin(), record_ms.end());
    const auto over =
        std::count_if(record_ms.begin(), record_ms.end(), [](double ms) { return ms >= 0.1; });
    std::printf(
        "  Record:                      99.9th percentile %.4f ms, %ld calls of 0.1 ms or "
        "more\n",
        record_ms[record_ms.size() * 999 / 1000], static_cast<long>(over));
    std::printf("  the same queueing, no writer: median %.4f ms, max %.3f ms\n", Median(alone_ms),
                *std::max_element(alone_ms.begin(), alone_ms.end()));
    std::printf("  Make + TakeImage + Record:   median %.4f ms, max %.3f ms\n", Median(whole_ms),
                *std::max_element(whole_ms.begin(), whole_ms.end()));
    std::printf("  all written by the writer's thread after %.0f ms (%d failures)\n", drain_ms,
                writer.Failures());
}

void StoreThroughput(const QString& folder) {
    constexpr int kEvents = 2000;
    std::mt19937 rng(2);
    HistoryStore store(folder);
    const auto start = Clock::now();
    int failed = 0;
    for (int n = 0; n < kEvents; ++n)
        if (!store.Record(WorkshopEvent(n, rng))) ++failed;
    const double ms = Ms(Clock::now() - start);
    std::printf(
        "HistoryStore::Record, %d events, one transaction each: %.0f events/s (%.3f ms "
        "each), %d failed\n",
        kEvents, kEvents * 1000.0 / ms, ms / kEvents, failed);
}

qint64 FilesSize(const QString& folder) {
    qint64 size = 0;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files)) size += info.size();
    return size;
}

void Workshop(const QString& folder, int events) {
    {
        HistoryStore store(folder);
        const int present = store.CountRows(QStringLiteral("events"));
        if (present < events) {
            std::mt19937 rng(3);
            for (int n = 0; n < present; ++n) WorkshopEvent(n, rng);
            const auto start = Clock::now();
            int failed = 0;
            for (int n = present; n < events; ++n)
                if (!store.Record(WorkshopEvent(n, rng))) ++failed;
            std::printf("recorded %d events in %.1f s, %d failed\n", events - present,
                        Ms(Clock::now() - start) / 1000, failed);
        }
    }
    // The last connection's close checkpoints the write-ahead log into the file and removes it.
    const qint64 closed_size = FilesSize(folder);
    const QString closed_files = QDir(folder).entryList(QDir::Files).join(' ');
    QElapsedTimer open_clock;
    open_clock.start();
    HistoryStore store(folder);
    const qint64 open_ms = open_clock.elapsed();
    if (!store.Available()) {
        std::printf("the store does not open: %s\n", qPrintable(store.Reason()));
        return;
    }
    std::printf("%d events of %d distinct sets, closed: %.2f MB on disk (%s)\n",
                store.CountRows(QStringLiteral("events")), store.CountRows(QStringLiteral("sets")),
                closed_size / 1e6, qPrintable(closed_files));
    std::printf("HistoryStore opened (integrity check, schema, WAL) in %lld ms\n",
                static_cast<long long>(open_ms));

    struct Case {
        const char* name;
        std::function<void(HistoryFilter&)> set;
    };
    const qint64 last_ms = kStartMs + (events - 1) * kStepMs;
    const Case cases[] = {
        {"newest 1000", [](HistoryFilter&) {}},
        {"unit \"FBC\"", [](HistoryFilter& f) { f.unit = QStringLiteral("FBC"); }},
        {"unit that matches none", [](HistoryFilter& f) { f.unit = QStringLiteral("QQQ"); }},
        {"motorcycle type 5", [](HistoryFilter& f) { f.bike_type = 5; }},
        {"action Program", [](HistoryFilter& f) { f.action = HistoryAction::Program; }},
        {"a month, a year ago",
         [last_ms](HistoryFilter& f) {
             f.since_ms = last_ms - 395LL * 86'400'000;
             f.until_ms = last_ms - 365LL * 86'400'000;
         }},
        {"note \"exhaust\"", [](HistoryFilter& f) { f.note = QStringLiteral("exhaust"); }},
        {"note that matches none", [](HistoryFilter& f) { f.note = QStringLiteral("snow"); }},
        {"unit, action and note",
         [](HistoryFilter& f) {
             f.unit = QStringLiteral("FB");
             f.action = HistoryAction::Read;
             f.note = QStringLiteral("km");
         }},
    };
    std::printf("HistoryStore::Query, newest first, limit 1000 (median of 5 runs):\n");
    for (const Case& c : cases) {
        HistoryFilter filter;
        c.set(filter);
        std::vector<double> times;
        std::size_t found = 0;
        for (int run = 0; run < 5; ++run) {
            const auto start = Clock::now();
            found = store.Query(filter).size();
            times.push_back(Ms(Clock::now() - start));
        }
        std::printf("  %-26s %7.1f ms  %5zu events\n", c.name, Median(times), found);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int events = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir scratch;
    const QString kept = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    CallerCost(scratch.filePath(QStringLiteral("writer")));
    StoreThroughput(scratch.filePath(QStringLiteral("store")));
    Workshop(kept.isEmpty() ? scratch.filePath(QStringLiteral("workshop")) : kept, events);
    return 0;
}
