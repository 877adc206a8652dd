// How long an event takes to reach the history's server: from HistoryWriter::Record on the
// caller's thread until another connection sees its row, one event at a time, over the test
// server's Unix socket and over TCP on 127.0.0.1, with fsync off (as the tests run it) and on (as
// a production server writes). Also how long Record holds the caller. Prints median, 95th
// percentile and the worst; run by hand:
//   bench_history_server [events per configuration, default 500]
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "history/history_place.h"
#include "history/history_writer.h"
#include "pg_server.h"

namespace {

using namespace fenrola;
using Clock = std::chrono::steady_clock;

// Summary of one list of times in milliseconds; all three stay zero when the list is empty.
struct Figures {
    double median_ms = 0;
    double p95_ms = 0;
    double worst_ms = 0;
};

// Sorts its own copy. The median is the element at size/2, which is the upper middle for an even
// count. The 95th percentile sits at index size*95/100, capped at the last index. For 500 times
// these are indices 250, 475 and 499; for 10 times the percentile lands on index 9, the worst.
Figures Of(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    if (ms.empty()) return {};
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)], ms.back()};
}

// Fills the bytes from kPageSize up to kImageSize with i + (n % 97), truncated to a byte; bytes
// below kPageSize keep their default. For n = 100, byte i gets (i + 3) mod 256. Neighbouring
// events get different sets, and the sets repeat every 97 events.
ParameterImage SetOf(int n) {
    ParameterImage set;
    for (int i = kPageSize; i < kImageSize; ++i) set[i] = static_cast<std::uint8_t>(i + n % 97);
    return set;
}

// One configuration: `count` events one after another, each waited for.
bool Measure(test::PgServer& server, const char* name, bool tcp, bool durable, int count) {
    // The restart picks the socket or TCP and fsync off or on. A failure prints the server's last
    // error and skips this configuration only.
    if (!server.Restart(tcp, durable)) {
        std::printf("%-28s the server does not restart: %s\n", name,
                    qPrintable(server.LastError()));
        return false;
    }
    // The new database is named by its socket address. The TCP case reaches the same database
    // through TcpAddress, while the observer below always connects by the socket address's
    // database.
    const HistoryServer socket_address = server.NewDatabase();
    HistoryPlace place;
    place.server = tcp ? server.TcpAddress(socket_address.database) : socket_address;
    QTemporaryDir local;
    place.folder = local.path();
    std::vector<double> arrive_ms;
    std::vector<double> record_ms;
    int lost = 0;
    {
        HistoryWriter writer(place);
        // The schema event and its Flush come before the timed loop, so making the schema is in
        // none of the timed events.
        writer.Record(HistoryEvent::Make(HistoryAction::Read));  // the schema made first
        writer.Flush();
        if (!writer.Available()) {
            std::printf("%-28s the writer cannot open: %s\n", name, qPrintable(writer.Reason()));
            return false;
        }
        const QString connection = QStringLiteral("bench_observer");
        {
            QSqlDatabase observer = server.Connect(connection, socket_address.database);
            QSqlQuery seen(observer);
            seen.prepare(QStringLiteral("SELECT 1 FROM events WHERE id = ?"));
            // Each event is polled for with no pause between queries until its row is seen or 10 s
            // pass. An event never seen counts as lost and still adds its 10 s time.
            for (int n = 0; n < count; ++n) {
                HistoryEvent event = HistoryEvent::Make(HistoryAction::Program);
                event.TakeImage(SetOf(n));
                event.note = QStringLiteral("bench");
                const QString id = event.id;
                // record_ms spans start to returned: how long Record holds the caller. arrive_ms
                // spans start to visible, so it includes Record's own time.
                const Clock::time_point start = Clock::now();
                writer.Record(std::move(event));
                const Clock::time_point returned = Clock::now();
                bool found = false;
                while (!found && Clock::now() - start < std::chrono::seconds(10)) {
                    seen.bindValue(0, id);
                    found = seen.exec() && seen.next();
                }
                const Clock::time_point visible = Clock::now();
                if (!found) ++lost;
                record_ms.push_back(
                    std::chrono::duration<double, std::milli>(returned - start).count());
                arrive_ms.push_back(
                    std::chrono::duration<double, std::milli>(visible - start).count());
            }
        }
        // Removed only after the scope that held observer and seen has ended, so no QSqlDatabase
        // still uses the connection.
        QSqlDatabase::removeDatabase(connection);
        writer.Flush();
        if (writer.Pending() != 0 || writer.Failures() != 0)
            std::printf("%-28s %d failures, %d events pending\n", name, writer.Failures(),
                        writer.Pending());
    }
    const Figures arrive = Of(arrive_ms);
    const Figures record = Of(record_ms);
    std::printf(
        "%-28s arrives: median %6.2f ms, p95 %6.2f ms, worst %7.2f ms; Record returns: "
        "median %.3f ms, p95 %.3f ms%s\n",
        name, arrive.median_ms, arrive.p95_ms, arrive.worst_ms, record.median_ms, record.p95_ms,
        lost ? " (SOME NEVER SEEN)" : "");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A non-numeric argument gives 0 events, and the figures print as zeros.
    const int count = argc > 1 ? std::atoi(argv[1]) : 500;
    bool missing = false;
    QString why;
    // missing means the server is not installed: the bench prints kMissing and exits 0. Any other
    // failure exits 1.
    test::PgServer* server = test::PgServer::Get(missing, why);
    if (server == nullptr) {
        std::printf("%s\n", missing ? test::PgServer::kMissing : qPrintable(why));
        return missing ? 0 : 1;
    }
    std::printf("an event from Record to visible on the server, %d events each (target < 50 ms)\n",
                count);
    // The result of each Measure is ignored, so a configuration whose restart fails is printed and
    // the next one still runs.
    Measure(*server, "Unix socket, fsync off", false, false, count);
    Measure(*server, "TCP 127.0.0.1, fsync off", true, false, count);
    Measure(*server, "Unix socket, fsync on", false, true, count);
    Measure(*server, "TCP 127.0.0.1, fsync on", true, true, count);
    test::PgServer::Finish();
    return 0;
}
