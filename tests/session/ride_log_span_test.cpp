// A span of a ride log written as a log of its own reads back to the same rows, whatever version
// the log was written in.
#include "session/ride_log_span.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "session/ride_log.h"
#include "session/ride_log_reader.h"
#include "session/xlsx_book.h"
#include "target_log_fixture.h"
#include "xlsx_cells.h"

namespace fenrola {
namespace {

using target_fixture::Row;
using target_fixture::TargetLog;

std::vector<Row> Rows() {
    std::vector<Row> rows;
    for (int i = 0; i < 6; ++i) {
        Row r;
        r.timeMs = 100 * i;
        r.tp = 10 * i;
        r.corrTw = 100.5 + i;
        if (i % 2 == 0) r.lambdaWb = 0.9 + 0.01 * i;
        if (i == 3) r.rpm.reset(), r.tp.reset(), r.map = "none";  // a pause of the connection
        rows.push_back(r);
    }
    // Times far from zero are written out, never with an exponent.
    rows.back().timeMs = 2'000'000'000;
    return rows;
}

// The same log as version 2 wrote it: without the controller's columns, the version named in an
// always empty last column.
std::string AsVersion2(const std::string& v3) {
    std::istringstream in(v3);
    std::string out, line;
    bool header = true;
    while (std::getline(in, line)) {
        for (int drop = 0; drop < 2; ++drop) line.erase(line.rfind(','));
        line += header ? ",fenrola04_ride_log_v2" : ",";
        header = false;
        out += line + '\n';
    }
    return out;
}

bool SameField(const RideLogTable& a, std::size_t ra, const RideLogTable& b, std::size_t rb,
               LogColumnId id) {
    const int ca = a.Column(id), cb = b.Column(id);
    if (ca < 0) return std::isnan(b.Number(rb, cb)) && b.Text(rb, cb).empty();
    const double x = a.Number(ra, ca), y = b.Number(rb, cb);
    return a.Text(ra, ca) == b.Text(rb, cb) && (x == y || (std::isnan(x) && std::isnan(y)));
}

TEST(RideLogSpan, readsBackToTheSpansRowsInEveryVersion) {
    const std::string v3 = TargetLog(Rows());
    const struct {
        const char* name;
        std::string text;
        LogRowSpan span;
        std::size_t first, rows;
    } cases[] = {
        {"version 3, the middle", v3, {1, 4}, 1, 3},
        {"version 3, the whole", v3, {}, 0, 6},
        {"version 3, past the end", v3, {4, 99}, 4, 2},
        {"version 3, nothing", v3, {2, 2}, 2, 0},
        {"version 2, the middle", AsVersion2(v3), {2, 5}, 2, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RideLogTable log = ReadRideLogText(c.text);
        ASSERT_TRUE(log.Complete()) << log.problem;
        const std::string span = RideLogSpanText(log, c.span);
        EXPECT_EQ(span.find("e+"), std::string::npos) << span;  // no exponent anywhere
        const RideLogTable back = ReadRideLogText(span);
        ASSERT_TRUE(back.Complete()) << back.problem << "\n" << span;
        EXPECT_EQ(back.version, kRideLogVersion);
        ASSERT_EQ(back.RowCount(), c.rows);
        for (std::size_t r = 0; r < c.rows; ++r) {
            for (const RideLogColumn& column : kRideLogColumnTable)
                EXPECT_TRUE(SameField(log, c.first + r, back, r, column.id))
                    << column.name << " of row " << r;
            EXPECT_EQ(back.IsGap(r), log.IsGap(c.first + r)) << "row " << r;
        }
    }
}

// The spreadsheet holds numbers as numbers and the wall time as a date, whatever the reader's
// locale; a column the log lacks stays empty; a file that cannot be written leaves nothing.
TEST(RideLogSpan, spreadsheetHoldsNumbersAndDates) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const RideLogTable log = ReadRideLogText(AsVersion2(TargetLog(Rows())));
    ASSERT_TRUE(log.Complete()) << log.problem;
    const std::string path = dir.filePath(QStringLiteral("span.xlsx")).toStdString();
    ASSERT_TRUE(WriteRideLogSpanXlsx(log, {1, 3}, path));
    const auto cells = xlsx_test::ReadSheet(path);
    ASSERT_FALSE(cells.empty()) << "python3 could not read " << path;
    // Column letters in the order of the log's columns: A time, B wall time, C rpm, D throttle.
    const struct {
        const char* ref;
        const char* type;
        const char* value;
        bool date;
    } expected[] = {
        {"A1", "inlineStr", "time_ms", false},
        {"C1", "inlineStr", "rpm", false},
        {"A2", "n", "100", false},
        {"C2", "n", "3000", false},
        {"D2", "n", "10", false},
        {"A3", "n", "200", false},
        {"D3", "n", "20", false},
        {"O2", "n", "101.5", false},  // the coolant correction of row 1
        {"T2", "inlineStr", "TP14", false},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.ref);
        ASSERT_TRUE(cells.count(e.ref));
        const xlsx_test::Cell& cell = cells.at(e.ref);
        EXPECT_EQ(cell.type, e.type);
        EXPECT_EQ(cell.value, e.value);
        EXPECT_EQ(cell.date, e.date);
    }
    // 2026-12-13 05:40:12.250 as the days since 1899-12-30 that a spreadsheet counts.
    ASSERT_TRUE(cells.count("B2"));
    EXPECT_TRUE(cells.at("B2").date);
    EXPECT_NEAR(std::stod(cells.at("B2").value), 46369 + (5 * 3600 + 40 * 60 + 12.25) / 86400,
                1e-8);
    EXPECT_EQ(cells.count("A4"), 0u);  // the span's rows only
    EXPECT_EQ(cells.count("Y2"), 0u);  // a version 2 log has no controller columns

    const std::string nowhere = dir.filePath(QStringLiteral("missing/span.xlsx")).toStdString();
    EXPECT_FALSE(WriteRideLogSpanXlsx(log, {}, nowhere));
    EXPECT_FALSE(std::filesystem::exists(nowhere));
    // Only the spreadsheet written before: no temporary file left beside it.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(dir.path().toStdString()))
        ++files;
    EXPECT_EQ(files, 1u);
}

TEST(RideLogSpan, wallTimesAreReadAsTheClockShowedThem) {
    const struct {
        const char* text;
        bool ok;
        SheetDateTime moment;
    } cases[] = {
        {"2026-12-13T05:40:12.250+01:00", true, {2026, 12, 13, 5, 40, 12.25}},
        {"2026-01-02T23:59:59-05:00", true, {2026, 1, 2, 23, 59, 59}},
        {"2026-13-02T10:00:00+00:00", false, {}},
        {"2026-12-13 05:40:12", false, {}},
        {"2026-12-13T05:40:12.+01:00", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SheetDateTime m;
        ASSERT_EQ(ParseSheetDateTime(c.text, m), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(m.year, c.moment.year);
        EXPECT_EQ(m.month, c.moment.month);
        EXPECT_EQ(m.day, c.moment.day);
        EXPECT_EQ(m.hour, c.moment.hour);
        EXPECT_EQ(m.minute, c.moment.minute);
        EXPECT_NEAR(m.second, c.moment.second, 1e-9);
    }
}

}  // namespace
}  // namespace fenrola
