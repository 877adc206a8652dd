// What the history says when it cannot write: a lock another program holds too long is said as the
// history being locked by another program (SQLite's busy file at opening and at a write, a
// PostgreSQL lock that outlasts lock_timeout), not in the driver's words alone; a full disk is said
// as a full disk, also at opening, where SQLite says only "disk I/O error" (on a small tmpfs, where
// one can be mounted: root in CI).

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>

#include "held_lock.h"
#include "history/history_event.h"
#include "history/history_store.h"
#include "pg_server.h"

namespace fenrola {
namespace {

using testing::HeldLock;

constexpr int kShortWaitMs = 100;
constexpr const char* kLockedText = "is locked by another program";

HistoryEvent Event(const char* id) {
    HistoryEvent event;
    event.id = QString::fromLatin1(id);
    event.time_ms = 1;
    event.action = HistoryAction::Read;
    return event;
}

TEST(HistoryCauseTest, sqliteLockHeldElsewhere_isSaidAsLockedByAnotherProgram) {
    QTemporaryDir dir;
    HistoryStore store(dir.path(), kShortWaitMs);
    ASSERT_TRUE(store.Available()) << store.Reason().toStdString();
    {
        HeldLock holder(dir.filePath(HistoryStore::kFileName), QStringLiteral("holder"));
        ASSERT_TRUE(holder.Held());
        // A write: the store stays open and says why the event was not kept.
        EXPECT_FALSE(store.Record(Event("held")));
        EXPECT_TRUE(store.Available());
        EXPECT_EQ(store.Fault(), HistoryFault::Locked);
        EXPECT_TRUE(store.Reason().contains(QLatin1String(kLockedText)))
            << store.Reason().toStdString();
        EXPECT_TRUE(store.Reason().contains(store.Path())) << store.Reason().toStdString();
        // A note, too.
        EXPECT_FALSE(store.SetNote(QStringLiteral("x"), QStringLiteral("n")));
        EXPECT_TRUE(store.Reason().contains(QLatin1String(kLockedText)))
            << store.Reason().toStdString();
    }
    // Opening: the history is not brought up to date under another's lock.
    QTemporaryDir fresh;
    QSqlDatabase made = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("new"));
    made.setDatabaseName(fresh.filePath(HistoryStore::kFileName));
    ASSERT_TRUE(made.open());
    ASSERT_TRUE(QSqlQuery(made).exec(QStringLiteral("PRAGMA journal_mode=WAL")));
    ASSERT_TRUE(QSqlQuery(made).exec(QStringLiteral("BEGIN EXCLUSIVE")));
    ASSERT_TRUE(QSqlQuery(made).exec(QStringLiteral("CREATE TABLE other (x)")));
    {
        HistoryStore second(fresh.path(), kShortWaitMs);
        EXPECT_FALSE(second.Available());
        EXPECT_EQ(second.Fault(), HistoryFault::Locked);
        EXPECT_TRUE(second.Reason().contains(QLatin1String(kLockedText)))
            << second.Reason().toStdString();
    }
    QSqlQuery(made).exec(QStringLiteral("ROLLBACK"));
    made.close();
    made = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("new"));
    // Free again: the next write is kept and the fault is gone.
    EXPECT_TRUE(store.Record(Event("free")));
    EXPECT_EQ(store.Fault(), HistoryFault::None);
}

TEST(HistoryCauseTest, postgresLockBeyondLockTimeout_isSaidAsLockedByAnotherProgram) {
    FENROLA_PG_SERVER_OR_SKIP(server);
    const HistoryServer address = server->NewDatabase();
    HistoryStore store(address, kShortWaitMs);
    ASSERT_TRUE(store.Available()) << store.Reason().toStdString();
    HeldLock other(server->Connect(QStringLiteral("pg_holder"), address.database),
                   {"BEGIN", "LOCK TABLE events IN ACCESS EXCLUSIVE MODE"});
    ASSERT_TRUE(other.Held());
    EXPECT_FALSE(store.Record(Event("held")));
    EXPECT_EQ(store.Fault(), HistoryFault::Locked);
    EXPECT_TRUE(store.Reason().contains(QLatin1String(kLockedText)))
        << store.Reason().toStdString();
    EXPECT_TRUE(store.Reason().contains(store.Path())) << store.Reason().toStdString();
    other.Release();
    EXPECT_TRUE(store.Record(Event("free"))) << store.Reason().toStdString();
    EXPECT_EQ(store.Fault(), HistoryFault::None);
}

