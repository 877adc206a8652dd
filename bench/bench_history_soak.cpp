// History soak: program cycles of the window against the in-process simulated unit on a bad line
// (a fifth of the answers lost, a tenth damaged, a quarter of the cycles with late answers), on a
// clock the soak advances, while a second process (history_child, one run after another) records
// events into the same history. At the end: the file's integrity check, every event the second
// process said it kept present, and the window's events by action. Then that process is killed
// with SIGKILL at random moments, each time the file checked whole with every kept event. Prints
// the counts; run by hand:
//   bench_history_soak [program cycles, default 1000] [kills, default 100]
// With --server the history is on the tests' own PostgreSQL server instead, on a clean line: each
// cycle opens the port anew, so that Program keeps a restore point and the program, and the server
// is stopped for a stretch of cycles again and again. At the end: every event on the server once,
// in the order it happened, with its set, the local queue empty; and how long the cycles took with
// the server up and down, and the sending of what waited:
//   bench_history_soak --server [program cycles, default 400] [outages, default 5]
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/form_hlav.h"
#include "app/workshop_history.h"
#include "editor/dialogs.h"
#include "editor/editor.h"
#include "history/history_place.h"
#include "history/history_store.h"
#include "link/memory_port_opener.h"
#include "link/qt_text.h"
#include "pg_server.h"
#include "sim/simulated_port.h"
#include "soak_images.h"

namespace {

using namespace fenrola;

constexpr int kWaitMs = 30000;

// The file as SQLite sees it through a connection of its own: integrity, ids, and the events by
// action of those not written by the second process (whose ids are PREFIX-n).
struct FileState {
    QString integrity;
    QSet<QString> ids;
    std::map<std::string, int> own_actions;
};

const QRegularExpression kChildId(QStringLiteral("^[a-z]+[0-9]+-[0-9]+$"));

FileState ReadFile(const QString& folder) {
    FileState state;
    const QString name = QStringLiteral("soak_check");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QDir(folder).filePath(HistoryStore::kFileName));
        if (db.open()) {
            QSqlQuery query(db);
            QStringList lines;
            if (query.exec(QStringLiteral("PRAGMA integrity_check")))
                while (query.next()) lines << query.value(0).toString();
            state.integrity = lines.join(QLatin1Char(' '));
            if (query.exec(QStringLiteral("SELECT id, action, result_code FROM events")))
                while (query.next()) {
                    const QString id = query.value(0).toString();
                    state.ids.insert(id);
                    if (kChildId.match(id).hasMatch()) continue;
                    std::string action = query.value(1).toString().toStdString();
                    if (query.value(2).toInt() != 0) action += " (failed)";
                    ++state.own_actions[action];
                }
        } else {
            state.integrity = db.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return state;
}

// The ids a finished or killed child printed as kept.
QStringList KeptIds(QProcess& child, const QString& prefix) {
    QStringList ids;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n'))
        if (line.startsWith(prefix.toUtf8() + '-')) ids << QString::fromUtf8(line);
    return ids;
}

std::unique_ptr<QProcess> StartChild(const QString& folder, int count, const QString& prefix) {
    auto child = std::make_unique<QProcess>();
    child->start(QStringLiteral(HISTORY_CHILD_EXE), {folder, QString::number(count), prefix});
    return child;
}

// The window's options for a bench on the simulated unit, whose time the bench drives; its
// history where `history` says, on the server `address` names when it is not empty.
struct BenchWindow {
    sim::SimUnit unit{7};
    std::int64_t now = 0;
    MemoryPortOpener opener;
    RecordingDialogs dialogs;
    FormOptions options;
    QByteArray address;

