// Where the history lives, as FENROLA04_DATABASE says: a server's address, nothing (the local
// file), or an address that names no server (the local file, with why, never its password); and
// the writer on a server, which keeps an event while the server is down and sends it once it
// answers again.
#include <gtest/gtest.h>

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <iterator>
#include <string>
#include <vector>

#include "history/history_place.h"
#include "history/history_store.h"
#include "history/history_writer.h"
#include "pg_server.h"

namespace fenrola {
namespace {

TEST(HistoryPlaceTest, address_namesTheServerOrKeepsTheLocalFileWithWhy) {
    struct Case {
        const char* address;
        bool on_server;
        const char* display;  // on a server; else the error's start ("" none)
    };
    const Case cases[] = {
        {"", false, ""},
        {"   ", false, ""},
        {"postgresql://bench@db.example:5433/workshop", true,
         "postgresql://bench@db.example:5433/workshop"},
        {"postgres://bench@db.example/workshop", true,
         "postgresql://bench@db.example:5432/workshop"},
        {"postgresql://bench:hunter2@db.example/workshop", false, "FENROLA04_DATABASE: "},
        {"mysql://bench:hunter2@db.example/workshop", false, "FENROLA04_DATABASE: "},
        {"postgresql://bench@db.example:99999/workshop", false, "FENROLA04_DATABASE: "},
        {"postgresql://db.example", false, "FENROLA04_DATABASE: "},
    };
    const QString folder = QStringLiteral("/var/tmp/bench");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const HistoryPlace place = HistoryPlace::FromAddress(QString::fromUtf8(c.address), folder);
        EXPECT_EQ(place.OnServer(), c.on_server);
        EXPECT_EQ(place.folder, folder);
        if (c.on_server) {
            EXPECT_TRUE(place.error.isEmpty()) << place.error.toStdString();
            EXPECT_EQ(place.Display(), QString::fromUtf8(c.display));
        } else if (!*c.display) {
            EXPECT_TRUE(place.error.isEmpty()) << place.error.toStdString();
        } else {
            EXPECT_TRUE(place.error.startsWith(QString::fromUtf8(c.display)))
                << place.error.toStdString();
        }
        if (!c.on_server) {
            EXPECT_EQ(place.Display(), QStringLiteral("/var/tmp/bench/history.sqlite"));
        }
        EXPECT_FALSE(place.error.contains(QStringLiteral("hunter2"))) << place.error.toStdString();
    }
}

TEST(HistoryPlaceTest, environment_isReadAndAFolderOnlyPlaceIgnoresIt) {
    const QByteArray old = qgetenv(HistoryPlace::kVariable);
    qputenv(HistoryPlace::kVariable, "postgresql://bench@db.example/workshop");
    EXPECT_TRUE(HistoryPlace::FromEnvironment(QStringLiteral("/x")).OnServer());
    EXPECT_FALSE(HistoryPlace::InFolder(QStringLiteral("/x")).OnServer());
    qunsetenv(HistoryPlace::kVariable);
    EXPECT_FALSE(HistoryPlace::FromEnvironment(QStringLiteral("/x")).OnServer());
    if (!old.isNull()) qputenv(HistoryPlace::kVariable, old);
}

TEST(HistoryPlaceTest, writerOnAServer_keepsEventsWhileItIsDownAndSendsThemOnce) {
    FENROLA_PG_SERVER_OR_SKIP(server);
    HistoryPlace place;
    place.server = server->NewDatabase();
    QTemporaryDir local;
    place.folder = local.path();
    const auto event = [](const char* id) {
        HistoryEvent e = HistoryEvent::Make(HistoryAction::Read);
        e.id = QString::fromLatin1(id);
        return e;
    };
    {
        HistoryWriter writer(place);
        writer.Record(event("before"));
        writer.Flush();
        ASSERT_TRUE(writer.Available()) << writer.Reason().toStdString();
        ASSERT_TRUE(server->Stop()) << server->LastError().toStdString();
        writer.Record(event("while-down"));
        writer.Flush();
        ASSERT_TRUE(server->Start()) << server->LastError().toStdString();
        // The next job opens the server again and sends what waited, before its own.
        writer.Record(event("after"));
        writer.Flush();
        EXPECT_TRUE(writer.Available()) << writer.Reason().toStdString();
        EXPECT_EQ(writer.Pending(), 0);
    }
    const auto store =
        OpenHistoryStore(place, HistoryStore::kBusyTimeoutMs, HistoryStore::Mode::Reader);
    ASSERT_TRUE(store->Available()) << store->Reason().toStdString();
    std::vector<QString> ids;
    for (const HistoryEvent& e : store->Query({})) ids.push_back(e.id);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<QString>{"after", "before", "while-down"}));
    // Nothing went to the local file.
    EXPECT_FALSE(QDir(local.path()).exists(QString::fromLatin1(HistoryStore::kFileName)));
}

