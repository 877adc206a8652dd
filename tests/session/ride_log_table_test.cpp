// The compact table of a ride log: every number reads back as exactly the double its text names
// (kept scaled, rescaled, or as a double when it does not fit), empty fields stay empty, frames
// come back in either case of hex and other hex as upper-case text; wall times and map names
// read back as written; ranges skip empty fields; appended parts keep their numbers and gaps;
// long logs, from memory or a file, read in two halves number their bad lines in the whole file;
// the progress can stop a read; one table is shared per file and freed with its last holder; and
// the table holds a log in well under the memory of its file.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "session/ride_log.h"
#include "session/ride_log_cache.h"

namespace fenrola {
namespace {

const std::string kHeader = RideLogHeader();
const std::string kFrameHex = [] {
    Frame f = MakeFrame(command::kMonitorAnswer);
    for (std::size_t i = 1; i < 100; ++i) f[i] = static_cast<std::uint8_t>(i * 37);
    return FrameHex(f);
}();
// One row as the writer writes it, its fields in the header's order.
const std::vector<std::string> kFields = {"330",   "2026-12-13T05:40:12.580+01:00",
                                          "3000",  "20",
                                          "50",    "855",
                                          "85",    "25",
                                          "101.3", "14.8",
                                          "25",    "4500",
                                          "4800",  "12",
                                          "100.5", "98.7",
                                          "100.0", "125.0",
                                          "-100",  "TP23",
                                          "5",     "6",
                                          "1",     kFrameHex,
                                          "0.987", "14.51"};
constexpr std::size_t kAp = 8, kFrame = 23;

std::string Row(std::size_t field = 0, std::string_view value = "330", std::int64_t time = 330) {
    std::string line;
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        if (i > 0) line += ',';
        if (i == field)
            line += value;
        else
            line += i == 0 ? std::to_string(time) : kFields[i];
    }
    return line + '\n';
}

// What the standard library reads in a field, or nothing when it is no number.
std::optional<double> Expected(std::string_view field) {
    if (field.empty()) return NAN;
    double value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc() || end != field.data() + field.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool Same(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) ||
           (std::isnan(a) && std::isnan(b));
}

const std::vector<std::string> kNumberFields = {"98.4",
                                                "-0.5",
                                                "13.60",
                                                "0",
                                                "-0",
                                                "-0.0",
                                                "0.001",
                                                "1e3",
                                                "0.0001",
                                                "2147483647",
                                                "-2147483646",
                                                "-2147483648",
                                                "2147483648",
                                                "99999999999",
                                                "123456789012345678901234567890",
                                                "1.5E-3",
                                                "3.14159",
                                                "",
                                                "007",
                                                "0.1",
                                                "-999.999",
                                                "1.",
                                                ".5",
                                                "+5",
                                                "5x",
                                                "-",
                                                "1.2.3",
                                                "inf",
                                                "nan",
                                                "0x10",
                                                " 5",
                                                "12345678901234.5",
                                                "0.30000000000000004",
                                                "0.3",
                                                "0.7",
                                                "-2.3",
                                                "4.35",
                                                "1.005",
                                                "0.03",
                                                "8.2"};

TEST(RideLogTable, everyNumberReadsBackAsExactlyTheDoubleItsTextNames) {
    // Each field alone, so that its column holds it the way it needs.
    for (const std::string& field : kNumberFields) {
        SCOPED_TRACE("field '" + field + "'");
        const RideLogTable t = ReadRideLogText(kHeader + Row(kAp, field));
        const std::optional<double> expected = Expected(field);
        if (!expected) {
            EXPECT_EQ(t.RowCount(), 0u);
            EXPECT_EQ(t.problem.what, Msg::LogNotANumber) << t.problem;
            continue;
        }
        ASSERT_EQ(t.RowCount(), 1u) << t.problem;
        EXPECT_TRUE(Same(t.Number(0, static_cast<int>(kAp)), *expected))
            << t.Number(0, static_cast<int>(kAp)) << " for " << *expected;
    }
    // All of them in one column, in this order and reversed: a field that needs more decimals
    // or a double must leave the fields before it as they were.
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "reversed" : "in order");
        std::vector<std::string> fields;
        for (const std::string& f : kNumberFields) {
            if (Expected(f)) fields.push_back(f);
        }
        if (reversed) std::reverse(fields.begin(), fields.end());
        std::string text = kHeader;
        for (const std::string& f : fields) text += Row(kAp, f);
        const RideLogTable t = ReadRideLogText(text);
        ASSERT_TRUE(t.Complete()) << t.problem;
        ASSERT_EQ(t.RowCount(), fields.size());
        for (std::size_t r = 0; r < fields.size(); ++r) {
            EXPECT_TRUE(Same(t.Number(r, static_cast<int>(kAp)), *Expected(fields[r])))
                << "row " << r << " '" << fields[r] << "' read "
                << t.Number(r, static_cast<int>(kAp));
        }
    }
}

