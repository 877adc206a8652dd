// The writer off the caller's thread: what the caller records is only queued, and after a flush
// every event is in the store, in order, with its note; a full disk is said and its events kept
// until there is room; a damaged file is reported as moved aside.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <vector>

#include "held_lock.h"
#include "history/history_place.h"
#include "history/history_store.h"
#include "history/history_writer.h"

namespace fenrola {
namespace {

using testing::HeldLock;

TEST(HistoryWriterTest, recordsFromTheCallerThread_areAllStoredAfterAFlush) {
    QTemporaryDir dir;
    constexpr int kEvents = 100;
    std::vector<QString> ids;
    {
        HistoryWriter writer(dir.path());
        for (int i = 0; i < kEvents; ++i) {
            HistoryEvent event = HistoryEvent::Make(HistoryAction::Tuning);
            event.time_ms = i;
            ParameterImage image;
            image.at(2, 0) = static_cast<std::uint8_t>(i % 10);
            event.TakeImage(image);
            ids.insert(ids.begin(), event.id);
            writer.Record(event);
        }
        writer.SetNote(ids.back(), QStringLiteral("first of the run"));
        writer.Flush();
        EXPECT_TRUE(writer.Available()) << writer.Reason().toStdString();
        EXPECT_EQ(writer.Failures(), 0);
        std::vector<HistoryEvent> seen;
        int sets = 0;
        writer.Post([&](HistoryStore& store) {
            seen = store.Query({});
            sets = store.CountRows(QStringLiteral("sets"));
        });
        writer.Flush();
        ASSERT_EQ(seen.size(), ids.size());
        for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(seen[i].id, ids[i]);
        EXPECT_EQ(seen.back().note, QStringLiteral("first of the run"));
        EXPECT_EQ(sets, 10);
    }
    // Closed with the writer: another store reads the same.
    HistoryStore store(dir.path());
    EXPECT_EQ(store.CountRows(QStringLiteral("events")), kEvents);
}

TEST(HistoryWriterTest, eventsOfALockedFile_areWrittenOnceTheLockIsGone) {
    QTemporaryDir dir;
    { HistoryStore make(dir.path()); }
    HeldLock lock(dir.filePath(HistoryStore::kFileName), QStringLiteral("writer_holder"));
    ASSERT_TRUE(lock.Held());
    std::vector<QString> ids;
    constexpr int kShortWaitMs = 20;
    HistoryWriter writer(dir.path(), kShortWaitMs);
    for (int i = 0; i < 3; ++i) {
        HistoryEvent event = HistoryEvent::Make(HistoryAction::Program);
        event.time_ms = i;
        ids.insert(ids.begin(), event.id);
        writer.Record(event);
        // The same event again, as a caller's retry would send it.
        if (i == 1) writer.Record(event);
    }
    writer.Flush();
    EXPECT_FALSE(writer.Available());
    EXPECT_EQ(writer.Pending(), 4);
    EXPECT_GT(writer.Failures(), 0);
    lock.Release();

    HistoryEvent last = HistoryEvent::Make(HistoryAction::Save);
    last.time_ms = 3;
    ids.insert(ids.begin(), last.id);
    writer.Record(last);
    writer.Flush();
    EXPECT_TRUE(writer.Available());
    EXPECT_EQ(writer.Pending(), 0);
    EXPECT_EQ(writer.Dropped(), 0);
    std::vector<QString> stored;
    writer.Post([&](HistoryStore& store) {
        for (const HistoryEvent& e : store.Query({})) stored.push_back(e.id);
    });
    writer.Flush();
    EXPECT_EQ(stored, ids);
}

// Sets the page limit of the writer's connection; on the writer's thread, which owns it.
void LimitPages(HistoryWriter& writer, int more_pages) {
    writer.Post([more_pages](HistoryStore&) {
        for (const QString& name : QSqlDatabase::connectionNames()) {
            QSqlQuery query(QSqlDatabase::database(name));
            if (query.exec(QStringLiteral("PRAGMA page_count")) && query.next())
                query.exec(QStringLiteral("PRAGMA max_page_count = %1")
                               .arg(query.value(0).toInt() + more_pages));
        }
    });
}

TEST(HistoryWriterTest, fullDisk_saysSoAndKeepsTheEventsUntilThereIsRoom) {
    QTemporaryDir dir;
    HistoryWriter writer(dir.path());
    HistoryEvent first = HistoryEvent::Make(HistoryAction::Read);
    first.time_ms = 0;
    writer.Record(first);
    LimitPages(writer, 0);
    std::vector<QString> ids{first.id};
    // Distinct sets of 500 bytes each: the file must grow before the last of them is kept.
    constexpr int kEvents = 30;
    for (int i = 1; i <= kEvents; ++i) {
        HistoryEvent event = HistoryEvent::Make(HistoryAction::Program);
        event.time_ms = i;
        ParameterImage image;
        image.at(1, 0) = static_cast<std::uint8_t>(i);
        event.TakeImage(image);
        ids.insert(ids.begin(), event.id);
        writer.Record(event);
    }
    writer.Flush();
    EXPECT_TRUE(writer.Available());
    const int pending = writer.Pending();
    EXPECT_GT(pending, 0);
    EXPECT_TRUE(writer.Reason().contains(QStringLiteral("the disk is full")))
        << writer.Reason().toStdString();
    HistoryFault fault = HistoryFault::None;
    int stored = 0;
    writer.Post([&](HistoryStore& store) {
        fault = store.Fault();
        stored = store.CountRows(QStringLiteral("events"));
    });
    writer.Flush();
    EXPECT_EQ(fault, HistoryFault::Full);
    EXPECT_EQ(stored + pending, 1 + kEvents);

    LimitPages(writer, 1000);
    HistoryEvent last = HistoryEvent::Make(HistoryAction::Save);
    last.time_ms = kEvents + 1;
    ids.insert(ids.begin(), last.id);
    writer.Record(last);
    std::vector<QString> kept;
    writer.Post([&](HistoryStore& store) {
        fault = store.Fault();
        for (const HistoryEvent& e : store.Query({})) kept.push_back(e.id);
    });
    writer.Flush();
    EXPECT_EQ(writer.Pending(), 0);
    EXPECT_EQ(fault, HistoryFault::None);
    EXPECT_EQ(kept, ids);
}

TEST(HistoryWriterTest, unavailableStore_countsFailuresAndSaysWhy) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("file"));
    QFile file(folder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    HistoryWriter writer(folder);
    writer.Record(HistoryEvent::Make(HistoryAction::Read));
    writer.Flush();
    EXPECT_FALSE(writer.Available());
    EXPECT_EQ(writer.Failures(), 1);
    EXPECT_FALSE(writer.Reason().isEmpty());
}

// Whoever shows the state learns, once the store has opened, why it is unavailable.
TEST(HistoryWriterTest, faultOfTheStore_isKnownOnceItHasOpened) {
    struct Case {
        const char* name;
        bool folder_is_file;
        HistoryFault fault;
    };
    const Case cases[] = {{"usable", false, HistoryFault::None},
                          {"folder is a file", true, HistoryFault::FolderUnavailable}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("history"));
        if (c.folder_is_file) {
            QFile file(folder);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        HistoryWriter writer(folder);
        writer.Flush();
        EXPECT_TRUE(writer.Started());
        EXPECT_EQ(writer.Fault(), c.fault);
        EXPECT_EQ(writer.Available(), c.fault == HistoryFault::None);
        writer.Record(HistoryEvent::Make(HistoryAction::Read));
        writer.Flush();
        EXPECT_EQ(writer.Fault(), c.fault);  // as of the last job too
    }
}

TEST(HistoryWriterTest, damagedFile_isReportedAsMovedAside) {
    QTemporaryDir dir;
    QFile file(dir.filePath(HistoryStore::kFileName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(5000, 'x'));
    file.close();
    HistoryWriter writer(dir.path());
    writer.Flush();
    EXPECT_TRUE(writer.Available());
    EXPECT_TRUE(QFile::exists(writer.MovedAside()));
}

// A writer that ends while the file is locked keeps what it could not write in the local queue;
// the next writer writes it first, each once.
TEST(HistoryWriterTest, eventsStillWaitingAtTheEnd_areWrittenAtTheNextStart) {
    QTemporaryDir dir;
    { HistoryStore make(dir.path()); }
    HeldLock lock(dir.filePath(HistoryStore::kFileName), QStringLiteral("end_holder"));
    ASSERT_TRUE(lock.Held());
    std::vector<QString> ids;
    {
        constexpr int kShortWaitMs = 20;
        HistoryWriter writer(dir.path(), kShortWaitMs);
        for (int i = 0; i < 3; ++i) {
            HistoryEvent event = HistoryEvent::Make(HistoryAction::Read);
            event.time_ms = i;
            ids.insert(ids.begin(), event.id);
            writer.Record(event);
        }
        writer.Flush();
        EXPECT_EQ(writer.Pending(), 3);
    }
    lock.Release();
    {
        HistoryStore store(dir.path());
        EXPECT_EQ(store.CountRows(QStringLiteral("events")), 0);
    }
    {
        HistoryWriter writer(dir.path());
        writer.Flush();
        EXPECT_EQ(writer.Pending(), 0);
        EXPECT_EQ(writer.Failures(), 0);
    }
    // Again: nothing is written twice.
    { HistoryWriter writer(dir.path()); }
    HistoryStore store(dir.path());
    std::vector<QString> stored;
    for (const HistoryEvent& e : store.Query({})) stored.push_back(e.id);
    EXPECT_EQ(stored, ids);
}

// Neither the server nor the local queue (its folder blocked by a file) takes the events: each is
// said with the event and both reasons and kept in memory; what is still there at the end is
// counted.
TEST(HistoryWriterTest, eventsNeitherServerNorQueueTakes_areSaidEachAndCountedAtTheEnd) {
    QTemporaryDir dir;
    const HistoryPlace place = HistoryPlace::FromAddress(
        QStringLiteral("postgresql://fenrola@127.0.0.1:1/history"), dir.path());
    ASSERT_TRUE(place.OnServer());
    {
        QFile blocker(dir.filePath(QStringLiteral("queue")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    HistoryWriter writer(place, 100, 1);
    HistoryEvent first = HistoryEvent::Make(HistoryAction::Read);
    HistoryEvent second = HistoryEvent::Make(HistoryAction::Save);
    second.file = QStringLiteral("/sets/customer.ign");
    writer.Record(first);
    writer.Record(second);
    writer.Flush();
    EXPECT_EQ(writer.Pending(), 2);
    const std::vector<QString> said = writer.Unqueued();
    ASSERT_EQ(said.size(), 2u);
    EXPECT_TRUE(said[0].startsWith(DescribeEvent(first) + QStringLiteral(": ")))
        << said[0].toStdString();
    EXPECT_TRUE(said[1].startsWith(DescribeEvent(second) + QStringLiteral(": ")))
        << said[1].toStdString();
    EXPECT_TRUE(said[1].contains(QStringLiteral("/sets/customer.ign")));
    for (const QString& text : said) {
        EXPECT_TRUE(text.contains(QStringLiteral("127.0.0.1"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("cannot keep it either: The folder ")))
            << text.toStdString();
    }
    writer.Close();
    EXPECT_EQ(writer.Lost(), 2);
    EXPECT_TRUE(writer.LostReason().contains(QStringLiteral("cannot be made")))
        << writer.LostReason().toStdString();
}

// Idle after writing, the writer copies the write-ahead log into the file: a plain copy of the
// file alone, taken while the writer still has it open, holds every event and note.
TEST(HistoryWriterTest, idleWriter_leavesEveryEventInTheFileItself) {
    QTemporaryDir dir;
    HistoryWriter writer(HistoryPlace::InFolder(dir.path()), HistoryStore::kBusyTimeoutMs,
                         HistoryStore::kConnectTimeoutS, 0);
    std::vector<QString> ids;
    for (int i = 0; i < 5; ++i) {
        HistoryEvent event = HistoryEvent::Make(HistoryAction::Program);
        ParameterImage image;
        image.at(1, 0) = static_cast<std::uint8_t>(i);
        event.TakeImage(image);
        ids.push_back(event.id);
        writer.Record(event);
    }
    writer.SetNote(ids[0], QStringLiteral("J. Smith"));
    writer.Flush();
    QTemporaryDir copy;
    ASSERT_TRUE(
        QFile::copy(dir.filePath(HistoryStore::kFileName), copy.filePath(HistoryStore::kFileName)));
    HistoryStore store(copy.path(), HistoryStore::kBusyTimeoutMs, HistoryStore::Mode::Reader);
    ASSERT_TRUE(store.Available()) << store.Reason().toStdString();
    EXPECT_EQ(store.CountRows(QStringLiteral("events")), 5);
    HistoryFilter noted;
    noted.note = QStringLiteral("Smith");
    EXPECT_EQ(store.Query(noted).size(), 1u);
}

}  // namespace
}  // namespace fenrola
