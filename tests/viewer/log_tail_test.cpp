// Following a log while it is written: column names without their newline (or, in a log of
// version 1, the format line alone) are waited for, a pause of the connection among the rows is
// kept at its place, a row without its newline waits for its rest, only appended lines are read, a
// bad line is numbered in the whole file and stops the following, a file that got shorter is read
// anew, and a file that is not there yet is noted and found later.
#include "viewer/log_tail.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>

#include "ride_log_fixture.h"
#include "session/ride_log.h"

namespace fenrola {
namespace {

class RideLogTailTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString Path() const { return dir_.filePath(QStringLiteral("ride.csv")); }
    RideLogTail::Poll Read() { return tail_.Read(table_); }

    QTemporaryDir dir_;
    RideLogTail tail_{
        std::filesystem::path(dir_.filePath(QStringLiteral("ride.csv")).toStdString())};
    RideLogTable table_;
};

TEST_F(RideLogTailTest, HeaderInPiecesIsWaitedForThenRowsCome) {
    // Version 1 had the columns up to the frame, without the controller's two.
    std::string v1_names = RideLogHeader();
    v1_names = v1_names.substr(0, v1_names.find(",lambda_wb")) + "\n";
    const struct {
        const char* name;
        std::string header;
        std::size_t first_piece;  // bytes of the header in the first write
        std::size_t columns;
    } cases[] = {
        {"current", RideLogHeader(), 20, kRideLogColumns.size()},
        {"version 1, format line alone", "# fenrola04 ride log v1\n" + v1_names, 24,
         kRideLogColumns.size() - 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tail_ = RideLogTail(std::filesystem::path(Path().toStdString()));
        table_ = {};
        std::string row = LogRow(0, "1200", "0", "450");
        if (c.header.starts_with("#")) row.erase(row.size() - 3, 2);  // no controller's fields
        WriteFile(dir_, "ride.csv", c.header.substr(0, c.first_piece));
        EXPECT_EQ(Read().added, 0u);
        EXPECT_TRUE(table_.Complete()) << table_.problem;
        EXPECT_TRUE(table_.columns.empty());
        AppendFile(Path(), c.header.substr(c.first_piece, 20));
        EXPECT_EQ(Read().added, 0u);
        EXPECT_TRUE(table_.Complete()) << table_.problem;
        AppendFile(Path(), c.header.substr(c.first_piece + 20));
        EXPECT_EQ(Read().added, 0u);
        EXPECT_EQ(table_.columns.size(), c.columns);
        AppendFile(Path(), row + row);
        EXPECT_EQ(Read().added, 2u);
        EXPECT_EQ(table_.RowCount(), 2u);
        EXPECT_FALSE(tail_.Stopped());
    }
}

TEST_F(RideLogTailTest, PauseAmongAppendedRowsKeepsItsPlace) {
    WriteFile(dir_, "ride.csv", RideLogHeader() + LogRow(0, "1200", "0", "450"));
    EXPECT_EQ(Read().added, 1u);
    AppendFile(Path(), LogRow(330, "1300", "1", "460") + RideLogGapRow(1400, {}));
    EXPECT_EQ(Read().added, 2u);
    AppendFile(Path(), LogRow(2500, "1300", "1", "460") + RideLogGapRow(3600, {}));
    EXPECT_EQ(Read().added, 2u);
    EXPECT_EQ(table_.gaps, (std::vector<std::size_t>{2, 4}));
    EXPECT_TRUE(table_.Complete()) << table_.problem;
}

TEST_F(RideLogTailTest, PartialRowWaitsForItsRestAndNothingIsReadTwice) {
    WriteFile(dir_, "ride.csv", RideLogHeader() + LogRow(0, "1200", "0", "450"));
    EXPECT_EQ(Read().added, 1u);
    const std::string row = LogRow(330, "2222", "5", "470");
    AppendFile(Path(), row.substr(0, 17));
    EXPECT_EQ(Read().added, 0u);
    EXPECT_TRUE(table_.Complete()) << table_.problem;
    AppendFile(Path(), row.substr(17));
    EXPECT_EQ(Read().added, 1u);
    EXPECT_EQ(Read().added, 0u);
    ASSERT_EQ(table_.RowCount(), 2u);
    EXPECT_EQ(table_.Number(1, table_.Column("rpm")), 2222);
}

TEST_F(RideLogTailTest, BadLineIsNumberedInTheWholeFileAndStopsFollowing) {
    WriteFile(dir_, "ride.csv", RideLogHeader() + LogRow(0, "1200", "0", "450"));
    Read();
    AppendFile(Path(), LogRow(330, "1300", "1", "460") + LogRow(660, "x", "1", "460") +
                           LogRow(990, "1400", "1", "460"));
    EXPECT_EQ(Read().added, 1u);
    EXPECT_TRUE(tail_.Stopped());
    EXPECT_EQ(table_.badLine, std::optional<std::size_t>(4));
    EXPECT_EQ(table_.problem.Text(), QStringLiteral("rpm is not a number"));
    AppendFile(Path(), LogRow(1320, "1500", "1", "460"));
    EXPECT_EQ(Read().added, 0u);
    EXPECT_EQ(table_.RowCount(), 2u);
}

TEST_F(RideLogTailTest, NotALogStopsAtOnce) {
    WriteFile(dir_, "ride.csv", "time,rpm\n");
    Read();
    EXPECT_TRUE(tail_.Stopped());
    EXPECT_EQ(table_.badLine, std::optional<std::size_t>(1));
}

TEST_F(RideLogTailTest, ShorterFileIsReadAnew) {
    WriteFile(dir_, "ride.csv",
              RideLogHeader() + LogRow(0, "1200", "0", "450") + LogRow(330, "1300", "1", "460"));
    EXPECT_EQ(Read().added, 2u);
    WriteFile(dir_, "ride.csv", RideLogHeader() + LogRow(0, "900", "0", "450"));
    const RideLogTail::Poll poll = Read();
    EXPECT_TRUE(poll.restarted);
    ASSERT_EQ(table_.RowCount(), 1u);
    EXPECT_EQ(table_.Number(0, table_.Column("rpm")), 900);
}

TEST_F(RideLogTailTest, MissingFileIsNotedThenFound) {
    EXPECT_EQ(Read().added, 0u);
    EXPECT_EQ(table_.badLine, std::optional<std::size_t>(0));
    EXPECT_FALSE(tail_.Stopped());
    WriteFile(dir_, "ride.csv", RideLogHeader() + LogRow(0, "1200", "0", "450"));
    EXPECT_EQ(Read().added, 1u);
    EXPECT_TRUE(table_.Complete());
}

}  // namespace
}  // namespace fenrola
