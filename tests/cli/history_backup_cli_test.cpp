// The command line's history keeping nothing back: history backup writes a consistent copy of the
// local history, readable by the user alone, never over another file, a link or a folder, and
// names pg_dump for a server; a damaged history moved aside is said with the kept copy's name;
// an event that neither the server nor the local queue takes is said with the event and both
// reasons, and counted at the end of the run.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <sstream>
#include <string>

#include "cli/cli.h"
#include "cli/cli_history.h"
#include "cli_run.h"
#include "history/history_place.h"
#include "history/history_store.h"

namespace fenrola::cli {
namespace {

// Each test's history in a data folder of its own, as $FENROLA04_DATA_DIR names it; no server.
class CliKeepTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        old_data_ = qgetenv("FENROLA04_DATA_DIR");
        old_config_ = qgetenv("FENROLA04_CONFIG_DIR");
        old_database_ = qgetenv("FENROLA04_DATABASE");
        qputenv("FENROLA04_DATA_DIR", dir_.path().toUtf8());
        qputenv("FENROLA04_CONFIG_DIR", dir_.path().toUtf8());
        qunsetenv("FENROLA04_DATABASE");
    }
    void TearDown() override {
        qputenv("FENROLA04_DATA_DIR", old_data_);
        qputenv("FENROLA04_CONFIG_DIR", old_config_);
        if (!old_database_.isEmpty()) qputenv("FENROLA04_DATABASE", old_database_);
    }
    QString Path(const QString& name) const { return dir_.filePath(name); }
    void Keep(int count) {
        HistoryStore store(dir_.path());
        for (int i = 0; i < count; ++i) {
            HistoryEvent event = HistoryEvent::Make(HistoryAction::Read);
            event.note = QStringLiteral("customer %1").arg(i);
            ASSERT_TRUE(store.Record(event)) << store.Reason().toStdString();
        }
    }
    QTemporaryDir dir_;
    QByteArray old_data_, old_config_, old_database_;
};

unsigned ModeOf(const QString& path) {
    struct stat seen {};
    if (::stat(QFile::encodeName(path).constData(), &seen) != 0) return 0;
    return seen.st_mode & 07777;
}

// Events of a copy, read as a history of its own.
int EventsIn(const QString& copy) {
    QTemporaryDir folder;
    if (!QFile::copy(copy, folder.filePath(HistoryStore::kFileName))) return -1;
    HistoryStore store(folder.path(), HistoryStore::kBusyTimeoutMs, HistoryStore::Mode::Reader);
    return store.CountRows(QStringLiteral("events"));
}

TEST_F(CliKeepTest, backup_copiesTheWholeHistoryReadableByTheUserAlone) {
    Keep(3);
    // Another connection holds events in the write-ahead log, as the running window does.
    QSqlDatabase window = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "window");
    window.setDatabaseName(Path(HistoryStore::kFileName));
    ASSERT_TRUE(window.open());
    ASSERT_TRUE(QSqlQuery(window).exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")));
    {
        HistoryStore more(dir_.path());
        HistoryEvent event = HistoryEvent::Make(HistoryAction::Save);
        ASSERT_TRUE(more.Record(event));
    }
    const mode_t umask_before = ::umask(0);  // a umask that would leave the copy open to all
    const CliRun r = Cli({"history", "backup", Path("copy.sqlite").toStdString()});
    ::umask(umask_before);
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_TRUE(Contains(r.out, "copy.sqlite: a copy of the history ")) << r.out;
    EXPECT_TRUE(Contains(r.out, ", 4 events")) << r.out;
    EXPECT_EQ(EventsIn(Path("copy.sqlite")), 4);
    EXPECT_EQ(ModeOf(Path("copy.sqlite")), 0600u);
    window.close();
    window = QSqlDatabase();
    QSqlDatabase::removeDatabase("window");
}