TEST(RideLogTable, outOfRangeAndTextColumnsGiveNoNumberAndNumberColumnsNoText) {
    const RideLogTable t = ReadRideLogText(kHeader + Row() + Row());
    ASSERT_EQ(t.RowCount(), 2u);
    const int wall = t.Column(LogColumnId::WallTime), rpm = t.Column(LogColumnId::Rpm);
    EXPECT_TRUE(std::isnan(t.Number(0, wall)));
    EXPECT_TRUE(std::isnan(t.Number(2, rpm)));
    EXPECT_TRUE(std::isnan(t.Number(0, -1)));
    EXPECT_TRUE(std::isnan(t.Number(0, static_cast<int>(t.columns.size()))));
    EXPECT_EQ(t.Text(0, rpm), "");
    EXPECT_EQ(t.Text(2, wall), "");
    EXPECT_EQ(t.Text(0, 99), "");
    EXPECT_EQ(t.Text(1, wall), kFields[1]);
    EXPECT_FALSE(t.FrameAt(2).has_value());
}

TEST(RideLogTable, framesComeBackInEitherCaseAndOtherHexAsUpperCaseText) {
    std::string lower = kFrameHex;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return static_cast<char>(std::tolower(c)); });
    std::string mixed = kFrameHex;
    for (std::size_t i = 0; i < mixed.size(); i += 2) mixed[i] = lower[i];
    const Frame frame = *FrameFromHex(kFrameHex);
    const struct {
        const char* name;
        std::string field;
        std::string text;
        bool frame;
    } cases[] = {
        {"upper case", kFrameHex, kFrameHex, true},
        {"lower case", lower, kFrameHex, true},
        {"mixed case", mixed, kFrameHex, true},
        {"short hex", "0a0B", "0A0B", false},
        {"one byte too many", kFrameHex + "ff", kFrameHex + "FF", false},
        {"empty", "", "", false},
    };
    // Each alone, then all in one column between whole frames.
    std::string all = kHeader;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RideLogTable t = ReadRideLogText(kHeader + Row(kFrame, c.field));
        ASSERT_EQ(t.RowCount(), 1u) << t.problem;
        EXPECT_EQ(t.Text(0, static_cast<int>(kFrame)), c.text);
        EXPECT_EQ(t.FrameAt(0).has_value(), c.frame);
        if (c.frame) {
            EXPECT_EQ(*t.FrameAt(0), frame);
        }
        all += Row(kFrame, c.field) + Row();
    }
    const RideLogTable t = ReadRideLogText(all);
    ASSERT_EQ(t.RowCount(), 2 * std::size(cases)) << t.problem;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(t.Text(2 * i, static_cast<int>(kFrame)), cases[i].text);
        EXPECT_EQ(t.FrameAt(2 * i).has_value(), cases[i].frame);
        EXPECT_EQ(t.Text(2 * i + 1, static_cast<int>(kFrame)), kFrameHex);
        EXPECT_EQ(t.FrameAt(2 * i + 1), frame);
    }
    // Not hex at all is damage.
    EXPECT_EQ(ReadRideLogText(kHeader + Row(kFrame, "0G")).problem.what, Msg::LogFrameNotHex);
}

