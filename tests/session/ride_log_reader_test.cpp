// Reading a ride log back: a log the writer recorded comes back with its columns, numbers, empty
// fields, texts and the rows that mark a pause of the connection; logs of version 1 (a format line
// before the column names) still read; damaged files (empty, not a ride log, no column names, an
// unknown or repeated column, a cut last line, a wrong field count, a field that is not a number,
// an unknown map) keep the rows before the first bad line and name that line and why; a newer
// version is read by the column names known here; Windows line ends are accepted; an hour's log
// reads completely.
#include "session/ride_log_reader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <string>

#include "session/ride_log_writer.h"

namespace fenrola {
namespace {

// Version 1: the format line, then the column names, and no version column.
const std::string kHeader =
    "# fenrola04 ride log v1\n"
    "time_ms,wall_time,rpm,tp_pct,iap_pct,lambda_mV,coolant_C,air_C,ap_kPa,supply_V,advance_deg,"
    "inj14_us,inj23_us,duty_pct,corr_tw_pct,corr_at_pct,corr_ap_pct,corr_start_pct,corr_u_us,map,"
    "map_row,map_col,tuning,frame\n";
const std::string kRow1 =
    "0,2026-12-13T05:40:12.250+01:00,1200,0,35,450,80,25,101.3,13.8,12,2100,2100,2,100.0,100.0,"
    "100.0,110.0,0,TP14,1,2,0,\n";
const std::string kRow2 =
    "330,2026-12-13T05:40:12.580+01:00,3000,20,50,855,85,25,101.3,14.8,25,4500,4800,12,100.5,"
    "98.7,100.0,125.0,-100,TP23,5,6,1," +
    FrameHex(MakeFrame(command::kMonitorAnswer)) + "\n";
const std::string kFaultRow =
    "660,2026-12-13T05:40:12.910+01:00,0,,,0,,,,0.0,60,0,0,0,0.0,0.0,0.0,0.0,-1000,none,,,0,\n";

TEST(ReadRideLog, recordedLogComesBackWithColumnsNumbersAndTexts) {
    QTemporaryDir temp;
    std::int64_t steady = 0;
    RideLogWriter writer({.directory = temp.path(),
                          .clock = {.wall = [] { return QDateTime::currentDateTime(); },
                                    .steady = [&steady] { return steady; }},
                          .opener = {}});
    writer.Start();
    writer.Drain();
    ASSERT_TRUE(writer.IsRecording()) << writer.Failure().toStdString();
    LiveReading fault;
    fault.corrUUs = -1000;
    LiveReading running;
    running.rpm = 3000;
    running.tpPercent = 20;
    running.coolantC = 85;
    running.apKpa = 101.3;
    running.corrTwPercent = 100.5;
    steady = 55;
    ASSERT_TRUE(writer.Record(fault, {}, false));
    steady = 385;
    const std::string frame = FrameHex(MakeFrame(command::kMonitorAnswer));
    ASSERT_TRUE(writer.Record(running, {FuelMap::Iap, 3, 9}, true, frame, {0.9, 9.8}));
    writer.Stop();
    writer.Drain();

    const RideLogTable t = ReadRideLog(writer.FilePath().toStdString());
    EXPECT_TRUE(t.Complete()) << t.problem;
    EXPECT_EQ(t.version, kRideLogVersion);
    EXPECT_EQ(t.headerLines, 1u);
    EXPECT_TRUE(t.notice.empty());
    ASSERT_EQ(t.columns.size(), kRideLogColumns.size());
    for (std::size_t i = 0; i < t.columns.size(); ++i) EXPECT_EQ(t.columns[i], kRideLogColumns[i]);
    ASSERT_EQ(t.RowCount(), 2u);
    auto at = [&](std::size_t row, const char* column) { return t.Number(row, t.Column(column)); };
    EXPECT_EQ(at(0, "time_ms"), 55);
    EXPECT_TRUE(std::isnan(at(0, "tp_pct")));
    EXPECT_TRUE(std::isnan(at(0, "map_row")));
    EXPECT_EQ(at(0, "corr_u_us"), -1000);
    EXPECT_EQ(at(1, "time_ms"), 385);
    EXPECT_EQ(at(1, "rpm"), 3000);
    EXPECT_EQ(at(1, "coolant_C"), 85);
    EXPECT_DOUBLE_EQ(at(1, "ap_kPa"), 101.3);
    EXPECT_DOUBLE_EQ(at(1, "corr_tw_pct"), 100.5);
    EXPECT_EQ(at(1, "map_row"), 4);
    EXPECT_EQ(at(1, "map_col"), 10);
    EXPECT_EQ(at(1, "tuning"), 1);
    const int map = t.Column("map"), wall = t.Column("wall_time"), hex = t.Column("frame");
    EXPECT_EQ(t.Text(0, map), "none");
    EXPECT_EQ(t.Text(1, map), "IAP");
    EXPECT_EQ(t.Text(1, wall).size(), std::string("2026-12-13T05:40:12.250+01:00").size());
    EXPECT_EQ(t.Text(0, hex), "");
    EXPECT_EQ(t.Text(1, hex), frame);
    // The controller's lambda and its AFR for the fuel; nothing without a reading.
    EXPECT_TRUE(std::isnan(at(0, "lambda_wb")));
    EXPECT_TRUE(std::isnan(at(0, "afr_wb")));
    EXPECT_DOUBLE_EQ(at(1, "lambda_wb"), 0.9);
    EXPECT_DOUBLE_EQ(at(1, "afr_wb"), 8.82);
}

// Every version ever written reads, each with its own columns: version 1 with its format line,
// version 2 with its empty version column, version 3 told by its columns alone.
TEST(ReadRideLog, everyVersionReadsWithItsColumns) {
    const std::string names_v2 =
        "time_ms,wall_time,rpm,tp_pct,iap_pct,lambda_mV,coolant_C,air_C,ap_kPa,supply_V,"
        "advance_deg,inj14_us,inj23_us,duty_pct,corr_tw_pct,corr_at_pct,corr_ap_pct,"
        "corr_start_pct,corr_u_us,map,map_row,map_col,tuning,frame";
    const std::string row_v2 =
        "330,2026-12-13T05:40:12.580+01:00,3000,20,50,855,85,25,101.3,14.8,25,4500,4800,12,"
        "100.5,98.7,100.0,125.0,-100,TP23,5,6,1,0A0B";
    const struct {
        const char* name;
        std::string text;
        int version;
        std::size_t columns;
        double lambda_wb;  // NaN: no such column
    } cases[] = {
        {"version 1", kHeader + kRow1 + kRow2, 1, 24, NAN},
        {"version 2", names_v2 + ",fenrola04_ride_log_v2\n" + row_v2 + ",\n", 2, 24, NAN},
        {"version 3", names_v2 + ",lambda_wb,afr_wb\n" + row_v2 + ",0.987,14.51\n", 3, 26, 0.987},
        {"version 3, the controller's columns first",
         "lambda_wb,afr_wb," + names_v2 + "\n0.987,14.51," + row_v2 + "\n", 3, 26, 0.987},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RideLogTable t = ReadRideLogText(c.text);
        EXPECT_TRUE(t.Complete()) << t.problem;
        EXPECT_TRUE(t.notice.empty()) << t.notice;
        EXPECT_EQ(t.version, c.version);
        EXPECT_EQ(t.columns.size(), c.columns);
        ASSERT_GE(t.RowCount(), 1u);
        const std::size_t last = t.RowCount() - 1;
        EXPECT_EQ(t.Number(last, t.Column(LogColumnId::Rpm)), 3000);
        EXPECT_EQ(t.Text(last, t.Column(LogColumnId::Map)), "TP23");
        if (std::isnan(c.lambda_wb)) {
            EXPECT_EQ(t.Column(LogColumnId::LambdaWb), -1);
        } else {
            EXPECT_EQ(t.Number(last, t.Column(LogColumnId::LambdaWb)), c.lambda_wb);
            EXPECT_EQ(t.Number(last, t.Column(LogColumnId::AfrWb)), 14.51);
        }
    }
}

// A damaged or foreign file and what is read of it.
struct DamageCase {
    std::string name;
    std::string text;
    std::size_t rows;  // rows read before the bad line
    std::optional<std::size_t> bad_line;
    std::string why;  // part of the problem text
};

TEST(ReadRideLog, damagedFilesKeepTheRowsBeforeTheFirstBadLine) {
    const DamageCase cases[] = {
        {"empty", "", 0, 1, "empty"},
        {"a foreign CSV", "time_ms,rpm\n0,1200\n", 0, 1, "not a ride log"},
        {"an unreadable version", "# fenrola04 ride log vX\n" + kHeader.substr(24), 0, 1,
         "not a ride log"},
        {"format line only", "# fenrola04 ride log v1\n", 0, 2, "column names"},
        {"cut in the column names", kHeader.substr(0, 60), 0, 2, "column names"},
        {"an unknown column", "# fenrola04 ride log v1\ntime_ms,gear\n", 0, 2, "gear"},
        {"a column twice", "# fenrola04 ride log v2\ntime_ms,rpm,rpm\n", 0, 2, "rpm"},
        {"a v1 column missing", "# fenrola04 ride log v1\ntime_ms,rpm\n", 0, 2, "missing"},
        {"cut in the last row", kHeader + kRow1 + kRow2.substr(0, 40), 1, 4, "cut"},
        {"cut at a comma", kHeader + kRow1 + kRow2.substr(0, kRow2.rfind(',')), 1, 4, "cut"},
        {"a field too few", kHeader + kRow1 + kRow2.substr(0, kRow2.rfind(',')) + "\n" + kRow1, 1,
         4, "23 fields instead of 24"},
        {"a field too many", kHeader + kRow1 + kRow1.substr(0, kRow1.size() - 1) + ",0\n", 1, 4,
         "25 fields"},
        {"a frame that is not hex", kHeader + kRow1 + kRow1.substr(0, kRow1.size() - 1) + "0G\n", 1,
         4, "not hex"},
        {"a letter in a number", kHeader + "0,t,12x0" + kRow1.substr(kRow1.find(",0,35")), 0, 3,
         "rpm is not a number"},
        {"nan as a number", kHeader + kRow1 + "nan" + kRow2.substr(3), 1, 4, "time_ms"},
        {"an unknown map", kHeader + kRow1 + kRow2.substr(0, kRow2.find("TP23")) + "TP99,5,6,1,\n",
         1, 4, "TP99"},
        {"an empty line", kHeader + kRow1 + "\n" + kRow2, 1, 4, "1 fields"},
        {"a good log", kHeader + kRow1 + kRow2 + kFaultRow, 3, std::nullopt, ""},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const RideLogTable t = ReadRideLogText(c.text);
        EXPECT_EQ(t.RowCount(), c.rows);
        EXPECT_EQ(t.badLine, c.bad_line);
        EXPECT_NE(t.problem.Text().toStdString().find(c.why), std::string::npos) << t.problem;
    }
}

TEST(ReadRideLog, problemsAreSaidInEachLanguageWithWhatFillsThem) {
    const struct {
        std::string name;
        std::string text;
        QString cz, en, de;
    } cases[] = {
        {"one filling", kHeader + "0,t,12x0" + kRow1.substr(kRow1.find(",0,35")),
         QStringLiteral("rpm není číslo"), QStringLiteral("rpm is not a number"),
         QStringLiteral("rpm ist keine Zahl")},
        {"two fillings", kHeader + kRow1 + kRow2.substr(0, kRow2.rfind(',')) + "\n" + kRow1,
         QStringLiteral("23 polí místo 24"), QStringLiteral("23 fields instead of 24"),
         QStringLiteral("23 Felder statt 24")},
        // A name that holds a marker stays as written.
        {"a marker in the name", kHeader + kRow1.substr(0, kRow1.find("TP14")) + "T%2,1,2,0,\n",
         QStringLiteral("neznámá mapa \"T%2\""), QStringLiteral("unknown map \"T%2\""),
         QStringLiteral("unbekannte Karte \"T%2\"")},
        {"none", kHeader + kRow1, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LogProblem& p = ReadRideLogText(c.text).problem;
        EXPECT_EQ(p.Text(kCzech), c.cz);
        EXPECT_EQ(p.Text(kEnglish), c.en);
        EXPECT_EQ(p.Text(kGerman), c.de);
        EXPECT_EQ(p.Text(7), c.en);  // outside the three
    }
}

TEST(ReadRideLog, windowsLineEndsAreRead) {
    std::string text = kHeader + kRow1 + kRow2;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
        text.insert(at, "\r");
    const RideLogTable t = ReadRideLogText(text);
    EXPECT_TRUE(t.Complete()) << t.problem;
    ASSERT_EQ(t.RowCount(), 2u);
    EXPECT_EQ(t.Number(1, t.Column("tuning")), 1);
}

TEST(ReadRideLog, newerVersionIsReadByTheColumnsKnownHereAndSaysSo) {
    const RideLogTable t = ReadRideLogText(
        "time_ms,gear,rpm,map,wall_time,fenrola04_ride_log_v4\n"
        "0,1,1200,IAP,2026-12-13T05:40:12.250+01:00,\n"
        "55,2,1300,none,2026-12-13T05:40:12.305+01:00,\n");
    EXPECT_EQ(t.version, 4);
    EXPECT_TRUE(t.notice.Text().contains(QStringLiteral("version 4"))) << t.notice;
    EXPECT_TRUE(t.Complete()) << t.problem;
    EXPECT_EQ(t.columns, (std::vector<std::string>{"time_ms", "rpm", "map", "wall_time"}));
    ASSERT_EQ(t.RowCount(), 2u);
    EXPECT_EQ(t.Number(1, 1), 1300);
    EXPECT_EQ((std::vector<std::string>{t.Text(1, 2), t.Text(1, 3)}),
              (std::vector<std::string>{"none", "2026-12-13T05:40:12.305+01:00"}));
}

// The log as written now: the column names first and nothing else, so that a plain CSV reader
// takes the first line as the header and every row fits it.
std::string Row(std::int64_t time_ms) {
    return RideLogRow({.timeMs = time_ms,
                       .wallTime = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000),
                       .reading = {},
                       .cell = {},
                       .tuning = false,
                       .frameHex = FrameHex(MakeFrame(command::kMonitorAnswer)),
                       .wideband = {}});
}

TEST(ReadRideLog, currentLogBeginsWithTheColumnNamesThatEveryRowFits) {
    const std::string header = RideLogHeader();
    EXPECT_EQ(header.substr(0, header.find(',')), "time_ms") << "no line before the names";
    EXPECT_TRUE(header.ends_with(",frame,lambda_wb,afr_wb\n")) << header;
    const std::string gap = RideLogGapRow(700, QDateTime::fromMSecsSinceEpoch(1'700'000'000'000));
    const auto fields = [](const std::string& line) {
        return std::count(line.begin(), line.end(), ',');
    };
    for (const std::string& row : {Row(0), gap}) EXPECT_EQ(fields(row), fields(header)) << row;

    const RideLogTable t = ReadRideLogText(header + Row(0) + Row(330) + gap + Row(1400));
    EXPECT_TRUE(t.Complete()) << t.problem;
    EXPECT_EQ(t.version, 3);
    EXPECT_TRUE(t.notice.empty()) << t.notice;
    EXPECT_EQ(t.columns.size(), kRideLogColumns.size());
    ASSERT_EQ(t.RowCount(), 4u);
    EXPECT_EQ(t.gaps, std::vector<std::size_t>{2});
    EXPECT_TRUE(t.IsGap(2));
    EXPECT_FALSE(t.IsGap(1));
    EXPECT_EQ(t.Number(2, 0), 700);
    EXPECT_TRUE(std::isnan(t.Number(2, t.Column("rpm"))));
    // A log of version 1 has no gaps and reads as before.
    EXPECT_TRUE(ReadRideLogText(kHeader + kRow1 + kFaultRow).gaps.empty());
}

// Exactly wall_time, map and frame come back as text; every other column, the tuning flag and the
// map's cell too, is a number.
TEST(ReadRideLog, textColumnsKeepTheirTextAndEveryOtherColumnIsANumber) {
    const RideLogTable t = ReadRideLogText(RideLogHeader() +
                                           "330,2026-12-13T05:40:12.580+01:00,"
                                           "3000,20,50,855,85,25,101.3,14.8,25,"
                                           "4500,4800,12,100.5,98.7,100.0,125.0,"
                                           "-100,TP23,5,6,1,0A0B,0.987,14.51\n");
    ASSERT_TRUE(t.Complete()) << t.problem;
    ASSERT_EQ(t.RowCount(), 1u);
    const struct {
        const char* column;
        double number;     // NaN for a text column
        const char* text;  // null for a number column
    } cases[] = {
        {"time_ms", 330, nullptr},       {"wall_time", NAN, "2026-12-13T05:40:12.580+01:00"},
        {"rpm", 3000, nullptr},          {"tp_pct", 20, nullptr},
        {"iap_pct", 50, nullptr},        {"lambda_mV", 855, nullptr},
        {"coolant_C", 85, nullptr},      {"air_C", 25, nullptr},
        {"ap_kPa", 101.3, nullptr},      {"supply_V", 14.8, nullptr},
        {"advance_deg", 25, nullptr},    {"inj14_us", 4500, nullptr},
        {"inj23_us", 4800, nullptr},     {"duty_pct", 12, nullptr},
        {"corr_tw_pct", 100.5, nullptr}, {"corr_at_pct", 98.7, nullptr},
        {"corr_ap_pct", 100.0, nullptr}, {"corr_start_pct", 125.0, nullptr},
        {"corr_u_us", -100, nullptr},    {"map", NAN, "TP23"},
        {"map_row", 5, nullptr},         {"map_col", 6, nullptr},
        {"tuning", 1, nullptr},          {"frame", NAN, "0A0B"},
        {"lambda_wb", 0.987, nullptr},   {"afr_wb", 14.51, nullptr},
    };
    ASSERT_EQ(t.columns.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(t.columns[i], c.column);
        EXPECT_EQ(t.Column(c.column), static_cast<int>(i)) << c.column;
        const double number = t.Number(0, static_cast<int>(i));
        if (c.text) {
            EXPECT_TRUE(std::isnan(number)) << c.column;
            EXPECT_EQ(t.Text(0, static_cast<int>(i)), c.text) << c.column;
        } else {
            EXPECT_EQ(number, c.number) << c.column;
            EXPECT_EQ(t.Text(0, static_cast<int>(i)), "") << c.column;
        }
    }
}

TEST(ReadRideLog, currentLogDamageNamesTheLineAndWhy) {
    const std::string header = RideLogHeader();
    const std::string row = Row(330);
    const std::string after_time = row.substr(row.find(','));
    const DamageCase cases[] = {
        {"cut in the column names", header.substr(0, 60), 0, 1, "column names"},
        {"a version that is no number", "time_ms,rpm,fenrola04_ride_log_vX\n", 0, 1,
         "not a ride log"},
        {"version 1 without its format line", "time_ms,rpm,fenrola04_ride_log_v1\n", 0, 1,
         "not a ride log"},
        {"an unknown column", "time_ms,gear,fenrola04_ride_log_v2\n", 0, 1, "gear"},
        {"a column missing", "time_ms,rpm,fenrola04_ride_log_v2\n", 0, 1, "missing"},
        {"a row without its last field", header + row.substr(0, row.size() - 2) + "\n", 0, 2,
         "25 fields instead of 26"},
        {"version 2 with the controller's column", "time_ms,lambda_wb,fenrola04_ride_log_v2\n", 0,
         1, "lambda_wb"},
        {"the controller's column alone", "lambda_wb\n", 0, 1, "missing"},
        {"a negative time", header + row + "-1" + after_time, 1, 3, "-1 ms is out of the range"},
        {"a time beyond any ride", header + row + "1000000000001" + after_time, 1, 3,
         "out of the range 0 to 1000000000000"},
        {"a time far beyond the integers", header + "1e300" + after_time, 0, 2, "1e300"},
        {"the longest time", header + row + "1000000000000" + after_time, 2, std::nullopt, ""},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const RideLogTable t = ReadRideLogText(c.text);
        EXPECT_EQ(t.RowCount(), c.rows);
        EXPECT_EQ(t.badLine, c.bad_line);
        EXPECT_NE(t.problem.Text().toStdString().find(c.why), std::string::npos) << t.problem;
    }
}

TEST(ReadRideLog, noFileGivesAnEmptyTableWithTheReason) {
    QTemporaryDir folder;
    // A missing file, and a folder, whose stream would throw on its first read.
    for (const std::string& path :
         {std::string("/nonexistent/fenrola04/ride.csv"), folder.path().toStdString()}) {
        const RideLogTable t = ReadRideLog(path);
        EXPECT_TRUE(t.Empty());
        EXPECT_EQ(t.badLine, 0u);
        EXPECT_TRUE(t.problem.Text().contains(QString::fromStdString(path))) << t.problem;
    }
}

TEST(ReadRideLog, anHourOfRowsReadsCompletely) {
    constexpr int kRows = 11'000;  // one frame every 330 ms
    std::string text = kHeader;
    text.reserve(kHeader.size() + kRows * kRow2.size());
    for (int i = 0; i < kRows; ++i) text += std::to_string(i * 330) + kRow2.substr(3);
    const RideLogTable t = ReadRideLogText(text);
    EXPECT_TRUE(t.Complete()) << t.problem;
    ASSERT_EQ(t.RowCount(), static_cast<std::size_t>(kRows));
    EXPECT_EQ(t.Number(t.RowCount() - 1, 0), (kRows - 1) * 330.0);
}

}  // namespace
}  // namespace fenrola
