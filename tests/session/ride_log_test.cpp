// The ride log's layout: the format line and the column names with their units, a row typed by
// hand for a healthy frame and for one full of sensor faults (empty fields), the wall time in
// local ISO 8601 with milliseconds and offset, the map and cell a row names for each load mode
// and page, the row that marks a pause, and the tuning journal's row.
#include "session/ride_log.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>
#include <string>

#include "model/image_layout.h"

namespace fenrola {
namespace {

// Three speed axes that put 3000 rpm on a different column each: 2 for TP map 14, 5 for TP map
// 23, 7 for the pressure map.
ParameterImage AxesImage() {
    ParameterImage image;
    image[kBike] = 12;
    image[kReferenceAngle] = 60;
    for (int i = 0; i < kAxisLength; ++i) {
        image[kRpmJetTp + i] = static_cast<std::uint8_t>(10 + 10 * i);
        image[kRpmJetTpi + i] = static_cast<std::uint8_t>(5 + 5 * i);
        image[kRpmJetIap + i] = static_cast<std::uint8_t>(9 + 3 * i);
    }
    return image;
}

const QDateTime kWall(QDate(2026, 12, 13), QTime(5, 40, 12, 345), QTimeZone(3600));

// Version 3: the wideband controller's columns after those of version 2, which keep their
// places, and no version column: lambda_wb tells the version.
TEST(RideLogHeader, namesEveryColumnWithItsUnitTheControllersLast) {
    EXPECT_EQ(RideLogHeader(),
              "time_ms,wall_time,rpm,tp_pct,iap_pct,lambda_mV,coolant_C,air_C,ap_kPa,supply_V,"
              "advance_deg,inj14_us,inj23_us,duty_pct,corr_tw_pct,corr_at_pct,corr_ap_pct,"
              "corr_start_pct,corr_u_us,map,map_row,map_col,tuning,frame,lambda_wb,afr_wb\n");
}

TEST(RideLogRow, healthyFrameGivesTheNumbersTheLabelsShow) {
    MonitorValues v;
    v.rpm = 3000;
    v.tpPercent = 20;
    v.iapPercent = 50;
    v.iapRaw = 2000;
    v.apRaw = 3000;
    v.lambdaRaw = 700;  // 855 mV
    v.coolantCode = 185;
    v.airCode = 125;
    v.pressureTenthsKpa = 1013;
    v.voltageRaw = 1100;  // 14.8 V
    v.advanceOffset = 35;
    v.injection14 = 150;
    v.injection23 = 160;
    v.coolantCorrection = 1005;
    v.airCorrection = 987;
    v.pressureCorrection = 1000;
    v.startCorrection = 1250;
    v.voltageCorrection = 900;
    LiveValues live;
    live.rpm = 3000;
    live.tpPercent = 20;
    live.tpLoad = 1;
    const ParameterImage image = AxesImage();
    const RideLogSample sample{.timeMs = 1234,
                               .wallTime = kWall,
                               .reading = ComputeLiveReading(v, image, &image),
                               .cell = ActiveMapCell(live, image, FuelMap::Tp14),
                               .tuning = true,
                               .frameHex = {},
                               .wideband = {}};
    EXPECT_EQ(RideLogRow(sample), "1234," + WallTimeText(kWall) +
                                      ",3000,20,50,855,85,25,101.3,14.8,25,4500,4800,12,100.5,"
                                      "98.7,100.0,125.0,-100,TP14,5,3,1,,,\n");
}

// An advance counted from the editor's reference angle, the unit's set not known, is one too.
TEST(RideLogRow, faultsAreEmptyFieldsAndNoMapLeavesTheCellEmpty) {
    MonitorValues v;
    v.tpPercent = 101;  // out of range
    v.iapRaw = 100;     // below the pressure sensor's band
    v.apRaw = 100;
    v.coolantCode = 0;  // failed
    v.airCode = 0;
    const RideLogSample sample{.timeMs = 0,
                               .wallTime = kWall,
                               .reading = ComputeLiveReading(v, AxesImage()),
                               .cell = {},
                               .tuning = false,
                               .frameHex = {},
                               .wideband = {}};
    EXPECT_EQ(RideLogRow(sample), "0," + WallTimeText(kWall) +
                                      ",0,,,0,,,,0.0,,0,0,0,0.0,0.0,0.0,0.0,-1000,none,,,0,,,\n");
}

TEST(RideLogRow, frameGoesBeforeTheControllersFieldsInHexAndComesBackWhole) {
    Frame frame = MakeFrame(command::kMonitorAnswer);
    frame[1] = 0xAB;
    frame[2] = 0x0C;
    const std::string hex = FrameHex(frame);
    EXPECT_EQ(hex.substr(0, 6), "B0AB0C");
    EXPECT_EQ(hex.size(), 2 * kFrameSize);
    const RideLogSample sample{.timeMs = 0,
                               .wallTime = kWall,
                               .reading = {},
                               .cell = {},
                               .tuning = false,
                               .frameHex = hex,
                               .wideband = {}};
    const std::string row = RideLogRow(sample);
    EXPECT_TRUE(row.ends_with("," + hex + ",,\n")) << row;
    EXPECT_EQ(FrameFromHex(hex), frame);
    EXPECT_EQ(FrameFromHex(QString::fromStdString(hex).toLower().toStdString()), frame);
    for (const std::string& bad : {hex.substr(2), hex + "00", std::string(), "G" + hex.substr(1)})
        EXPECT_FALSE(FrameFromHex(bad).has_value()) << bad;
}

// The controller's lambda with three decimals and its AFR for the fuel with two; a controller
// that is absent, stale or sends nonsense leaves both empty, never a made-up value.
TEST(RideLogRow, widebandFieldsHoldLambdaAndAfrOrNothing) {
    const struct {
        const char* name;
        RideLogWideband wideband;
        const char* fields;
    } cases[] = {
        {"no controller", {}, ","},
        {"petrol", {0.98, 14.7}, "0.980,14.41"},
        {"E85, rounded", {1.0216, 9.8}, "1.022,10.01"},
        {"not a number", {std::nan(""), 14.7}, ","},
        {"zero", {0.0, 14.7}, ","},
        {"negative", {-0.9, 14.7}, ","},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RideLogSample sample{.timeMs = 0,
                                   .wallTime = kWall,
                                   .reading = {},
                                   .cell = {},
                                   .tuning = false,
                                   .frameHex = "0A0B",
                                   .wideband = c.wideband};
        EXPECT_TRUE(RideLogRow(sample).ends_with(std::string(",0A0B,") + c.fields + "\n"))
            << RideLogRow(sample);
    }
}

// A pause keeps its times and says "no map"; every other field, the tuning flag too, is empty.
TEST(RideLogGapRow, holdsTheTimesAndNoMapAndNothingElse) {
    EXPECT_EQ(RideLogGapRow(700, kWall),
              "700," + WallTimeText(kWall) + ",,,,,,,,,,,,,,,,,,none,,,,,,\n");
}

TEST(WallTimeText, isLocalIso8601WithMillisecondsAndOffset) {
    const std::string text = WallTimeText(kWall);
    const QRegularExpression form(
        QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d$)"));
    EXPECT_TRUE(form.match(QString::fromStdString(text)).hasMatch()) << text;
    const QDateTime back = QDateTime::fromString(QString::fromStdString(text), Qt::ISODateWithMs);
    EXPECT_EQ(back.toMSecsSinceEpoch(), kWall.toMSecsSinceEpoch());
    EXPECT_EQ(back.offsetFromUtc(), kWall.toLocalTime().offsetFromUtc());
}

// The map and cell a row names.
struct CellCase {
    const char* name;
    std::uint16_t rpm;
    std::uint8_t map_inactive;
    std::uint8_t tp_load;
    std::optional<FuelMap> page;
    MapCellRef expected;
};

TEST(ActiveMapCell, followsTheLoadModeAndThePageInFront) {
    const CellCase cases[] = {
        {"throttle load", 3000, 0, 1, std::nullopt, {FuelMap::Tp14, 4, 2}},
        {"throttle load, map 14 in front", 3000, 0, 1, FuelMap::Tp14, {FuelMap::Tp14, 4, 2}},
        {"throttle load, map 23 in front", 3000, 0, 1, FuelMap::Tp23, {FuelMap::Tp23, 4, 5}},
        {"pressure load", 3000, 0, 0, FuelMap::Tp14, {FuelMap::Iap, 4, 7}},
        {"engine stands", 0, 0, 1, FuelMap::Tp14, {}},
        {"maps not used", 3000, 1, 0, FuelMap::Iap, {}},
    };
    const ParameterImage image = AxesImage();
    for (const CellCase& c : cases) {
        LiveValues live;
        live.rpm = c.rpm;
        live.mapInactive = c.map_inactive;
        live.tpLoad = c.tp_load;
        live.tpPercent = 20;
        live.iapPercent = 50;
        EXPECT_EQ(ActiveMapCell(live, image, c.page), c.expected) << c.name;
    }
}

TEST(TuningJournal, headerAndRowCountCellsFromOne) {
    EXPECT_EQ(TuningJournalHeader(),
              "time_ms,wall_time,map,map_row,map_col,old_pct,new_pct,lambda_mV,"
              "fenrola04_tuning_journal_v2\n");
    const TuningCorrection c{.map = FuelMap::Tp23,
                             .row = 4,
                             .column = 0,
                             .oldValue = 100,
                             .newValue = 99,
                             .lambdaMv = 912};
    EXPECT_EQ(TuningJournalRow(5500, kWall, c),
              "5500," + WallTimeText(kWall) + ",TP23,5,1,100,99,912,\n");
}

}  // namespace
}  // namespace fenrola