TEST(RideLogTable, wallTimesAndMapNamesReadBackAsWritten) {
    const std::string walls[] = {"2026-12-13T05:40:12.250+01:00", "2026-06-14T09:30:00.000+00:00",
                                 "1999-01-31T23:59:59.999-09:30", "9999-12-31T23:59:60.999+14:45",
                                 "0000-00-00T00:00:00.000-00:00",
                                 // Not the writer's shape, or beyond what is packed: kept as text.
                                 "2026-12-13T05:40:12.250Z", "2026-99-13T05:40:12.250+01:00",
                                 "2026-12-13T05:40:12.250+01:00 ", "2026-12-13 05:40:12.250+01:00",
                                 "2026-12-13T05:40:12.2a0+01:00", "yesterday", "",
                                 "2026-12-13T05:40:12.250+01:00"};
    const char* const maps[] = {"TP14", "TP14", "none", "IAP", "TP23", "TP14", "none"};
    std::string text = kHeader;
    for (std::size_t i = 0; i < std::size(walls); ++i) {
        std::string row = Row(1, walls[i]);
        const std::size_t map_field = row.find(",TP23,");
        row.replace(map_field + 1, 4, maps[i % std::size(maps)]);
        text += row;
    }
    const RideLogTable t = ReadRideLogText(text);
    ASSERT_EQ(t.RowCount(), std::size(walls)) << t.problem;
    for (std::size_t i = 0; i < std::size(walls); ++i) {
        EXPECT_EQ(t.Text(i, 1), walls[i]) << i;
        EXPECT_EQ(t.Text(i, t.Column(LogColumnId::Map)), maps[i % std::size(maps)]) << i;
    }
    // Appended, the names and texts of a part stay its own.
    RideLogTable table = ReadRideLogText(kHeader + Row(1, walls[6]));
    table.Append(ReadRideLogText(text));
    ASSERT_EQ(table.RowCount(), 1 + std::size(walls));
    EXPECT_EQ(table.Text(0, 1), walls[6]);
    for (std::size_t i = 0; i < std::size(walls); ++i) {
        EXPECT_EQ(table.Text(i + 1, 1), walls[i]) << i;
        EXPECT_EQ(table.Text(i + 1, t.Column(LogColumnId::Map)), maps[i % std::size(maps)]) << i;
    }
}

TEST(RideLogTable, rangeSkipsEmptyFieldsOverTheRowsAsked) {
    std::string text = kHeader;
    for (const char* ap : {"", "98.4", "-0.5", "", "101.25", "1e3", ""}) text += Row(kAp, ap);
    const RideLogTable t = ReadRideLogText(text);
    ASSERT_EQ(t.RowCount(), 7u) << t.problem;
    const int ap = static_cast<int>(kAp);
    using R = std::optional<std::pair<double, double>>;
    const struct {
        int column;
        std::size_t from, to;
        R range;
    } cases[] = {
        {ap, 0, 7, R({-0.5, 1000})},     {ap, 0, 3, R({-0.5, 98.4})},
        {ap, 1, 2, R({98.4, 98.4})},     {ap, 3, 5, R({101.25, 101.25})},
        {ap, 0, 1, std::nullopt},        {ap, 6, 100, std::nullopt},
        {ap, 4, 100, R({101.25, 1000})}, {ap, 5, 2, std::nullopt},
        {1, 0, 7, std::nullopt},  // wall time: text
        {-1, 0, 7, std::nullopt},        {99, 0, 7, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << " [" << c.from << ", " << c.to << ")");
        EXPECT_EQ(t.Range(c.column, c.from, c.to), c.range);
    }
    // A column kept scaled (no field needs a double) ranges the same way.
    const RideLogTable scaled = ReadRideLogText(kHeader + Row(kAp, "98.4") + Row(kAp, "") +
                                                Row(kAp, "-0.55") + Row(kAp, "7"));
    EXPECT_EQ(scaled.Range(ap, 0, 4), R({-0.55, 98.4}));
}

TEST(RideLogTable, appendedPartsKeepTheirNumbersFramesAndGaps) {
    const std::string gap = RideLogGapRow(700, QDateTime::fromMSecsSinceEpoch(1'700'000'000'000));
    RideLogTable table = ReadRideLogText(kHeader + Row(kAp, "98.4") + gap + Row(kAp, "7"));
    ASSERT_EQ(table.gaps, std::vector<std::size_t>{1});
    // More decimals in the part, then a field only a double holds, then fewer decimals again.
    const char* const parts[][2] = {{"98.45", "-0.001"}, {"1e300", "5"}, {"3.5", "0.25"}};
    std::vector<std::string> expected = {"98.4", "", "7"};
    for (const auto& part : parts) {
        RideLogTable next = ReadRideLogText(kHeader + Row(kAp, part[0]) + gap + Row(kFrame, "0a") +
                                            Row(kAp, part[1]));
        ASSERT_EQ(next.RowCount(), 4u) << next.problem;
        const std::size_t before = table.RowCount();
        table.Append(std::move(next));
        ASSERT_EQ(table.RowCount(), before + 4);
        EXPECT_EQ(table.gaps.back(), before + 1);
        EXPECT_EQ(table.Text(before + 2, static_cast<int>(kFrame)), "0A");
        EXPECT_EQ(table.FrameAt(before + 3), FrameFromHex(kFrameHex));
        for (const char* f : {part[0], "", "101.3", part[1]}) expected.push_back(f);
    }
    EXPECT_EQ(table.gaps, (std::vector<std::size_t>{1, 4, 8, 12}));
    ASSERT_EQ(table.RowCount(), expected.size());
    for (std::size_t r = 0; r < expected.size(); ++r) {
        EXPECT_TRUE(Same(table.Number(r, static_cast<int>(kAp)), *Expected(expected[r])))
            << "row " << r << " '" << expected[r] << "'";
    }
    // Into an empty table, the part comes whole.
    RideLogTable empty;
    empty.Append(ReadRideLogText(kHeader + Row() + gap));
    EXPECT_EQ(empty.RowCount(), 2u);
    EXPECT_EQ(empty.columns.size(), kRideLogColumns.size());
    EXPECT_EQ(empty.gaps, std::vector<std::size_t>{1});
}