// Events the server did not take wait in the local queue, also past the writer's end, and go to
// the server once it answers, in order and once each; the queue is then empty.
TEST(HistoryPlaceTest, serverDown_eventsWaitInTheLocalQueueAcrossRunsAndGoOnce) {
    FENROLA_PG_SERVER_OR_SKIP(server);
    HistoryPlace place;
    place.server = server->NewDatabase();
    QTemporaryDir local;
    place.folder = local.path();
    const QString queue = HistoryQueueFolder(place);
    const auto event = [](const char* id, qint64 time_ms) {
        HistoryEvent e = HistoryEvent::Make(HistoryAction::Read);
        e.id = QString::fromLatin1(id);
        e.time_ms = time_ms;
        return e;
    };
    ASSERT_TRUE(server->Stop()) << server->LastError().toStdString();
    {
        HistoryWriter writer(place);
        // A queued event's targets wait with it and reach the server with it.
        HistoryEvent with_targets = event("q1", 1000);
        with_targets.targets = DefaultTargets({.fullLoadMilli = 777});
        writer.Record(with_targets);
        writer.Record(event("q2", 2000));
        writer.Flush();
        EXPECT_EQ(writer.Pending(), 2);
    }
    {
        HistoryStore kept(queue);
        EXPECT_EQ(kept.CountRows(QStringLiteral("events")), 2);
    }
    ASSERT_TRUE(server->Start()) << server->LastError().toStdString();
    {
        HistoryWriter writer(place);
        writer.Record(event("q3", 3000));
        writer.Flush();
        EXPECT_TRUE(writer.Available()) << writer.Reason().toStdString();
        EXPECT_EQ(writer.Pending(), 0);
    }
    HistoryStore store(*place.server);
    ASSERT_TRUE(store.Available()) << store.Reason().toStdString();
    std::vector<QString> ids;
    for (const HistoryEvent& e : store.Query({})) ids.push_back(e.id);
    EXPECT_EQ(ids, (std::vector<QString>{"q3", "q2", "q1"}));
    EXPECT_EQ(store.TargetsOf("q1"), DefaultTargets({.fullLoadMilli = 777}));
    EXPECT_FALSE(store.TargetsOf("q2"));
    HistoryStore kept(queue);
    EXPECT_EQ(kept.CountRows(QStringLiteral("events")), 0);
}

// Each server has a queue of its own: events kept while one server was away never reach another
// the bench was pointed at meanwhile; they go to their own server when it is used again.
TEST(HistoryPlaceTest, queuedEvents_goOnlyToTheServerTheyWereMadeFor) {
    HistoryPlace a = HistoryPlace::FromAddress(
        QStringLiteral("postgresql://bench@%2Frun%2Fpg/work shop"), QStringLiteral("/data"));
    HistoryPlace b = HistoryPlace::FromAddress(
        QStringLiteral("postgresql://bench@%2Frun%2Fpg/work_shop"), QStringLiteral("/data"));
    ASSERT_TRUE(a.OnServer() && b.OnServer()) << a.error.toStdString() << b.error.toStdString();
    const QString folder_a = HistoryQueueFolder(a);
    EXPECT_TRUE(
        folder_a.startsWith(QStringLiteral("/data/queue/bench@_2Frun_2Fpg_5432_work_shop-")))
        << folder_a.toStdString();
    EXPECT_NE(folder_a, HistoryQueueFolder(b)) << "two addresses that read alike";
    EXPECT_EQ(folder_a, HistoryQueueFolder(a));

    FENROLA_PG_SERVER_OR_SKIP(server);
    QTemporaryDir local;
    a = {local.path(), server->NewDatabase(), {}};
    b = {local.path(), server->NewDatabase(), {}};
    const auto event = [](const char* id) {
        HistoryEvent e = HistoryEvent::Make(HistoryAction::Read);
        e.id = QString::fromLatin1(id);
        return e;
    };
    const auto ids_on = [](const HistoryPlace& place) {
        HistoryStore store(*place.server);
        EXPECT_TRUE(store.Available()) << store.Reason().toStdString();
        std::vector<QString> ids;
        for (const HistoryEvent& e : store.Query({})) ids.push_back(e.id);
        return ids;
    };
    ASSERT_TRUE(server->Stop()) << server->LastError().toStdString();
    {
        HistoryWriter writer(a);
        writer.Record(event("for-a"));
        writer.Flush();
        EXPECT_EQ(writer.Pending(), 1);
    }
    ASSERT_TRUE(server->Start()) << server->LastError().toStdString();
    {
        HistoryWriter writer(b);
        writer.Record(event("for-b"));
        writer.Flush();
        EXPECT_EQ(writer.Pending(), 0);
    }
    EXPECT_EQ(ids_on(b), (std::vector<QString>{"for-b"}));
    {
        HistoryWriter writer(a);
        writer.Flush();
        EXPECT_EQ(writer.Pending(), 0);
    }
    EXPECT_EQ(ids_on(a), (std::vector<QString>{"for-a"}));
}

