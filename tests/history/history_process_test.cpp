// The history written by real processes (history_child): two writing the same file, or the same
// database of a PostgreSQL server, at once keep every event once; a writer killed with SIGKILL at
// random moments leaves a file that passes its integrity check and holds every event it said it
// kept; a disk that fills stops recording with a reason that says so, and nothing kept before is
// lost. Each check reads the file through a connection of its own before any store opens it, since
// opening a store would move a damaged file aside.

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>
#include <random>

#include "history/history_schema.h"
#include "history/history_store.h"
#include "pg_server.h"

namespace fenrola {
namespace {

constexpr int kWaitMs = 30000;

// The file as SQLite itself sees it: the integrity check's words and the stored ids.
struct FileState {
    QString integrity;
    QSet<QString> ids;
    int events = -1;
};

FileState ReadFile(const QString& folder) {
    FileState state;
    const QString name = QStringLiteral("process_test_check");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QDir(folder).filePath(HistoryStore::kFileName));
        if (db.open()) {
            QSqlQuery query(db);
            QStringList lines;
            if (query.exec(QStringLiteral("PRAGMA integrity_check")))
                while (query.next()) lines << query.value(0).toString();
            state.integrity = lines.join(QLatin1Char('\n'));
            if (query.exec(QStringLiteral("SELECT id FROM events"))) {
                state.events = 0;
                while (query.next()) {
                    state.ids.insert(query.value(0).toString());
                    ++state.events;
                }
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return state;
}

// A child writing `count` events with ids PREFIX-i into `folder`.
class Child {
  public:
    Child(const QString& folder, int count, const QString& prefix, QStringList extra = {}) {
        process_.start(QStringLiteral(HISTORY_CHILD_EXE),
                       QStringList{folder, QString::number(count), prefix} + extra);
    }
    ~Child() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(kWaitMs);
        }
    }
    bool Started() { return process_.waitForStarted(kWaitMs); }
    // Reads until `lines` lines came or the child ended; false when it ended first.
    bool WaitForLines(int lines) {
        for (;;) {
            Take();
            if (lines_.size() >= lines) return true;
            if (process_.state() == QProcess::NotRunning) return false;
            process_.waitForReadyRead(kWaitMs);
        }
    }
    void Send(const QByteArray& line) { process_.write(line); }
    void Kill() {
        process_.kill();
        process_.waitForFinished(kWaitMs);
        Take();
    }
    // Waits for the end; the exit code, or -1 for a crash or a child that did not end.
    int Finish() {
        if (!process_.waitForFinished(kWaitMs)) return -1;
        Take();
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    bool Crashed() const { return process_.exitStatus() == QProcess::CrashExit; }
    const QStringList& Lines() const { return lines_; }
    // The ids the child said it recorded.
    QStringList Ids(const QString& prefix) const {
        QStringList ids;
        for (const QString& line : lines_)
            if (line.startsWith(prefix + QLatin1Char('-'))) ids << line;
        return ids;
    }
    QString Errors() { return QString::fromLocal8Bit(process_.readAllStandardError()); }

  private:
    void Take() {
        // A line is written whole (one short write), so a killed child leaves no half line.
        while (process_.canReadLine()) lines_ << QString::fromUtf8(process_.readLine()).trimmed();
    }
    QProcess process_;
    QStringList lines_;
};

TEST(HistoryProcessTest, twoProcessesWritingAtOnce_keepEveryEventOnce) {
    QTemporaryDir dir;
    constexpr int kEach = 500;
    Child a(dir.path(), kEach, QStringLiteral("a"), {QStringLiteral("--wait-go")});
    Child b(dir.path(), kEach, QStringLiteral("b"), {QStringLiteral("--wait-go")});
    // Both have the store open before either writes, so that their writes overlap.
    ASSERT_TRUE(a.WaitForLines(1)) << a.Errors().toStdString();
    ASSERT_TRUE(b.WaitForLines(1)) << b.Errors().toStdString();
    ASSERT_EQ(a.Lines().front(), QStringLiteral("ready")) << a.Lines().join(' ').toStdString();
    ASSERT_EQ(b.Lines().front(), QStringLiteral("ready")) << b.Lines().join(' ').toStdString();
    a.Send("go\n");
    b.Send("go\n");
    EXPECT_EQ(a.Finish(), 0) << a.Lines().join(' ').toStdString();
    EXPECT_EQ(b.Finish(), 0) << b.Lines().join(' ').toStdString();
    const QStringList ids = a.Ids(QStringLiteral("a")) + b.Ids(QStringLiteral("b"));
    EXPECT_EQ(ids.size(), 2 * kEach);
    const QSet<QString> printed(ids.begin(), ids.end());
    EXPECT_EQ(printed.size(), 2 * kEach);
    const FileState file = ReadFile(dir.path());
    EXPECT_EQ(file.integrity, QStringLiteral("ok"));
    EXPECT_EQ(file.events, 2 * kEach);
    EXPECT_EQ(file.ids, printed);
}

// Both open a new database at once (so both try to make its schema) and then write the same 500
// sets at once: every event and every set is there once, the schema made once.
TEST(HistoryProcessTest, twoProcessesWritingToAServerAtOnce_keepEveryEventOnce) {
    FENROLA_PG_SERVER_OR_SKIP(server);
    const HistoryServer address = server->NewDatabase();
    constexpr int kEach = 500;
    Child a(address.Display(), kEach, QStringLiteral("a"), {QStringLiteral("--wait-go")});
    Child b(address.Display(), kEach, QStringLiteral("b"), {QStringLiteral("--wait-go")});
    ASSERT_TRUE(a.WaitForLines(1)) << a.Errors().toStdString();
    ASSERT_TRUE(b.WaitForLines(1)) << b.Errors().toStdString();
    ASSERT_EQ(a.Lines().front(), QStringLiteral("ready")) << a.Lines().join(' ').toStdString();
    ASSERT_EQ(b.Lines().front(), QStringLiteral("ready")) << b.Lines().join(' ').toStdString();
    a.Send("go\n");
    b.Send("go\n");
    EXPECT_EQ(a.Finish(), 0) << a.Lines().join(' ').toStdString();
    EXPECT_EQ(b.Finish(), 0) << b.Lines().join(' ').toStdString();
    const QStringList printed_ids = a.Ids(QStringLiteral("a")) + b.Ids(QStringLiteral("b"));
    EXPECT_EQ(printed_ids.size(), 2 * kEach);
    const QSet<QString> printed(printed_ids.begin(), printed_ids.end());
    EXPECT_EQ(printed.size(), 2 * kEach);

    QSet<QString> stored;
    int events = 0, sets = -1, migrations = -1;
    {
        QSqlDatabase db = server->Connect(QStringLiteral("process_test_server"), address.database);
        ASSERT_TRUE(db.isOpen());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT id FROM events")));
        while (query.next()) {
            stored.insert(query.value(0).toString());
            ++events;
        }
        if (query.exec(QStringLiteral("SELECT COUNT(*) FROM sets")) && query.next())
            sets = query.value(0).toInt();
        if (query.exec(QStringLiteral("SELECT COUNT(*) FROM schema_migrations")) && query.next())
            migrations = query.value(0).toInt();
        query = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("process_test_server"));
    EXPECT_EQ(events, 2 * kEach);
    EXPECT_EQ(stored, printed);
    EXPECT_EQ(sets, kEach);  // both wrote the same sets
    EXPECT_EQ(migrations, kHistorySchemaVersion);
}

TEST(HistoryProcessTest, writerKilledAtRandomMoments_leavesAWholeFileWithEveryKeptEvent) {
    QTemporaryDir dir;
    constexpr int kRounds = 30;
    std::mt19937 rng(19);
    QSet<QString> kept;
    int killed_while_opening = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const QString prefix = QStringLiteral("k%1").arg(round);
        Child child(dir.path(), 1'000'000, prefix);
        ASSERT_TRUE(child.Started());
        // 0: killed while the store opens (and, in round 0, makes the schema); else after that
        // many events, in the middle of writing the next.
        const int after = round % 6 == 0 ? 0 : 1 + static_cast<int>(rng() % 40);
        if (after == 0)
            ++killed_while_opening;
        else
            ASSERT_TRUE(child.WaitForLines(after)) << child.Errors().toStdString();
        child.Kill();
        EXPECT_TRUE(child.Crashed());
        const QStringList ids = child.Ids(prefix);
        EXPECT_GE(ids.size(), after);
        kept.unite(QSet<QString>(ids.begin(), ids.end()));

        const FileState file = ReadFile(dir.path());
        EXPECT_EQ(file.integrity, QStringLiteral("ok"));
        for (const QString& id : kept) EXPECT_TRUE(file.ids.contains(id)) << id.toStdString();
    }
    EXPECT_GT(killed_while_opening, 0);
    HistoryStore store(dir.path());
    EXPECT_TRUE(store.Available()) << store.Reason().toStdString();
    EXPECT_TRUE(store.MovedAside().isEmpty());
}

TEST(HistoryProcessTest, fullDisk_stopsRecordingWithTheReasonAndKeepsEverythingBefore) {
    struct Case {
        const char* name;
        QStringList limit;
    };
    const Case cases[] = {
        // The file system refuses to let the file grow (EFBIG), as a full disk would.
        {"file size limit", {QStringLiteral("--file-limit"), QStringLiteral("200000")}},
        // SQLite's own limit: "database or disk is full".
        {"page limit", {QStringLiteral("--page-limit"), QStringLiteral("40")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        Child before(dir.path(), 10, QStringLiteral("before"));
        ASSERT_EQ(before.Finish(), 0) << before.Errors().toStdString();

        Child full(dir.path(), 100'000, QStringLiteral("full"), c.limit);
        ASSERT_EQ(full.Finish(), 3)
            << full.Lines().join(' ').toStdString() << full.Errors().toStdString();
        const QStringList ids = full.Ids(QStringLiteral("full"));
        EXPECT_GT(ids.size(), 0);  // the limit leaves room for some
        ASSERT_FALSE(full.Lines().isEmpty());
        const QString failure = full.Lines().back();
        EXPECT_TRUE(failure.startsWith(
            QStringLiteral("failed %1 ").arg(static_cast<int>(HistoryFault::Full))))
            << failure.toStdString();
        EXPECT_TRUE(failure.contains(QStringLiteral("the disk is full"))) << failure.toStdString();

        const FileState file = ReadFile(dir.path());
        EXPECT_EQ(file.integrity, QStringLiteral("ok"));
        EXPECT_EQ(file.events, 10 + ids.size());
        for (const QString& id : before.Ids(QStringLiteral("before")) + ids)
            EXPECT_TRUE(file.ids.contains(id)) << id.toStdString();

        // With room again, recording resumes on the same file.
        Child after(dir.path(), 5, QStringLiteral("after"));
        EXPECT_EQ(after.Finish(), 0) << after.Lines().join(' ').toStdString();
        EXPECT_EQ(ReadFile(dir.path()).events, 15 + ids.size());
    }
}

}  // namespace
}  // namespace fenrola