// A log long enough to be read in two halves at once, and in steps of progress.
std::string LongLog(std::size_t rows) {
    std::string text = kHeader;
    text.reserve(rows * 400);
    const std::string gap = RideLogGapRow(0, QDateTime::fromMSecsSinceEpoch(1'700'000'000'000));
    for (std::size_t i = 0; i < rows; ++i)
        text += i % 1000 == 999 ? gap : Row(kAp, i % 3 == 0 ? "98.4" : "98.45", i * 330);
    return text;
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Read from memory, or from a file a piece at a time.
RideLogTable Read(const std::string& text, bool from_file) {
    if (!from_file) return ReadRideLogText(text);
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("ride.csv")).toStdString();
    WriteFile(path, text);
    return ReadRideLog(path);
}

TEST(RideLogTable, aLongLogReadsWholeAndItsBadLinesAreNumberedInTheWholeFile) {
    constexpr std::size_t kRows = 40'000;  // about 14 MB
    const std::string text = LongLog(kRows);
    for (const bool from_file : {false, true}) {
        SCOPED_TRACE(from_file ? "file" : "text");
        const RideLogTable t = Read(text, from_file);
        ASSERT_TRUE(t.Complete()) << t.problem;
        ASSERT_EQ(t.RowCount(), kRows);
        EXPECT_EQ(t.gaps.size(), kRows / 1000);
        for (std::size_t g = 0; g < t.gaps.size(); ++g) EXPECT_EQ(t.gaps[g], g * 1000 + 999);
        for (std::size_t r = 0; r < kRows; r += 997) {
            if (r % 1000 == 999) continue;
            EXPECT_EQ(t.Number(r, 0), static_cast<double>(r * 330)) << r;
            EXPECT_EQ(t.Number(r, static_cast<int>(kAp)), r % 3 == 0 ? 98.4 : 98.45) << r;
            EXPECT_EQ(t.Text(r, 1), kFields[1]) << r;
            EXPECT_EQ(t.FrameAt(r), FrameFromHex(kFrameHex)) << r;
        }

        // A damaged line early, late, or both: the first is the one named, the rows before it
        // kept.
        const auto damaged = [&](std::vector<std::size_t> rows) {
            std::string copy = text;
            for (const std::size_t row : rows) {
                // Line numbers from 1; the header is line 1.
                std::size_t at = 0;
                for (std::size_t line = 0; line < row + 1; ++line) at = copy.find('\n', at) + 1;
                copy[copy.find(',', copy.find(',', at) + 1) + 1] = 'x';  // the rpm
            }
            return Read(copy, from_file);
        };
        for (const std::vector<std::size_t>& rows :
             {std::vector<std::size_t>{5}, {kRows - 5}, {kRows / 2 + 3}, {7, kRows - 7}}) {
            const RideLogTable d = damaged(rows);
            SCOPED_TRACE(rows.front());
            EXPECT_EQ(d.RowCount(), rows.front());
            EXPECT_EQ(d.badLine, rows.front() + 2);
            EXPECT_EQ(d.problem.what, Msg::LogNotANumber) << d.problem;
            if (d.RowCount() > 0) {
                EXPECT_EQ(d.Number(d.RowCount() - 1, 0),
                          static_cast<double>((rows.front() - 1) * 330));
            }
        }
        // The last line without its newline was cut short.
        const RideLogTable cut = Read(text.substr(0, text.size() - 1), from_file);
        EXPECT_EQ(cut.RowCount(), kRows - 1);
        EXPECT_EQ(cut.badLine, kRows + 1);
        EXPECT_EQ(cut.problem.what, Msg::LogLineCut) << cut.problem;
    }
}

