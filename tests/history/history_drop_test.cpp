// A writer whose connection to the server is ended by the server (an administrator's
// pg_terminate_backend, as a restart or an idle-connection policy does) between two writes or
// in the middle of one: nothing is lost, nothing doubled, the writer connects anew and the
// local queue is empty again.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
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

}  // namespace
}  // namespace fenrola