TEST_F(CliKeepTest, backup_refusesEveryTargetItMightHarmAndLeavesItAsItIs) {
    Keep(1);
    struct Case {
        const char* name;
        void (*make)(const QString& target, const QString& folder);
        const char* said;
        int status;
    };
    const Case cases[] = {
        {"a file with contents",
         [](const QString& target, const QString&) {
             QFile file(target);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("the customer's other data");
         },
         "exists; a copy never goes over a file", kExitFailed},
        {"a link",
         [](const QString& target, const QString& folder) {
             ASSERT_TRUE(QFile::link(QDir(folder).filePath("elsewhere"), target));
         },
         "is not a regular file", kExitFailed},
        {"a folder",
         [](const QString& target, const QString&) { ASSERT_TRUE(QDir().mkpath(target)); },
         "is not a regular file", kExitFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("copy"));
        c.make(target, folder.path());
        const QFileInfo before(target);
        const QByteArray bytes = before.isFile() ? [&] {
            QFile f(target);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }()
                                                 : QByteArray();
        const CliRun r = Cli({"history", "backup", target.toStdString()});
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(Contains(r.err, c.said)) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_FALSE(QFileInfo::exists(folder.filePath("elsewhere")));
        if (before.isFile() && !before.isSymLink()) {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), bytes);
        }
    }
    // An empty file of the user's own is as good as a new one.
    const QString empty = Path(QStringLiteral("empty.sqlite"));
    {
        QFile file(empty);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::setPermissions(
        empty, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    const CliRun r = Cli({"history", "backup", empty.toStdString()});
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(EventsIn(empty), 1);
    EXPECT_EQ(ModeOf(empty), 0600u);
}

TEST_F(CliKeepTest, backupOfAServer_namesPgDumpAndWritesNothing) {
    const CliRun r = Cli({"history", "backup", Path("copy").toStdString(), "--database",
                          "postgresql://bench@dbhost:5432/workshop"});
    EXPECT_EQ(r.status, kExitFailed);
    EXPECT_TRUE(Contains(r.err, "pg_dump")) << r.err;
    EXPECT_TRUE(Contains(r.err, "workshop")) << r.err;
    EXPECT_FALSE(QFileInfo::exists(Path("copy")));
}

TEST_F(CliKeepTest, damagedHistory_movedAsideIsSaidWithTheKeptCopy) {
    {
        QFile damaged(Path(HistoryStore::kFileName));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray(8192, 'x'));
        // The user's alone, so that the damage is the one thing said.
        ASSERT_TRUE(damaged.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    }
    const CliRun r = Cli({"history"});
    EXPECT_EQ(r.status, kExitOk) << r.err;
    const QStringList kept =
        QDir(dir_.path()).entryList({QStringLiteral("history.sqlite.damaged-*")});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(Contains(r.err, "was damaged")) << r.err;
    EXPECT_TRUE(Contains(r.err, Path(kept[0]).toStdString())) << r.err;
}

TEST_F(CliKeepTest, eventNeitherServerNorQueueTakes_isSaidWithTheEventAndCounted) {
    // A server that refuses at once, and a queue whose folder cannot be made (a file in its way).
    HistoryPlace place = HistoryPlace::FromAddress(
        QStringLiteral("postgresql://fenrola@127.0.0.1:1/history"), dir_.path());
    ASSERT_TRUE(place.OnServer());
    {
        QFile blocker(Path(QStringLiteral("queue")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    std::ostringstream out, err;
    CliIo io{out, err, false};
    HistoryEvent first = HistoryEvent::Make(HistoryAction::RestorePoint);
    HistoryEvent second = HistoryEvent::Make(HistoryAction::Program);
    {
        CliHistory history(io, place, 100);
        history.Record(first);
        history.Record(second);
    }
    const std::string said = err.str();
    const auto at = [](const HistoryEvent& event) {
        return QDateTime::fromMSecsSinceEpoch(event.time_ms)
            .toLocalTime()
            .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
            .toStdString();
    };
    EXPECT_TRUE(Contains(said, "the restore point at " + at(first) + " is not kept")) << said;
    EXPECT_TRUE(Contains(said, "the program at " + at(second) + " is not kept")) << said;
    EXPECT_TRUE(Contains(said, "cannot keep it either: The folder ")) << said;
    EXPECT_TRUE(Contains(said, "2 events of this run not kept in the history")) << said;
}

}  // namespace
}  // namespace fenrola::cli