TEST(RideLogTable, progressRisesAndFalseStopsTheReadWithTheRowsBefore) {
    for (const std::size_t rows : {std::size_t{15'000}, std::size_t{40'000}}) {  // one half, two
        SCOPED_TRACE(rows);
        const std::string text = LongLog(rows);
        std::vector<double> shares;
        const RideLogTable whole = ReadRideLogText(text, [&](double share) {
            shares.push_back(share);
            return true;
        });
        EXPECT_TRUE(whole.Complete()) << whole.problem;
        EXPECT_EQ(whole.RowCount(), rows);
        ASSERT_FALSE(shares.empty());
        EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
        EXPECT_GT(shares.front(), 0);
        EXPECT_LE(shares.back(), 1);

        int calls = 0;
        const RideLogTable stopped = ReadRideLogText(text, [&](double) { return ++calls < 2; });
        EXPECT_EQ(calls, 2);
        EXPECT_EQ(stopped.problem.what, Msg::LogReadCancelled) << stopped.problem;
        EXPECT_GT(stopped.RowCount(), 0u);
        EXPECT_LT(stopped.RowCount(), rows);
        EXPECT_EQ(stopped.badLine, stopped.RowCount() + 2);
        EXPECT_FALSE(stopped.problem.Text(kCzech).isEmpty());
        EXPECT_FALSE(stopped.problem.Text(kGerman).isEmpty());
    }
}

TEST(RideLogTable, holdsALogInLessMemoryThanItsFile) {
    const std::string text = LongLog(20'000);
    const RideLogTable t = ReadRideLogText(text);
    ASSERT_EQ(t.RowCount(), 20'000u);
    const double file_per_row = static_cast<double>(text.size()) / 20'000;
    const double table_per_row = static_cast<double>(t.MemoryBytes()) / 20'000;
    EXPECT_LT(table_per_row, 0.7 * file_per_row) << table_per_row << " vs " << file_per_row;
}

TEST(SharedRideLog, oneTablePerFileReadAnewWhenItChangesAndFreedWithItsLastHolder) {
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("ride.csv")).toStdString();
    WriteFile(path, kHeader + Row() + Row());
    std::weak_ptr<const RideLogTable> gone;
    {
        const auto first = SharedRideLog(path);
        const auto second = SharedRideLog(dir.path().toStdString() + "/./ride.csv");
        EXPECT_EQ(first, second) << "the same file by another name";
        EXPECT_EQ(first->RowCount(), 2u);
        // Another size: another log.
        WriteFile(path, kHeader + Row() + Row() + Row());
        const auto third = SharedRideLog(path);
        EXPECT_NE(third, first);
        EXPECT_EQ(third->RowCount(), 3u);
        EXPECT_EQ(first->RowCount(), 2u) << "the first holders keep theirs";
        gone = third;
    }
    EXPECT_TRUE(gone.expired()) << "freed with its last holder";
    const auto again = SharedRideLog(path);
    EXPECT_EQ(again->RowCount(), 3u);

    // A file that cannot be read is no table to share; a stopped read is none either.
    const auto missing = SharedRideLog(dir.filePath(QStringLiteral("none.csv")).toStdString());
    EXPECT_EQ(missing->badLine, 0u);
    const std::string long_path = dir.filePath(QStringLiteral("long.csv")).toStdString();
    WriteFile(long_path, LongLog(15'000));
    const auto stopped = SharedRideLog(long_path, [](double) { return false; });
    EXPECT_EQ(stopped->problem.what, Msg::LogReadCancelled);
    const auto whole = SharedRideLog(long_path);
    EXPECT_TRUE(whole->Complete()) << whole->problem;
    EXPECT_EQ(whole->RowCount(), 15'000u);
}

TEST(SharedRideLog, readersOnSeveralThreadsAtOnceEndWithOneSharedTable) {
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("ride.csv")).toStdString();
    WriteFile(path, LongLog(15'000));
    std::vector<std::shared_ptr<const RideLogTable>> got(4);
    std::vector<std::thread> threads;
    for (auto& table : got) threads.emplace_back([&table, &path] { table = SharedRideLog(path); });
    for (std::thread& t : threads) t.join();
    for (const auto& table : got) {
        ASSERT_NE(table, nullptr);
        EXPECT_TRUE(table->Complete()) << table->problem;
        EXPECT_EQ(table->RowCount(), 15'000u);
    }
    // Those who came while another read may have read too; the one kept is among theirs.
    const auto later = SharedRideLog(path);
    EXPECT_NE(std::find(got.begin(), got.end(), later), got.end());
}

}  // namespace
}  // namespace fenrola