    BenchWindow(const QString& config, const QString& history, QByteArray server = {})
        : address(std::move(server)) {
        opener.make = [this](const std::string&) -> std::unique_ptr<Port> {
            return std::make_unique<sim::SimulatedPort>(unit, [this] { return now; });
        };
        options.opener = &opener;
        options.dialogs = &dialogs;
        options.arguments = {"ENGLISH"};
        options.config_dir = config;
        options.start_timer = false;
        options.environment = [this](const char* name) -> const char* {
            const bool named = !address.isEmpty() && qstrcmp(name, "FENROLA04_DATABASE") == 0;
            return named ? address.constData() : nullptr;
        };
        options.data_dir = QDir(config).filePath(QStringLiteral("logs"));
        options.history_dir = history;
    }
};

void Soak(const QString& history, const QString& config, int cycles) {
    BenchWindow window(config, history);
    sim::SimUnit& unit = window.unit;
    std::int64_t& now = window.now;
    unit.faults().dropFraction = 0.2;
    unit.faults().corruptFraction = 0.1;
    auto form = std::make_unique<TFormHlav>(window.options);

    std::mt19937 rng(2027);
    std::map<std::string, int> outcomes;
    QSet<QString> kept;
    int children = 0;
    int child_failures = 0;
    auto child = StartChild(history, 200, QStringLiteral("s0"));
    auto collect = [&] {
        if (child->exitStatus() != QProcess::NormalExit || child->exitCode() != 0) ++child_failures;
        const QStringList ids = KeptIds(*child, QStringLiteral("s%1").arg(children));
        kept.unite(QSet<QString>(ids.begin(), ids.end()));
        ++children;
    };
    QElapsedTimer clock;
    clock.start();
    long ticks = 0;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        unit.faults().lateMs = cycle % 4 == 0 ? 60 + static_cast<std::int64_t>(rng() % 200) : 0;
        const ParameterImage wanted = RandomValidImage(rng);
        form->Image() = wanted;
        form->EditorPart().ShowImage();
        form->MenuProgramClick();
        const ParameterImage programmed = form->Image();
        for (int tick = 0; tick < 4000 && form->SessionPart().Transfer().Running(); ++tick) {
            now += TFormHlav::kTickMs;
            form->Tick();
            ++ticks;
        }
        const auto outcome = form->SessionPart().Transfer().Outcome();
        if (form->SessionPart().Transfer().Running())
            ++outcomes["still running (hang)"];
        else if (!outcome)
            ++outcomes["ended without a result"];
        else if (*outcome == Msg::VerifyOk)
            ++outcomes[PagesEqual(unit.memory(), programmed) ? "Verify OK, pages equal"
                                                             : "SUCCESS SHOWN WHILE PAGES DIFFER"];
        else
            ++outcomes[Q(MessageText(*outcome).en).toStdString() + " shown"];
        // The unit's saving countdown and the window's own follow-ups, before the next cycle.
        for (int tick = 0; tick < 10; ++tick) {
            now += TFormHlav::kTickMs;
            form->Tick();
            ++ticks;
        }
        QCoreApplication::processEvents();
        if (child->state() == QProcess::NotRunning) {
            collect();
            child = StartChild(history, 200, QStringLiteral("s%1").arg(children));
        }
    }
    child->waitForFinished(kWaitMs);
    collect();
    const double seconds = clock.elapsed() / 1000.0;
    form.reset();  // the window's writer finishes and closes the store

    FileState file = ReadFile(history);
    int missing = 0;
    for (const QString& id : kept)
        if (!file.ids.contains(id)) ++missing;
    std::printf(
        "soak: %d program cycles of the window (%ld ticks) in %.1f s, beside %d runs of a "
        "second writer process\n",
        cycles, ticks, seconds, children);
    for (const auto& [what, count] : outcomes) std::printf("  %5d  %s\n", count, what.c_str());
    std::printf("  %5d  SUCCESS SHOWN WHILE PAGES DIFFER (must be 0)\n",
                outcomes["SUCCESS SHOWN WHILE PAGES DIFFER"]);
    std::printf("  integrity check: %s\n", qPrintable(file.integrity));
    std::printf(
        "  second process: %lld events kept, %d of them missing (must be 0), %d runs "
        "failed\n",
        static_cast<long long>(kept.size()), missing, child_failures);
    std::printf("  the window's events by action:");
    for (const auto& [action, count] : file.own_actions)
        std::printf(" %s %d", action.c_str(), count);
    // A cycle whose restore-point read failed does not program: together they are every cycle.
    const int programs = file.own_actions["program"] + file.own_actions["program (failed)"];
    const int refused = file.own_actions["restore_point (failed)"];
    std::printf(
        "\n  program events of the window: %d, and %d Programs not started for a failed "
        "restore-point read: %d of %d cycles (must be all)\n",
        programs, refused, programs + refused, cycles);
}