// The ids on the server in the order it took them.
std::string ServerOrder(test::PgServer& server, const QString& database) {
    QStringList ids;
    {
        QSqlDatabase db = server.Connect(QStringLiteral("queue_order"), database);
        EXPECT_TRUE(db.isOpen()) << db.lastError().text().toStdString();
        QSqlQuery query(db);
        EXPECT_TRUE(query.exec(QStringLiteral("SELECT id FROM events ORDER BY seq")));
        while (query.next()) ids << query.value(0).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("queue_order"));
    return ids.join(' ').toStdString();
}

// Runs a statement on the server's database as its owner, behind the store's back.
bool OnServer(test::PgServer& server, const QString& database, const QString& statement) {
    bool done = false;
    {
        QSqlDatabase db = server.Connect(QStringLiteral("queue_admin"), database);
        QSqlQuery query(db);
        done = query.exec(statement);
        EXPECT_TRUE(done) << query.lastError().text().toStdString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("queue_admin"));
    return done;
}

struct Queued {
    const char* id;
    qint64 time_ms;
};
// The clock set back after the first, three in one millisecond, then set forward and back.
const Queued kQueued[] = {
    {"first", 5000},     {"clock-set-back", 1000}, {"same-ms-a", 1000},     {"same-ms-b", 1000},
    {"same-ms-c", 1000}, {"clock-forward", 9000},  {"after-forward", 8999},
};

void Queue(HistoryStore& queue) {
    for (const Queued& q : kQueued) {
        HistoryEvent e = HistoryEvent::Make(HistoryAction::Program);
        e.id = QString::fromLatin1(q.id);
        e.time_ms = q.time_ms;
        ASSERT_TRUE(queue.Record(e));
    }
}

std::string QueuedOrder(int from = 0, int to = static_cast<int>(std::size(kQueued))) {
    QStringList ids;
    for (int i = from; i < to; ++i) ids << QString::fromLatin1(kQueued[i].id);
    return ids.join(' ').toStdString();
}

// The queue goes in the order its events were queued, whatever their times say: two of one
// millisecond, and a clock set back between two, keep their order on the server (its seq); also
// when the queue is read in batches smaller than it.
TEST(HistoryPlaceTest, queuedEvents_goInTheOrderTheyWereQueuedWhateverTheClockSaid) {
    FENROLA_PG_SERVER_OR_SKIP(server);
    for (const int batch : {kQueueSendBatch, 3, 1}) {
        SCOPED_TRACE(batch);
        const HistoryServer address = server->NewDatabase();
        QTemporaryDir local;
        {
            HistoryStore queue(local.path());
            ASSERT_TRUE(queue.Available()) << queue.Reason().toStdString();
            Queue(queue);
            HistoryStore target(address);
            ASSERT_TRUE(target.Available()) << target.Reason().toStdString();
            EXPECT_EQ(SendQueuedEvents(queue, target, batch), static_cast<int>(std::size(kQueued)));
            EXPECT_EQ(queue.CountRows(QStringLiteral("events")), 0);
        }
        EXPECT_EQ(ServerOrder(*server, address.database), QueuedOrder());
    }
}

// An event the server does not take stops the sending: those before it leave the queue, it and
// those after it wait there, and go in order once the server takes them.
TEST(HistoryPlaceTest, eventTheServerRefuses_theOnesBeforeLeaveTheQueueTheRestWait) {
    FENROLA_PG_SERVER_OR_SKIP(server);
    const HistoryServer address = server->NewDatabase();
    QTemporaryDir local;
    HistoryStore queue(local.path());
    Queue(queue);
    HistoryStore target(address);
    ASSERT_TRUE(target.Available()) << target.Reason().toStdString();
    ASSERT_TRUE(OnServer(*server, address.database,
                         QStringLiteral("ALTER TABLE events ADD CONSTRAINT refuse "
                                        "CHECK (id <> 'same-ms-b')")));
    EXPECT_EQ(SendQueuedEvents(queue, target, 2), 3);
    EXPECT_EQ(ServerOrder(*server, address.database), QueuedOrder(0, 3));
    EXPECT_EQ(queue.CountRows(QStringLiteral("events")), 4);
    ASSERT_TRUE(OnServer(*server, address.database,
                         QStringLiteral("ALTER TABLE events DROP CONSTRAINT refuse")));
    EXPECT_EQ(SendQueuedEvents(queue, target, 2), 4);
    EXPECT_EQ(ServerOrder(*server, address.database), QueuedOrder());
    EXPECT_EQ(queue.CountRows(QStringLiteral("events")), 0);
}

}  // namespace
}  // namespace fenrola
