// The history on a real PostgreSQL server (started by the tests, see pg_server.h): the address
// as people write it, with a password refused; the schema made in an empty database and a
// first-version database brought up to date with its events found; a newer schema refused
// untouched and a reader refusing an older one; a wrong password, a missing database or user and
// a server that is not there or stops: unavailable or failing softly, with the server's address
// and the driver's words, never the password.

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <optional>
#include <vector>

#include "history/history_event.h"
#include "history/history_place.h"
#include "history/history_schema.h"
#include "history/history_server.h"
#include "history/history_store.h"
#include "history/history_writer.h"
#include "model/image_layout.h"
#include "pg_server.h"

namespace fenrola {
namespace {

using test::PgServer;
using test::SilentServer;

ParameterImage MakeImage(int seed) {
    ParameterImage image;
    for (int i = kPageSize; i < kImageSize; ++i) image[i] = static_cast<std::uint8_t>(i * 5 + seed);
    const char name[] = "FNR";
    for (int i = 0; i < kIdentityNameLength; ++i) image[kIdentityName + i] = name[i];
    image[kIdentityVersion] = 7;
    return image;
}

HistoryEvent MakeEvent(const QString& id, qint64 time_ms, int seed) {
    HistoryEvent event;
    event.id = id;
    event.time_ms = time_ms;
    event.action = HistoryAction::Program;
    event.TakeImage(MakeImage(seed));
    return event;
}

std::vector<QString> Ids(const std::vector<HistoryEvent>& events) {
    std::vector<QString> ids;
    for (const HistoryEvent& e : events) ids.push_back(e.id);
    return ids;
}

// Runs `work` on a connection of the tool's user to `database`, then closes it.
template <typename Work>
void WithConnection(PgServer* server, const QString& database, Work work) {
    const QString name = QStringLiteral("server_test_direct");
    {
        QSqlDatabase db = server->Connect(name, database);
        ASSERT_TRUE(db.isOpen()) << db.lastError().text().toStdString();
        work(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

int Count(PgServer* server, const QString& database, const QString& sql) {
    int count = -1;
    WithConnection(server, database, [&](QSqlDatabase& db) {
        QSqlQuery query(db);
        if (query.exec(sql) && query.next()) count = query.value(0).toInt();
    });
    return count;
}

TEST(HistoryServerAddressTest, addresses_parseOrAreRefusedWithTheReason) {
    struct Case {
        const char* text;
        std::optional<HistoryServer> server;  // none: refused
        const char* why_contains;
    };
    const auto server = [](const char* user, const char* host, int port, const char* db) {
        return HistoryServer{user, host, port, db};
    };
    const Case cases[] = {
        {"postgresql://bench@db.workshop:5433/history",
         server("bench", "db.workshop", 5433, "history"), ""},
        {"postgresql://bench@db.workshop/history", server("bench", "db.workshop", 5432, "history"),
         ""},
        {"postgres://bench@10.0.0.5:6000/h", server("bench", "10.0.0.5", 6000, "h"), ""},
        {"postgresql://db.workshop/history", server("", "db.workshop", 5432, "history"), ""},
        {"postgresql://bench@%2Ftmp%2Fpg%20sock/history",
         server("bench", "/tmp/pg sock", 5432, "history"), ""},
        {"postgresql://bench@[::1]:5433/history", server("bench", "::1", 5433, "history"), ""},
        {"postgresql:///history", server("", "", 5432, "history"), ""},
        {"postgresql://bench:secret@db/history", std::nullopt, "password"},
        {"postgresql://bench@db:70000/history", std::nullopt, "70000"},
        {"postgresql://bench@db:5432/", std::nullopt, "postgresql://user@host:port/database"},
        {"postgresql://bench@db:5432", std::nullopt, "postgresql://user@host:port/database"},
        {"/home/bench/history", std::nullopt, "not a postgresql:// address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString why;
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(IsHistoryServerAddress(text), text.startsWith(QStringLiteral("postgres")));
        const std::optional<HistoryServer> parsed = ParseHistoryServer(text, why);
        EXPECT_EQ(parsed.has_value(), c.server.has_value()) << why.toStdString();
        if (!parsed || !c.server) {
            EXPECT_TRUE(why.contains(QString::fromUtf8(c.why_contains))) << why.toStdString();
            EXPECT_FALSE(why.contains(QStringLiteral("secret"))) << why.toStdString();
            continue;
        }
        EXPECT_EQ(parsed->user, c.server->user);
        EXPECT_EQ(parsed->host, c.server->host);
        EXPECT_EQ(parsed->port, c.server->port);
        EXPECT_EQ(parsed->database, c.server->database);
        // The address shown in messages reads back as the same server.
        EXPECT_EQ(ParseHistoryServer(parsed->Display(), why), parsed) << why.toStdString();
    }
}

TEST(HistoryServerTest, emptyDatabase_isGivenTheSchemaOnceAndReopeningChangesNothing) {
    FENROLA_PG_SERVER_OR_SKIP(server);
    const HistoryServer address = server->NewDatabase();
    {
        HistoryStore store(address);
        ASSERT_TRUE(store.Available()) << store.Reason().toStdString();
        EXPECT_EQ(store.Path(), address.Display());
        EXPECT_EQ(store.SchemaVersion(), kHistorySchemaVersion);
        EXPECT_EQ(store.CountRows(QStringLiteral("schema_migrations")), kHistorySchemaVersion);
        ASSERT_TRUE(store.Record(MakeEvent("kept", 1'700'000'000'123, 1)));
    }
    HistoryStore again(address);
    ASSERT_TRUE(again.Available()) << again.Reason().toStdString();
    EXPECT_EQ(again.CountRows(QStringLiteral("schema_migrations")), kHistorySchemaVersion);
    const std::vector<HistoryEvent> events = again.Query({});
    ASSERT_EQ(Ids(events), std::vector<QString>{"kept"});
    // Milliseconds since 1970 need 64 bits on the server too.
    EXPECT_EQ(events[0].time_ms, 1'700'000'000'123);
    EXPECT_EQ(again.SetOf("kept"), again.LastForUnit(*events[0].unit)->set);
}

// The rights the README names for a bench of its own role, granted by the owner once the first
// tool made the tables: it keeps, lists, notes and finds events; a role without them is told why.
TEST(HistoryServerTest, roleWithTheGrantsTheReadmeNames_keepsAndReadsEvents) {
    FENROLA_PG_SERVER_OR_SKIP(server);
    const HistoryServer address = server->NewDatabase();
    {
        HistoryStore owner(address);
        ASSERT_TRUE(owner.Available()) << owner.Reason().toStdString();
        ASSERT_TRUE(owner.Record(MakeEvent("by-owner", 1'700'000'000'000, 1)));
    }
    ASSERT_TRUE(server->AddRole(QStringLiteral("bench2"))) << server->LastError().toStdString();
    ASSERT_TRUE(server->AddRole(QStringLiteral("bench3"))) << server->LastError().toStdString();
    {
        QSqlDatabase db = server->Connect(QStringLiteral("grants"), address.database);
        for (const QString& grant :
             {QStringLiteral("GRANT CONNECT ON DATABASE %1 TO bench2").arg(address.database),
              QStringLiteral("GRANT USAGE ON SCHEMA public TO bench2"),
              QStringLiteral("GRANT SELECT, INSERT, UPDATE ON ALL TABLES IN SCHEMA public TO "
                             "bench2"),
              QStringLiteral("GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO bench2")}) {
            QSqlQuery query(db);
            EXPECT_TRUE(query.exec(grant)) << query.lastError().text().toStdString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("grants"));

    HistoryStore bench(server->Address(address.database, QStringLiteral("bench2")));
    ASSERT_TRUE(bench.Available()) << bench.Reason().toStdString();
    HistoryEvent event = MakeEvent("by-bench2", 1'700'000'000'500, 2);
    ASSERT_TRUE(bench.Record(event)) << bench.Reason().toStdString();
    ASSERT_TRUE(bench.Record(event)) << "a retry counts once";
    EXPECT_TRUE(bench.SetNote(QStringLiteral("by-owner"), QStringLiteral("Bench 2 saw it")));
    const std::vector<HistoryEvent> events = bench.Query({});
    EXPECT_EQ(Ids(events), (std::vector<QString>{"by-bench2", "by-owner"}));
    const std::optional<ParameterImage> kept = bench.SetOf(QStringLiteral("by-bench2"));
    ASSERT_TRUE(kept.has_value());
    // Pages 1 to 5 are kept; page 0 reads back as zeros.
    for (int i = kPageSize; i < kImageSize; ++i)
        ASSERT_EQ((*kept)[i], (*event.set)[i]) << "byte " << i;
    HistoryFilter noted;
    noted.text = QStringLiteral("bench 2");
    EXPECT_EQ(Ids(bench.Query(noted)), std::vector<QString>{"by-owner"});

    HistoryStore stranger(server->Address(address.database, QStringLiteral("bench3")));
    EXPECT_FALSE(stranger.Available());
    EXPECT_TRUE(stranger.Reason().contains(QStringLiteral("permission denied")))
        << stranger.Reason().toStdString();
}

// A database written by the first schema version, with Czech and German texts: a writer brings it
// up to date keeping every event and fills the folded copies, so the searches find the old events;
// a reader refuses it until then.
TEST(HistoryServerTest, versionOneDatabase_isMigratedKeepingEveryEventAndFoundIgnoringCase) {
    FENROLA_PG_SERVER_OR_SKIP(server);
    const HistoryServer address = server->NewDatabase();
    constexpr int kEvents = 2300;  // more than the migration takes in one batch
    WithConnection(server, address.database, [&](QSqlDatabase& db) {
        QSqlError error;
        ASSERT_TRUE(MigrateHistory(db, error, 1)) << error.text().toStdString();
        ASSERT_EQ(HistorySchemaVersion(db), 1);
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("BEGIN")));
        query.prepare(QStringLiteral("INSERT INTO sets (hash, bytes) VALUES ('h1', ?)"));
        query.addBindValue(QByteArray(kPageSize * 5, '\x5A'));
        ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
        ASSERT_TRUE(query.prepare(QStringLiteral(
            "INSERT INTO events (id, time_ms, action, result_code, result, port, device, "
            "unit_label, unit_name, unit_version, unit_date, unit_time, unit_text, bike_type, "
            "set_id, file, note) VALUES (?, ?, 'read', 0, 'Read OK', 'COM1', '/dev/ttyUSB0', "
            "?, 'FNR', 7, ' 7. 3.2003', '09:05', ?, 3, (SELECT id FROM sets), ?, ?)")));
        for (int i = 0; i < kEvents; ++i) {
            const QString text = i % 5 == 0 ? QStringLiteral("ČERNÝ závody") : QString("");
            query.bindValue(0, QStringLiteral("e%1").arg(i, 5, 10, QLatin1Char('0')));
            query.bindValue(1, static_cast<qint64>(1'700'000'000'000 + i));
            query.bindValue(2, text.isEmpty() ? QStringLiteral("FNR07") : text);
            query.bindValue(3, text);
            query.bindValue(4, i % 4 == 0 ? QStringLiteral("/sady/Šťastný.ign") : QString(""));
            query.bindValue(5, i % 3 == 0 ? QStringLiteral("Herr MÜLLER %1").arg(i) : QString(""));
            ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
        }
        ASSERT_TRUE(query.exec(QStringLiteral("COMMIT")));
    });
    {
        HistoryStore reader(address, 100, HistoryStore::Mode::Reader);
        EXPECT_FALSE(reader.Available());
        EXPECT_TRUE(reader.Reason().contains(QStringLiteral("schema version 1")))
            << reader.Reason().toStdString();
    }
    int muller = 0, cerny = 0, stastny = 0;
    for (int i = 0; i < kEvents; ++i) {
        muller += i % 3 == 0;
        cerny += i % 5 == 0;
        stastny += i % 4 == 0;
    }
    HistoryStore store(address);
    ASSERT_TRUE(store.Available()) << store.Reason().toStdString();
    EXPECT_EQ(store.SchemaVersion(), kHistorySchemaVersion);
    EXPECT_EQ(store.CountRows(QStringLiteral("schema_migrations")), kHistorySchemaVersion);
    EXPECT_EQ(store.CountRows(QStringLiteral("events")), kEvents);
    struct Case {
        const char* name;
        QString HistoryFilter::*field;
        const char* part;
        int found;
    };
    const Case cases[] = {
        {"note, lower", &HistoryFilter::note, "müller", muller},
        {"unit, lower", &HistoryFilter::unit, "černý", cerny},
        {"search box, a file", &HistoryFilter::text, "ŠŤASTNÝ", stastny},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HistoryFilter filter;
        filter.limit = kEvents;
        filter.*c.field = QString::fromUtf8(c.part);
        EXPECT_EQ(static_cast<int>(store.Query(filter).size()), c.found);
    }
    ASSERT_TRUE(store.SetOf("e00000"));
    EXPECT_EQ(store.SetOf("e00000")->at(1, 0), 0x5A);
    // Events recorded after the migration come after the old ones of the same time.
    ASSERT_TRUE(store.Record(MakeEvent("new", 1'700'000'000'000, 2)));
    HistoryFilter same_time;
    same_time.until_ms = 1'700'000'000'001;
    EXPECT_EQ(Ids(store.Query(same_time)), (std::vector<QString>{"new", "e00000"}));
}

// A role that may make tables but not add pg_trgm to the database gets the history without the
// search index: it opens, its searches find the same (reading every event) and a diagnostic says
// why. Once allowed, its next open makes the index.
TEST(HistoryServerTest, searchIndexRefused_searchesTheSameAndIsMadeOnceAllowed) {
    FENROLA_PG_SERVER_OR_SKIP(server);
    const HistoryServer address = server->NewDatabase();
    ASSERT_TRUE(server->AddRole(QStringLiteral("noindex"))) << server->LastError().toStdString();
    WithConnection(server, address.database, [&](QSqlDatabase& db) {
        for (const QString& grant :
             {QStringLiteral("GRANT CONNECT ON DATABASE %1 TO noindex").arg(address.database),
              QStringLiteral("GRANT USAGE, CREATE ON SCHEMA public TO noindex")}) {
            QSqlQuery query(db);
            EXPECT_TRUE(query.exec(grant)) << query.lastError().text().toStdString();
        }
    });
    static QStringList said;
    said.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { said << text; });
    const auto has_index = [&] {
        return Count(server, address.database,
                     QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE indexname = "
                                    "'events_search'")) == 1;
    };
    HistoryFilter noted;
    noted.text = QStringLiteral("müller");
    {
        HistoryStore store(server->Address(address.database, QStringLiteral("noindex")));
        qInstallMessageHandler(previous);
        ASSERT_TRUE(store.Available()) << store.Reason().toStdString();
        EXPECT_EQ(store.SchemaVersion(), kHistorySchemaVersion);
        HistoryEvent event = MakeEvent("noted", 1'700'000'000'000, 1);
        event.note = QStringLiteral("Herr MÜLLER");
        ASSERT_TRUE(store.Record(event));
        ASSERT_TRUE(store.Record(MakeEvent("plain", 1'700'000'000'001, 2)));
        EXPECT_EQ(Ids(store.Query(noted)), std::vector<QString>{"noted"});
    }
    qInstallMessageHandler(previous);
    EXPECT_FALSE(has_index());
    ASSERT_EQ(said.size(), 1) << said.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(said[0].contains(QStringLiteral("search index"))) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains(QStringLiteral("permission denied"))) << said[0].toStdString();

    WithConnection(server, address.database, [&](QSqlDatabase& db) {
        QSqlQuery grant(db);
        EXPECT_TRUE(grant.exec(
            QStringLiteral("GRANT CREATE ON DATABASE %1 TO noindex").arg(address.database)))
            << grant.lastError().text().toStdString();
    });
    HistoryStore allowed(server->Address(address.database, QStringLiteral("noindex")));
    ASSERT_TRUE(allowed.Available()) << allowed.Reason().toStdString();
    EXPECT_TRUE(has_index());
    EXPECT_EQ(Ids(allowed.Query(noted)), std::vector<QString>{"noted"});
}

TEST(HistoryServerTest, newerSchema_isRefusedAndTheDatabaseLeftUnchanged) {
    FENROLA_PG_SERVER_OR_SKIP(server);
    const HistoryServer address = server->NewDatabase();
    {
        HistoryStore store(address);
        ASSERT_TRUE(store.Record(MakeEvent("old", 1, 1)));
    }
    WithConnection(server, address.database, [](QSqlDatabase& db) {
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO schema_migrations VALUES (%1, 0)")
                                   .arg(kHistorySchemaVersion + 1)));
    });
    for (HistoryStore::Mode mode : {HistoryStore::Mode::Writer, HistoryStore::Mode::Reader}) {
        HistoryStore store(address, 100, mode);
        EXPECT_FALSE(store.Available());
        EXPECT_EQ(store.Fault(), HistoryFault::NewerSchema);
        EXPECT_TRUE(store.Reason().contains(address.Display())) << store.Reason().toStdString();
        EXPECT_TRUE(store.Reason().contains(QString::number(kHistorySchemaVersion + 1)));
        EXPECT_FALSE(store.Record(MakeEvent("new", 2, 2)));
        EXPECT_TRUE(store.Query({}).empty());
    }
    EXPECT_EQ(Count(server, address.database, QStringLiteral("SELECT COUNT(*) FROM events")), 1);
}

