// A writer whose connection to the server is ended by the server (an administrator's
// pg_terminate_backend, as a restart or an idle-connection policy does) between two writes or
// in the middle of one: nothing is lost, nothing doubled, the writer connects anew and the
// local queue is empty again; notes typed meanwhile reach the server too.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <map>
#include <string>

#include "history/history_place.h"
#include "history/history_store.h"
#include "history/history_writer.h"
#include "pg_server.h"

namespace fenrola {
namespace {

// The ids on the server in the order it took them.
std::string ServerOrder(test::PgServer& server, const QString& database) {
    QStringList ids;
    {
        QSqlDatabase db = server.Connect(QStringLiteral("drop_check"), database);
        EXPECT_TRUE(db.isOpen()) << db.lastError().text().toStdString();
        QSqlQuery query(db);
        EXPECT_TRUE(query.exec(QStringLiteral("SELECT id FROM events ORDER BY seq")));
        while (query.next()) ids << query.value(0).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("drop_check"));
    return ids.join(' ').toStdString();
}

HistoryEvent Numbered(int n) {
    HistoryEvent e = HistoryEvent::Make(HistoryAction::Program);
    e.id = QStringLiteral("event-%1").arg(n);
    ParameterImage set;
    set.at(1, 0) = static_cast<std::uint8_t>(n);
    e.TakeImage(set);
    return e;
}

TEST(HistoryDropTest, connectionEndedByTheServer_nothingLostOrDoubledAndTheWriterGoesOn) {
    FENROLA_PG_SERVER_OR_SKIP(server);
    enum class When { BetweenWrites, DuringAWrite };
    const struct {
        const char* name;
        When when;
    } cases[] = {{"between two writes", When::BetweenWrites},
                 {"during a write", When::DuringAWrite}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HistoryPlace place;
        place.server = server->NewDatabase();
        const QString database = place.server->database;
        QTemporaryDir local;
        place.folder = local.path();
        HistoryWriter writer(place);
        int n = 0;
        for (; n < 3; ++n) writer.Record(Numbered(n));
        writer.Flush();
        ASSERT_TRUE(writer.Available()) << writer.Reason().toStdString();

        if (c.when == When::BetweenWrites) {
            EXPECT_EQ(server->Terminate(database), 1) << server->LastError().toStdString();
            writer.Record(Numbered(n++));
        } else {
            // The table held by another connection: the writer's insert waits for it, and its
            // connection is ended while it waits, inside its transaction.
            QSqlDatabase holder = server->Connect(QStringLiteral("drop_holder"), database);
            ASSERT_TRUE(holder.isOpen()) << holder.lastError().text().toStdString();
            QSqlQuery hold(holder);
            ASSERT_TRUE(hold.exec(QStringLiteral("BEGIN")));
            ASSERT_TRUE(hold.exec(QStringLiteral("LOCK TABLE events IN ACCESS EXCLUSIVE MODE")));
            writer.Record(Numbered(n++));
            // The writer's insert reaching the lock happens on the server, in its own time.
            QElapsedTimer waited;
            waited.start();
            while (server->WaitingForLock(database) < 1 && waited.elapsed() < 20000)
                QThread::yieldCurrentThread();
            EXPECT_EQ(server->Terminate(database, true), 1) << server->LastError().toStdString();
            ASSERT_TRUE(hold.exec(QStringLiteral("ROLLBACK")));
            hold = QSqlQuery();
            holder.close();
            holder = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("drop_holder"));
        }
        writer.Flush();
        // The failed write was queued and sent on a new connection at once.
        EXPECT_GE(writer.Failures(), 1);
        EXPECT_EQ(writer.Pending(), 0);
        EXPECT_TRUE(writer.Available()) << writer.Reason().toStdString();
        // And the writer goes on as before.
        for (const int end = n + 3; n < end; ++n) writer.Record(Numbered(n));
        writer.Flush();
        EXPECT_EQ(writer.Pending(), 0);

        QStringList expected;
        for (int i = 0; i < n; ++i) expected << Numbered(i).id;
        EXPECT_EQ(ServerOrder(*server, database), expected.join(' ').toStdString());
        HistoryStore queue(HistoryQueueFolder(place));
        EXPECT_EQ(queue.CountRows(QStringLiteral("events")), 0);
        // Each event's set arrived with it.
        HistoryStore check(*place.server);
        for (int i = 0; i < n; ++i) {
            const auto set = check.SetOf(Numbered(i).id);
            ASSERT_TRUE(set.has_value()) << i;
            EXPECT_EQ(set->at(1, 0), i);
        }
    }
}

// A note typed while the event waits in the local queue, or while the connection has dropped,
// reaches the server; one for an event that is nowhere is given up and holds nothing up.
TEST(HistoryDropTest, noteWhileTheServerIsAwayOrDropped_reachesTheServer) {
    FENROLA_PG_SERVER_OR_SKIP(server);
    enum class Away { Stopped, Dropped };
    const struct {
        const char* name;
        Away away;
    } cases[] = {{"event waiting in the queue", Away::Stopped},
                 {"connection ended by the server", Away::Dropped}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HistoryPlace place;
        place.server = server->NewDatabase();
        QTemporaryDir local;
        place.folder = local.path();
        HistoryWriter writer(place);
        writer.Record(Numbered(0));
        writer.Flush();
        ASSERT_TRUE(writer.Available()) << writer.Reason().toStdString();
        if (c.away == Away::Stopped) {
            ASSERT_TRUE(server->Stop()) << server->LastError().toStdString();
            writer.Record(Numbered(1));
            writer.SetNote(Numbered(1).id, QStringLiteral("typed while it waited"));
            writer.Flush();
            EXPECT_EQ(writer.Pending(), 1);
            ASSERT_TRUE(server->Start()) << server->LastError().toStdString();
        } else {
            writer.Record(Numbered(1));
            writer.Flush();
            EXPECT_EQ(server->Terminate(place.server->database), 1)
                << server->LastError().toStdString();
            writer.SetNote(Numbered(1).id, QStringLiteral("typed while it waited"));
        }
        writer.SetNote(QStringLiteral("nowhere"), QStringLiteral("lost"));
        writer.SetNote(Numbered(0).id, QStringLiteral("after the lost one"));
        writer.Record(Numbered(2));
        writer.Flush();
        EXPECT_EQ(writer.Pending(), 0);
        HistoryStore check(*place.server);
        ASSERT_TRUE(check.Available()) << check.Reason().toStdString();
        std::map<QString, QString> notes;
        for (const HistoryEvent& e : check.Query({})) notes[e.id] = e.note;
        EXPECT_EQ(notes.size(), 3u);
        EXPECT_EQ(notes[Numbered(1).id].toStdString(), "typed while it waited");
        EXPECT_EQ(notes[Numbered(0).id].toStdString(), "after the lost one");
    }
}

}  // namespace
}  // namespace fenrola
