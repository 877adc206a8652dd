// The window's reader: the server's events and the local queue's merged newest first, once each,
// the waiting ones named; jobs answered in the order asked; only the newest listing answered; a
// server that never answers holds neither the caller nor the reader's end; on a real server,
// the sets of waiting events come from the queue and a stopped server leaves the queue's events
// listed with its reason, and a restarted one is read again.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

#include "history/history_place.h"
#include "history/history_reader.h"
#include "history/history_store.h"
#include "model/image_layout.h"
#include "pg_server.h"

namespace fenrola {
namespace {

using test::PgServer;

ParameterImage MakeImage(int seed) {
    ParameterImage image;
    for (int i = kPageSize; i < kImageSize; ++i) image[i] = static_cast<std::uint8_t>(i * 3 + seed);
    return image;
}

HistoryEvent MakeEvent(const char* id, qint64 time_ms, int seed = 0) {
    HistoryEvent event;
    event.id = QLatin1String(id);
    event.time_ms = time_ms;
    event.action = HistoryAction::Read;
    event.set = MakeImage(seed);
    return event;
}

QStringList Ids(const std::vector<HistoryEvent>& events) {
    QStringList ids;
    for (const HistoryEvent& e : events) ids << e.id;
    return ids;
}

QStringList Sorted(const QSet<QString>& ids) {
    QStringList list(ids.begin(), ids.end());
    list.sort();
    return list;
}

TEST(MergeWaiting, listsBothNewestFirstOnceEachWithinTheLimit) {
    struct Case {
        const char* name;
        std::vector<HistoryEvent> server;
        std::vector<HistoryEvent> queued;
        int limit;
        QStringList ids;
        QStringList waiting;
    };
    const Case cases[] = {
        {"server only", {MakeEvent("s2", 20), MakeEvent("s1", 10)}, {}, 10, {"s2", "s1"}, {}},
        {"queue only",
         {},
         {MakeEvent("q2", 20), MakeEvent("q1", 10)},
         10,
         {"q2", "q1"},
         {"q1", "q2"}},
        {"interleaved by time",
         {MakeEvent("s3", 30), MakeEvent("s1", 10)},
         {MakeEvent("q4", 40), MakeEvent("q2", 20)},
         10,
         {"q4", "s3", "q2", "s1"},
         {"q2", "q4"}},
        {"sent between the reads: once, as the server's",
         {MakeEvent("b", 20), MakeEvent("s1", 10)},
         {MakeEvent("q3", 30), MakeEvent("b", 20)},
         10,
         {"q3", "b", "s1"},
         {"q3"}},
        {"the same time: the server's first",
         {MakeEvent("s", 10)},
         {MakeEvent("q", 10)},
         10,
         {"s", "q"},
         {"q"}},
        {"the limit cuts the merged list",
         {MakeEvent("s3", 30), MakeEvent("s1", 10)},
         {MakeEvent("q4", 40), MakeEvent("q2", 20)},
         3,
         {"q4", "s3", "q2"},
         {"q2", "q4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSet<QString> waiting;
        const auto merged = MergeWaiting(c.server, c.queued, c.limit, waiting);
        EXPECT_EQ(Ids(merged), c.ids);
        EXPECT_EQ(Sorted(waiting), c.waiting);
    }
}

class HistoryReaderTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The answers come through an event loop, as in the window.
        static int argc = 1;
        static char name[] = "test_history";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }
    // Processes events until `done`, within a generous bound.
    template <typename Done>
    static bool Until(Done done, int limit_ms = 30000) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < limit_ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
    // Events that may still be posted are delivered.
    static void Drain(HistoryReader& reader) {
        reader.Flush();
        QCoreApplication::processEvents();
    }
    HistoryPlace Local() {
        HistoryPlace place = HistoryPlace::InFolder(dir.filePath(QStringLiteral("history")));
        HistoryStore store(place.folder);
        EXPECT_TRUE(store.Available()) << store.Reason().toStdString();
        for (const char* id : {"a", "b", "c"}) EXPECT_TRUE(store.Record(MakeEvent(id, id[0])));
        return place;
    }
    static HistoryFilter Only(const char* id) {
        HistoryFilter filter;
        filter.id_prefix = QLatin1String(id);
        return filter;
    }

    QTemporaryDir dir;
    QObject context;
};

TEST_F(HistoryReaderTest, jobs_areAnsweredInTheOrderAsked) {
    HistoryReader reader(Local(), 300);
    QStringList answers;
    reader.SetsOf({"a"}, &context, [&](HistoryReader::Sets sets) {
        ASSERT_EQ(sets.sets.size(), 1u);
        EXPECT_EQ(sets.sets[0], std::optional(MakeImage(0)));
        answers << "sets a";
    });
    reader.List({}, &context, [&](HistoryReader::Listing listing) {
        EXPECT_TRUE(listing.available);
        EXPECT_EQ(Ids(listing.events), (QStringList{"c", "b", "a"}));
        EXPECT_TRUE(listing.waiting.isEmpty());  // no queue beside a local file
        answers << "list";
    });
    reader.SetsOf({"b", "none"}, &context, [&](HistoryReader::Sets sets) {
        ASSERT_EQ(sets.sets.size(), 2u);
        EXPECT_TRUE(sets.sets[0].has_value());
        EXPECT_FALSE(sets.sets[1].has_value());
        answers << "sets b";
    });
    ASSERT_TRUE(Until([&] { return answers.size() == 3; })) << answers.join(", ").toStdString();
    Drain(reader);
    EXPECT_EQ(answers, (QStringList{"sets a", "list", "sets b"}));
}

// Before the first event, or while the writer makes the file, the history is empty, not
// unavailable; a file that is no database still is.
TEST_F(HistoryReaderTest, nothingRecordedYet_listsEmptyAndAvailable) {
    struct Case {
        const char* name;
        QByteArray file;  // the file's bytes; null: no file
        bool available;
    };
    const Case cases[] = {
        {"no file", QByteArray(), true},
        {"the empty file a writer begins with", QByteArray(""), true},
        {"not a database", QByteArray(4096, 'x'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const HistoryPlace place = HistoryPlace::InFolder(folder.path());
        if (!c.file.isNull()) {
            QFile file(QDir(folder.path()).filePath(QLatin1String(HistoryStore::kFileName)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(c.file), c.file.size());
            file.close();
        }
        HistoryReader reader(place, 300);
        std::optional<HistoryReader::Listing> answer;
        reader.List({}, &context, [&](HistoryReader::Listing listing) { answer = listing; });
        ASSERT_TRUE(Until([&] { return answer.has_value(); }));
        Drain(reader);
        EXPECT_EQ(answer->available, c.available) << answer->reason.toStdString();
        EXPECT_EQ(answer->fault == HistoryFault::None, c.available);
        EXPECT_TRUE(answer->events.empty());
    }
}

TEST_F(HistoryReaderTest, newestListing_isTheOnlyOneAnswered) {
    HistoryReader reader(Local(), 300);
    QStringList answers;
    const auto list = [&](const char* id) {
        reader.List(Only(id), &context, [&answers](HistoryReader::Listing listing) {
            answers << Ids(listing.events).join(QLatin1Char(','));
        });
    };
    // Asked while the reader is busy: those not begun give way to the newest.
    std::mutex mutex;
    std::condition_variable released;
    bool go = false;
    reader.Post([&] {
        std::unique_lock lock(mutex);
        released.wait(lock, [&] { return go; });
    });
    list("a");
    list("b");
    list("c");
    {
        std::lock_guard lock(mutex);
        go = true;
    }
    released.notify_all();
    ASSERT_TRUE(Until([&] { return !answers.isEmpty(); }));
    Drain(reader);
    EXPECT_EQ(answers, QStringList{"c"});

    // An answer read but not yet handed over when a newer is asked is dropped.
    answers.clear();
    list("a");
    reader.Flush();
    list("b");
    ASSERT_TRUE(Until([&] { return !answers.isEmpty(); }));
    Drain(reader);
    EXPECT_EQ(answers, QStringList{"b"});
}

TEST_F(HistoryReaderTest, serverThatNeverAnswers_holdsNeitherTheCallerNorTheEnd) {
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        GTEST_SKIP() << "libqt6sql6-psql is not installed (scripts/deps.sh installs it)";
    test::SilentServer silent;
    ASSERT_TRUE(silent.Ok());
    const HistoryPlace place{dir.path(), silent.Address(), {}};
    {
        HistoryReader reader(place, 100, 2);
        std::optional<HistoryReader::Listing> listed;
        std::optional<HistoryReader::Sets> sets;
        reader.List({}, &context, [&](HistoryReader::Listing l) { listed = std::move(l); });
        reader.SetsOf({"a"}, &context, [&](HistoryReader::Sets s) { sets = std::move(s); });
        // Both asked and returned while the reader still waits for the server's answer.
        EXPECT_FALSE(reader.Idle());
        EXPECT_FALSE(listed.has_value());
        ASSERT_TRUE(Until([&] { return listed && sets; }));
        EXPECT_FALSE(listed->available);
        EXPECT_EQ(listed->fault, HistoryFault::Unreachable);
        EXPECT_TRUE(listed->reason.contains(silent.Address().Display()))
            << listed->reason.toStdString();
        EXPECT_TRUE(listed->events.empty());
        ASSERT_EQ(sets->sets.size(), 1u);
        EXPECT_FALSE(sets->sets[0].has_value());
        EXPECT_FALSE(sets->reason.isEmpty());
    }
    // Ended while it connects: the end waits at most for the connect timeout, and the answer
    // never comes.
    bool answered = false;
    {
        HistoryReader reader(place, 100, 2);
        reader.List({}, &context, [&](HistoryReader::Listing) { answered = true; });
        reader.List({}, &context, [&](HistoryReader::Listing) { answered = true; });
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered);
}

TEST_F(HistoryReaderTest, onAServer_listsTheQueueToo_andReadsItsSetsThere) {
    FENROLA_PG_SERVER_OR_SKIP(server);
    const HistoryPlace place{dir.path(), server->NewDatabase(), {}};
    {
        HistoryStore shared(*place.server);
        ASSERT_TRUE(shared.Available()) << shared.Reason().toStdString();
        ASSERT_TRUE(shared.Record(MakeEvent("a", 10, 1)));
        ASSERT_TRUE(shared.Record(MakeEvent("c", 30, 3)));
        // "c" was sent while the window read: in the queue and on the server.
        HistoryStore queue(HistoryQueueFolder(place));
        ASSERT_TRUE(queue.Available()) << queue.Reason().toStdString();
        ASSERT_TRUE(queue.Record(MakeEvent("b", 20, 2)));
        ASSERT_TRUE(queue.Record(MakeEvent("c", 30, 3)));
    }
    HistoryReader reader(place, 300, 2);
    std::optional<HistoryReader::Listing> listed;
    std::optional<HistoryReader::Sets> sets;
    const auto read = [&] {
        listed.reset();
        sets.reset();
        reader.List({}, &context, [&](HistoryReader::Listing l) { listed = std::move(l); });
        reader.SetsOf({"b", "a"}, &context, [&](HistoryReader::Sets s) { sets = std::move(s); });
        return Until([&] { return listed && sets; });
    };
    ASSERT_TRUE(read());
    EXPECT_TRUE(listed->available) << listed->reason.toStdString();
    EXPECT_EQ(Ids(listed->events), (QStringList{"c", "b", "a"}));
    EXPECT_EQ(Sorted(listed->waiting), QStringList{"b"});
    ASSERT_EQ(sets->sets.size(), 2u);
    EXPECT_EQ(sets->sets[0], std::optional(MakeImage(2)));
    EXPECT_EQ(sets->sets[1], std::optional(MakeImage(1)));

    // Stopped: what waits is still listed and usable, with the server's reason.
    ASSERT_TRUE(server->Stop()) << server->LastError().toStdString();
    const bool read_while_stopped = read();
    const bool started = server->Start();
    ASSERT_TRUE(read_while_stopped);
    ASSERT_TRUE(started) << server->LastError().toStdString();
    EXPECT_FALSE(listed->available);
    EXPECT_EQ(listed->fault, HistoryFault::Unreachable);
    EXPECT_FALSE(listed->reason.isEmpty());
    EXPECT_EQ(Ids(listed->events), (QStringList{"c", "b"}));
    EXPECT_EQ(Sorted(listed->waiting), (QStringList{"b", "c"}));
    EXPECT_EQ(sets->sets[0], std::optional(MakeImage(2)));
    EXPECT_FALSE(sets->sets[1].has_value());
    EXPECT_FALSE(sets->reason.isEmpty());

    // Back: read again on a new connection.
    ASSERT_TRUE(read());
    EXPECT_TRUE(listed->available) << listed->reason.toStdString();
    EXPECT_EQ(Ids(listed->events), (QStringList{"c", "b", "a"}));
    EXPECT_EQ(sets->sets[1], std::optional(MakeImage(1)));
}

}  // namespace
}  // namespace fenrola
