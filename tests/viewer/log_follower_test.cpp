// Following a log on a thread of its own: the first read hands over the whole log, later reads
// only the rows appended since (a pause among them at its place in the new rows), reads that
// find nothing hand over nothing, the window is told once however many batches wait, a row
// without its newline waits for its rest, and a bad line ends the following numbered in the
// whole file.
#include "viewer/log_follower.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "ride_log_fixture.h"

namespace fenrola {
namespace {

using namespace std::chrono_literals;

class LogFollowerTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    // A follower whose own thread reads once at its start and then not for an hour: the test
    // reads with ReadNow.
    void Start(const std::string& text) {
        path_ = WriteFile(dir_, "live.csv", text);
        follower_ = std::make_unique<LogFollower>(path_.toStdString(), 1h, [this] {
            const std::lock_guard lock(mutex_);
            ++told_;
            told_changed_.notify_all();
        });
    }
    // Waits, on the follower's own first read, until the window was told `count` times.
    bool ToldWithin(int count) {
        std::unique_lock lock(mutex_);
        return told_changed_.wait_for(lock, 5s, [&] { return told_ >= count; });
    }
    int Told() {
        const std::lock_guard lock(mutex_);
        return told_;
    }

    QTemporaryDir dir_;
    QString path_;
    std::mutex mutex_;
    std::condition_variable told_changed_;
    int told_ = 0;
    std::unique_ptr<LogFollower> follower_;
};

TEST_F(LogFollowerTest, FirstTheWholeLogThenOnlyTheNewRowsBatched) {
    Start(RideLogHeader() + LogRow(0, "1200", "0", "450") + LogRow(330, "1300", "2", "460"));
    ASSERT_TRUE(ToldWithin(1));
    std::vector<LogFollower::Batch> batches = follower_->Take();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_TRUE(batches[0].whole);
    EXPECT_FALSE(batches[0].stopped);
    EXPECT_EQ(batches[0].rows.RowCount(), 2u);

    // Nothing new: nothing handed over, nobody told.
    follower_->ReadNow();
    EXPECT_TRUE(follower_->Take().empty());
    EXPECT_EQ(Told(), 1);

    // Two reads before the window takes them: told once, both batches waiting in order, each
    // with only its own rows; a pause keeps its place among them.
    AppendFile(path_, LogRow(660, "1800", "5", "480") + RideLogGapRow(990, {}));
    follower_->ReadNow();
    const std::string cut = LogRow(1320, "2500", "9", "");
    AppendFile(path_, LogRow(1650, "2600", "9", "500") + cut.substr(0, 10));
    follower_->ReadNow();
    EXPECT_EQ(Told(), 2);
    batches = follower_->Take();
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_FALSE(batches[0].whole);
    ASSERT_EQ(batches[0].rows.RowCount(), 2u);
    EXPECT_EQ(batches[0].rows.Number(0, batches[0].rows.Column("rpm")), 1800);
    EXPECT_EQ(batches[0].rows.gaps, std::vector<std::size_t>{1});
    ASSERT_EQ(batches[1].rows.RowCount(), 1u);
    EXPECT_EQ(batches[1].rows.Number(0, batches[1].rows.Column("time_ms")), 1650);
    EXPECT_TRUE(batches[1].rows.gaps.empty());

    // The cut row comes once its rest is written.
    AppendFile(path_, cut.substr(10));
    follower_->ReadNow();
    batches = follower_->Take();
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_EQ(batches[0].rows.RowCount(), 1u);
    EXPECT_EQ(batches[0].rows.Number(0, batches[0].rows.Column("time_ms")), 1320);
    EXPECT_TRUE(batches[0].rows.Complete());

    // A bad line ends the following, numbered in the whole file.
    AppendFile(path_, LogRow(1980, "x", "9", "500"));
    follower_->ReadNow();
    batches = follower_->Take();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_TRUE(batches[0].stopped);
    EXPECT_EQ(batches[0].rows.RowCount(), 0u);
    EXPECT_EQ(batches[0].rows.badLine, std::optional<std::size_t>(8));
    AppendFile(path_, LogRow(2310, "2700", "9", "500"));
    follower_->ReadNow();
    EXPECT_TRUE(follower_->Take().empty());
}

TEST_F(LogFollowerTest, AMissingLogIsToldOnceThenFoundWhole) {
    path_ = dir_.filePath(QStringLiteral("later.csv"));
    follower_ = std::make_unique<LogFollower>(path_.toStdString(), 1h, [] {});
    follower_->ReadNow();
    follower_->ReadNow();
    std::vector<LogFollower::Batch> batches = follower_->Take();
    ASSERT_EQ(batches.size(), 1u) << "the missing file is told once";
    EXPECT_EQ(batches[0].rows.badLine, std::optional<std::size_t>(0));
    EXPECT_FALSE(batches[0].stopped);

    // The follower's own first read may meet the file half written: then the row comes in a
    // batch of its own after the whole one.
    WriteFile(dir_, "later.csv", RideLogHeader() + LogRow(0, "1200", "0", "450"));
    follower_->ReadNow();
    batches = follower_->Take();
    ASSERT_FALSE(batches.empty());
    EXPECT_TRUE(batches[0].whole);
    std::size_t rows = 0;
    for (const LogFollower::Batch& batch : batches) {
        EXPECT_TRUE(batch.rows.Complete());
        rows += batch.rows.RowCount();
    }
    EXPECT_EQ(rows, 1u);
}

}  // namespace
}  // namespace fenrola