// Whatever keeps the server from being used, the store says which server and what the driver
// said, never the password, and every call fails softly.
TEST(HistoryServerTest, unusableServer_makesTheStoreUnavailableWithTheServerAndTheReason) {
    FENROLA_PG_SERVER_OR_SKIP(server);
    const HistoryServer good = server->NewDatabase();
    QTemporaryDir no_server;  // a socket folder where no server listens
    HistoryServer absent = good;
    absent.host = no_server.path();
    struct Case {
        const char* name;
        HistoryServer address;
        const char* password;  // PGPASSWORD, which wins over the password file; none: unset
        const char* driver_words;
    };
    const Case cases[] = {
        {"wrong password", good, "not-the-password", "password authentication failed"},
        {"no such database", server->Address(QStringLiteral("no_such_history")), nullptr,
         "no_such_history"},
        {"no such user", server->Address(good.database, QStringLiteral("stranger")), nullptr,
         "stranger"},
        {"no server there", absent, nullptr, "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.password != nullptr) qputenv("PGPASSWORD", c.password);
        HistoryStore store(c.address, 100, HistoryStore::Mode::Writer, 2);
        qunsetenv("PGPASSWORD");
        EXPECT_FALSE(store.Available());
        EXPECT_EQ(store.Fault(), HistoryFault::Unreachable);
        const std::string reason = store.Reason().toStdString();
        EXPECT_TRUE(store.Reason().contains(c.address.Display())) << reason;
        EXPECT_TRUE(store.Reason().contains(QString::fromUtf8(c.driver_words))) << reason;
        EXPECT_FALSE(store.Reason().contains(QString::fromLatin1(PgServer::kPassword))) << reason;
        if (c.password != nullptr) {
            EXPECT_FALSE(store.Reason().contains(QString::fromLatin1(c.password))) << reason;
        }
        EXPECT_FALSE(store.Record(MakeEvent("x", 1, 1)));
        EXPECT_TRUE(store.Query({}).empty());
        EXPECT_FALSE(store.SetOf("x"));
        EXPECT_FALSE(store.SetNote("x", QStringLiteral("n")));
        EXPECT_FALSE(store.LastForUnit(UnitIdentityOf(MakeImage(1))));
        EXPECT_EQ(store.CountRows(QStringLiteral("events")), -1);
    }
    // The good address with the password file works, so the failures above were the cases'.
    HistoryStore store(good);
    EXPECT_TRUE(store.Available()) << store.Reason().toStdString();
}

// The password comes from where the client library looks for it, PGPASSWORD or the password
// file (~/.pgpass, or PGPASSFILE); the tool is given none.
TEST(HistoryServerTest, password_isTakenFromTheEnvironmentOrThePasswordFile) {
    FENROLA_PG_SERVER_OR_SKIP(server);
    const HistoryServer address = server->NewDatabase();
    const QByteArray passfile = qgetenv("PGPASSFILE");
    ASSERT_FALSE(passfile.isEmpty());
    const QByteArray no_file = QFile::encodeName(server->Folder() + QStringLiteral("/none"));
    struct Case {
        const char* name;
        QByteArray passfile;
        const char* password;  // PGPASSWORD; none: unset
        bool available;
    };
    const Case cases[] = {
        {"password file", passfile, nullptr, true},
        {"PGPASSWORD", no_file, PgServer::kPassword, true},
        {"PGPASSWORD wins over the file", passfile, "not-the-password", false},
        {"neither", no_file, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qputenv("PGPASSFILE", c.passfile);
        if (c.password != nullptr) qputenv("PGPASSWORD", c.password);
        HistoryStore store(address);
        qunsetenv("PGPASSWORD");
        qputenv("PGPASSFILE", passfile);
        EXPECT_EQ(store.Available(), c.available) << store.Reason().toStdString();
        if (!c.available) {
            EXPECT_EQ(store.Fault(), HistoryFault::Unreachable);
            EXPECT_TRUE(store.Reason().contains(QStringLiteral("password")))
                << store.Reason().toStdString();
        }
    }
}

// A server that takes the connection but never answers (a listening socket nobody accepts on):
// opening gives up after the connect timeout instead of holding the caller.
// A server whose host lets a connection hang is not waited for again for every event: after one
// attempt that ran into the connect timeout, events go straight to the local queue for a while,
// so neither recording nor the tool's end waits a timeout per event.
TEST(HistoryServerTest, serverThatNeverAnswers_isNotWaitedForAgainForEachEvent) {
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        GTEST_SKIP() << "libqt6sql6-psql is not installed (scripts/deps.sh installs it)";
    SilentServer silent;
    ASSERT_TRUE(silent.Ok());
    QTemporaryDir local;
    const HistoryPlace place{local.path(), silent.Address(), {}};
    constexpr int kTimeoutS = 2;  // the client library's least
    {
        HistoryStore once(*place.server, 100, HistoryStore::Mode::Writer, kTimeoutS);
        ASSERT_EQ(once.Fault(), HistoryFault::Unreachable);
    }
    const int per_open = silent.Attempts();
    ASSERT_GE(per_open, 1);
    {
        HistoryWriter writer(place, 100, kTimeoutS);
        for (int i = 0; i < 4; ++i) writer.Record(MakeEvent(QStringLiteral("e%1").arg(i), i, i));
        writer.Flush();
        EXPECT_EQ(writer.Fault(), HistoryFault::Unreachable);
        EXPECT_EQ(writer.Pending(), 4);
    }
    EXPECT_EQ(silent.Attempts(), per_open) << "the server was tried again for each event";
    HistoryStore queue(HistoryQueueFolder(place));
    EXPECT_EQ(queue.CountRows(QStringLiteral("events")), 4);
}

TEST(HistoryServerTest, serverThatNeverAnswers_isGivenUpAfterTheConnectTimeout) {
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        GTEST_SKIP() << "libqt6sql6-psql is not installed (scripts/deps.sh installs it)";
    SilentServer server;
    ASSERT_TRUE(server.Ok());
    const HistoryServer& silent = server.Address();
    {
        HistoryStore store(silent, 100, HistoryStore::Mode::Writer, 2);
        EXPECT_FALSE(store.Available());
        EXPECT_EQ(store.Fault(), HistoryFault::Unreachable);
        EXPECT_TRUE(store.Reason().contains(silent.Display())) << store.Reason().toStdString();
        EXPECT_TRUE(store.Reason().contains(QStringLiteral("timeout")))
            << store.Reason().toStdString();
    }
}

// The server stops under an open store: its calls fail with a reason and return; with the server
// back, a new store finds everything recorded before.
TEST(HistoryServerTest, serverStoppedUnderAStore_callsFailSoftlyAndNothingKeptIsLost) {
    FENROLA_PG_SERVER_OR_SKIP(server);
    const HistoryServer address = server->NewDatabase();
    HistoryStore store(address);
    ASSERT_TRUE(store.Record(MakeEvent("before", 1, 1)));
    ASSERT_TRUE(server->Stop()) << server->LastError().toStdString();
    EXPECT_FALSE(store.Record(MakeEvent("during", 2, 2)));
    EXPECT_FALSE(store.Reason().isEmpty());
    EXPECT_TRUE(store.Query({}).empty());
    EXPECT_FALSE(store.SetOf("before"));
    {
        HistoryStore stopped(address, 100, HistoryStore::Mode::Writer, 2);
        EXPECT_FALSE(stopped.Available());
        EXPECT_EQ(stopped.Fault(), HistoryFault::Unreachable);
        EXPECT_TRUE(stopped.Reason().contains(address.Display())) << stopped.Reason().toStdString();
    }
    ASSERT_TRUE(server->Start()) << server->LastError().toStdString();
    HistoryStore again(address);
    ASSERT_TRUE(again.Available()) << again.Reason().toStdString();
    EXPECT_EQ(Ids(again.Query({})), std::vector<QString>{"before"});
    EXPECT_EQ(again.SetOf("before"), again.LastForUnit(UnitIdentityOf(MakeImage(1)))->set);
}

}  // namespace
}  // namespace fenrola