void Kills(const QString& history, int rounds) {
    std::mt19937 rng(100);
    QSet<QString> kept;
    int whole = 0;
    int missing = 0;
    int while_opening = 0;
    QElapsedTimer clock;
    clock.start();
    for (int round = 0; round < rounds; ++round) {
        const QString prefix = QStringLiteral("kill%1").arg(round);
        auto child = StartChild(history, 1'000'000, prefix);
        child->waitForStarted(kWaitMs);
        const int after = round % 6 == 0 ? 0 : 1 + static_cast<int>(rng() % 40);
        if (after == 0) ++while_opening;
        // Lines are left in the buffer for KeptIds.
        while (child->peek(child->bytesAvailable()).count('\n') < after &&
               child->state() == QProcess::Running)
            child->waitForReadyRead(kWaitMs);
        child->kill();
        child->waitForFinished(kWaitMs);
        const QStringList ids = KeptIds(*child, prefix);
        kept.unite(QSet<QString>(ids.begin(), ids.end()));
        const FileState file = ReadFile(history);
        if (file.integrity == QStringLiteral("ok")) ++whole;
        for (const QString& id : kept)
            if (!file.ids.contains(id)) ++missing;
    }
    std::printf("kill -9 of the second writer: %d times (%d while it opened the store) in %.1f s\n",
                rounds, while_opening, clock.elapsed() / 1000.0);
    std::printf(
        "  %d whole (integrity check ok), %d not; %lld events it said it kept, %d missing "
        "(must be 0)\n",
        whole, rounds - whole, static_cast<long long>(kept.size()), missing);
    HistoryStore store(history);
    std::printf("  the store then opens: %s%s\n", store.Available() ? "yes" : "no",
                store.MovedAside().isEmpty() ? "" : ", the file was moved aside");
}