// Reads wait for the same lock: each says the lock, not the driver's "syntax error" for a statement
// the server never prepared, and the history stays usable for the next call.
TEST(HistoryCauseTest, postgresLockBeyondLockTimeout_isSaidAsLockedWhenReading) {
    FENROLA_PG_SERVER_OR_SKIP(server);
    const HistoryServer address = server->NewDatabase();
    HistoryStore store(address, kShortWaitMs);
    ASSERT_TRUE(store.Available()) << store.Reason().toStdString();
    HistoryEvent kept = Event("kept");
    kept.unit = UnitIdentity{QStringLiteral("FNR"), 4, QStringLiteral(" 7. 3.2003"),
                             QStringLiteral("09:05"), QStringLiteral("bench unit")};
    kept.set = ParameterImage{};
    ASSERT_TRUE(store.Record(kept)) << store.Reason().toStdString();
    struct Read {
        const char* name;
        std::function<bool()> found;  // whether the read returned the kept event or its set
    };
    const Read reads[] = {
        {"Query", [&] { return !store.Query({}).empty(); }},
        {"InStoredOrder", [&] { return !store.InStoredOrder(10).empty(); }},
        {"SetOf", [&] { return store.SetOf(QStringLiteral("kept")).has_value(); }},
        {"LastForUnit", [&] { return store.LastForUnit(*kept.unit).has_value(); }},
    };
    HeldLock other(server->Connect(QStringLiteral("pg_reader_holder"), address.database),
                   {"BEGIN", "LOCK TABLE events, sets IN ACCESS EXCLUSIVE MODE"});
    ASSERT_TRUE(other.Held());
    for (const Read& read : reads) {
        SCOPED_TRACE(read.name);
        EXPECT_FALSE(read.found());
        EXPECT_TRUE(store.Reason().contains(QLatin1String(kLockedText)))
            << store.Reason().toStdString();
        EXPECT_TRUE(store.Available());
    }
    other.Release();
    for (const Read& read : reads) {
        SCOPED_TRACE(read.name);
        EXPECT_TRUE(read.found()) << store.Reason().toStdString();
    }
}

// A tmpfs of a few hundred kilobytes; only root may mount one, and only where the system lets it.
class SmallDisk {
  public:
    SmallDisk() {
        if (::geteuid() != 0 || !dir_.isValid()) return;
        const QByteArray path = QFile::encodeName(dir_.path());
        mounted_ = ::mount("tmpfs", path.constData(), "tmpfs", 0, "size=384k") == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    bool Mounted() const { return mounted_; }
    QString Path() const { return dir_.path(); }
    // Takes every byte left.
    void Fill() const {
        QFile filler(QDir(dir_.path()).filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly)) return;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }

  private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};

TEST(HistoryCauseTest, fullDisk_isSaidAsAFullDiskAtOpeningAndAtAWrite) {
    SmallDisk disk;
    if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
    const QString folder = QDir(disk.Path()).filePath(QStringLiteral("history"));
    {
        HistoryStore store(folder);
        ASSERT_TRUE(store.Available()) << store.Reason().toStdString();
        ASSERT_TRUE(store.Record(Event("before")));
    }
    disk.Fill();
    {
        // Writing on: the event is not kept, the store says why.
        HistoryStore store(folder);
        if (store.Available()) {
            HistoryEvent big = Event("big");
            big.note = QString(200000, QLatin1Char('n'));
            EXPECT_FALSE(store.Record(big));
            EXPECT_EQ(store.Fault(), HistoryFault::Full);
            EXPECT_TRUE(store.Reason().contains(QStringLiteral("the disk is full")))
                << store.Reason().toStdString();
        } else {
            // SQLite could not even make the write-ahead log's files: still a full disk.
            EXPECT_EQ(store.Fault(), HistoryFault::Full) << store.Reason().toStdString();
            EXPECT_TRUE(store.Reason().contains(QStringLiteral("the disk is full")))
                << store.Reason().toStdString();
        }
    }
    QFile::remove(QDir(folder).filePath(QStringLiteral("history.sqlite-wal")));
    QFile::remove(QDir(folder).filePath(QStringLiteral("history.sqlite-shm")));
    for (const HistoryStore::Mode mode : {HistoryStore::Mode::Writer, HistoryStore::Mode::Reader}) {
        SCOPED_TRACE(mode == HistoryStore::Mode::Writer ? "writer" : "reader");
        HistoryStore store(folder, HistoryStore::kBusyTimeoutMs, mode);
        EXPECT_FALSE(store.Available());
        EXPECT_EQ(store.Fault(), HistoryFault::Full);
        EXPECT_TRUE(store.Reason().contains(QStringLiteral("the disk is full")))
            << store.Reason().toStdString();
    }
    QFile::remove(QDir(disk.Path()).filePath(QStringLiteral("filler")));
    HistoryStore store(folder);
    EXPECT_TRUE(store.Available()) << store.Reason().toStdString();
    EXPECT_EQ(store.CountRows(QStringLiteral("events")), 1);
}

}  // namespace
}  // namespace fenrola