void ServerSoak(const QString& config, int cycles, int outages) {
    bool missing = false;
    QString why;
    test::PgServer* server = test::PgServer::Get(missing, why);
    if (server == nullptr) {
        std::printf("%s\n", missing ? test::PgServer::kMissing : qPrintable(why));
        return;
    }
    const HistoryServer address = server->NewDatabase();
    BenchWindow window(config, QDir(config).filePath(QStringLiteral("history")),
                       address.Display().toUtf8());
    sim::SimUnit& unit = window.unit;
    std::int64_t& now = window.now;
    auto form = std::make_unique<TFormHlav>(window.options);
    const auto tick = [&](int count) {
        for (int i = 0; i < count; ++i) {
            now += TFormHlav::kTickMs;
            form->Tick();
        }
    };
    // No ride logs: each port closed would keep one, as many as the monitor's frames made.
    form->findChild<QAction*>(QStringLiteral("MenuRecord"))->setChecked(false);
    form->History().Writer().Flush();
    tick(1);

    // The server is down for the middle third of each of `outages` equal stretches.
    const int stretch = std::max(3, cycles / std::max(1, outages));
    const int down_cycles = 2 * stretch / 3 - stretch / 3;
    std::mt19937 rng(2028);
    struct Expected {
        const char* action;
        ParameterImage set;
    };
    std::vector<Expected> expected;
    int not_ok = 0;
    int max_queue = 0;
    int stops = 0;
    double up_ms = 0;
    double down_ms = 0;
    int up_cycles = 0;
    std::vector<double> drain_ms;
    bool down = false;
    QElapsedTimer total;
    total.start();
    for (int cycle = 0; cycle < cycles; ++cycle) {
        const int at = cycle % stretch;
        if (!down && at == stretch / 3 && cycle + down_cycles < cycles) {
            if (!server->Stop())
                std::printf("  stop failed: %s\n", qPrintable(server->LastError()));
            down = true;
            ++stops;
        } else if (down && at == 2 * stretch / 3) {
            if (!server->Start())
                std::printf("  start failed: %s\n", qPrintable(server->LastError()));
            down = false;
        }
        QElapsedTimer clock;
        clock.start();
        form->MenuCom1Click(1);  // the unit behind the port counts as not read
        tick(3);
        const ParameterImage before = unit.memory();
        form->Image() = RandomValidImage(rng);
        form->EditorPart().ShowImage();
        const int queued_before = form->History().Writer().Pending();
        form->MenuProgramClick();
        for (int i = 0; i < 4000 && form->SessionPart().Transfer().Running(); ++i) tick(1);
        if (form->SessionPart().Transfer().Outcome() != std::optional<Msg>(Msg::VerifyOk)) ++not_ok;
        expected.push_back({"restore_point", before});
        expected.push_back({"program", unit.memory()});
        form->History().Writer().Flush();
        const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        const int queued = form->History().Writer().Pending();
        max_queue = std::max(max_queue, queued);
        if (queued_before > 0 && queued == 0) drain_ms.push_back(ms);
        if (down) {
            down_ms += ms;
        } else if (queued_before == 0) {
            up_ms += ms;
            ++up_cycles;
        }
        tick(10);
    }
    if (down) server->Start();
    form->History().Writer().Flush();
    const int pending = form->History().Writer().Pending();
    const double seconds = static_cast<double>(total.elapsed()) / 1000.0;
    const QString queue_folder = HistoryQueueFolder(form->History().Place());
    form.reset();

    QStringList ids;
    QStringList actions;
    {
        QSqlDatabase db = server->Connect(QStringLiteral("soak_check"), address.database);
        QSqlQuery query(db);
        if (query.exec(QStringLiteral("SELECT id, action FROM events ORDER BY seq")))
            while (query.next()) {
                ids << query.value(0).toString();
                actions << query.value(1).toString();
            }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("soak_check"));
    int out_of_order = 0;
    {
        HistoryStore store(address);
        for (int i = 0; i < ids.size() && i < static_cast<int>(expected.size()); ++i) {
            const std::optional<ParameterImage> set = store.SetOf(ids[i]);
            if (actions[i] != QLatin1String(expected[i].action) || !set ||
                !PagesEqual(*set, expected[i].set))
                ++out_of_order;
        }
    }
    const int queue_left = HistoryStore(queue_folder).CountRows(QStringLiteral("events"));
    std::printf(
        "server soak: %d program cycles of the window in %.1f s, the server stopped %d times "
        "for %d cycles\n",
        cycles, seconds, stops, down_cycles);
    std::printf("  %d cycles not \"Verify OK\" (must be 0)\n", not_ok);
    std::printf(
        "  events: %lld made, %lld on the server (must be equal), %d in another order or with "
        "another set (must be 0)\n",
        static_cast<long long>(expected.size()), static_cast<long long>(ids.size()), out_of_order);
    std::printf("  local queue: at most %d events, %d left (must be 0), writer pending %d\n",
                max_queue, queue_left, pending);
    std::printf(
        "  a cycle (port reopened, restore point, program, both events written): %.1f ms with "
        "the server up, %.1f ms with it down\n",
        up_cycles ? up_ms / up_cycles : 0.0, stops ? down_ms / (stops * down_cycles) : 0.0);
    if (!drain_ms.empty()) {
        std::sort(drain_ms.begin(), drain_ms.end());
        std::printf(
            "  the first cycle after each start, which sends what waited: median %.1f ms, worst "
            "%.1f ms\n",
            drain_ms[drain_ms.size() / 2], drain_ms.back());
    }
    test::PgServer::Finish();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--server") == 0) {
        QTemporaryDir dir;
        ServerSoak(dir.filePath(QStringLiteral("config")), argc > 2 ? std::atoi(argv[2]) : 400,
                   argc > 3 ? std::atoi(argv[3]) : 5);
        return 0;
    }
    QTemporaryDir dir;
    const QString history = dir.filePath(QStringLiteral("history"));
    Soak(history, dir.filePath(QStringLiteral("config")), argc > 1 ? std::atoi(argv[1]) : 1000);
    Kills(history, argc > 2 ? std::atoi(argv[2]) : 100);
    return 0;
}
