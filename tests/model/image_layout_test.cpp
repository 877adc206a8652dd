// The image layout against the unit's memory map, written out as page and byte numbers: every
// named index, the lengths of the runs and the cells of the maps. The simulated unit reads the
// same layout, so its end-to-end tests would pass with two neighbouring bytes swapped; this table
// would not.
#include "model/image_layout.h"

#include <gtest/gtest.h>

#include <string_view>

namespace fenrola {
namespace {

// One expected position from the unit's memory map: index is the layout constant under test, page
// and byte are where the map puts it, and name is printed when they disagree.
struct Place {
    std::string_view name;
    int index;
    int page;
    int byte;
};

// Each entry must satisfy index == 100 * page + byte, so the image holds the unit's pages 100
// bytes apart; "ACT_BLOK fall" at page 1 byte 16 must be index 116. Only the first byte of each
// run is listed, so the identity name takes page 0 bytes 0 to 2 (its length is 3) and the version
// starts at byte 3.
constexpr Place kPlaces[] = {
    {"identity name", kIdentityName, 0, 0},
    {"identity version", kIdentityVersion, 0, 3},
    {"identity day", kIdentityDay, 0, 4},
    {"identity month", kIdentityMonth, 0, 5},
    {"identity year", kIdentityYear, 0, 6},
    {"identity hour", kIdentityHour, 0, 7},
    {"identity minute", kIdentityMinute, 0, 8},
    {"identity protocol", kIdentityProtocol, 0, 10},
    {"identity text", kIdentityText, 0, 16},

    {"BIKE", kBike, 1, 0},
    {"RPM2", kRpm2, 1, 2},
    {"LIMITER1", kLimiter1, 1, 3},
    {"LIMITER2", kLimiter2, 1, 4},
    {"CLUTCH", kClutch, 1, 5},
    {"PILOT_LIGHT", kPilotLight, 1, 6},
    {"reference angle", kReferenceAngle, 1, 7},
    {"PRIV_HYSTER", kPrivHyster, 1, 8},
    {"ACT_RPM", kActRpm, 1, 9},
    {"type byte 10", kTypeByte10, 1, 10},
    {"PRIV_ENABLE", kPrivEnable, 1, 11},
    {"ACT_BLOK blocking", kBlokEnable, 1, 12},
    {"IAP_TO_TPS", kIapToTps, 1, 13},
    {"N2O enable", kN2oEnable, 1, 15},
    {"ACT_BLOK fall", kActBlok, 1, 16},
    {"ACT_CLUTCH", kActClutch, 1, 18},
    {"ACT_LIM1", kActLim1, 1, 21},
    {"TPS 0", kTps0, 1, 22},
    {"TPS 100", kTps100, 1, 23},
    {"ACCEL threshold", kAccelThreshold, 1, 24},
    {"ACCEL size", kAccelSize, 1, 25},
    {"type byte 26", kTypeByte26, 1, 26},
    {"type byte 27", kTypeByte27, 1, 27},
    {"START_JET", kStartJet, 1, 28},
    {"COOLING", kCooling, 1, 29},
    {"N2O gas 1", kGas1, 1, 30},
    {"N2O gas 2", kGas2, 1, 31},
    {"N2O build-up", kGasBuildUp, 1, 32},
    {"N2O delay", kGasDelay, 1, 33},
    {"RETARD 1", kRetard1, 1, 34},
    {"RETARD 2", kRetard2, 1, 35},
    {"RETARD build-up", kRetardBuildUp, 1, 36},
    {"RETARD delay", kRetardDelay, 1, 37},
    {"TPS_MODE", kTpsMode, 1, 38},
    {"type byte 39", kTypeByte39, 1, 39},
    {"CHOKE time", kChokeTime, 1, 40},
    {"CHOKE correction", kChokeCorrection, 1, 44},
    {"TEMP_DISPLAY", kTempDisplay, 1, 50},
    {"TUNING lambda", kTuningLambda, 1, 51},
    {"TUNING accuracy", kTuningAccuracy, 1, 52},
    {"TUNING rpm", kTuningRpm, 1, 53},
    {"TUNING tps", kTuningTps, 1, 54},
    {"TUNING time", kTuningTime, 1, 55},

    {"WATER_TEMP", kWaterTemp, 2, 0},
    {"AIR_TEMP", kAirTemp, 2, 5},
    {"RPM_ADV", kRpmAdv, 2, 10},
    {"ADVANCE", kAdvance, 2, 20},
    {"type table 1", kTypeTable1, 2, 30},
    {"RPM_PRIV", kRpmPriv, 2, 40},
    {"NAP_PRIV", kNapPriv, 2, 50},
    {"RPM_JET_TP", kRpmJetTp, 2, 60},
    {"RPM_JET_TPi", kRpmJetTpi, 2, 70},
    {"RPM_JET_IAP", kRpmJetIap, 2, 80},
    {"type table 2", kTypeTable2, 2, 90},

    {"JET_TP", kJetTp, 3, 0},
    {"JET_TPi", kJetTpi, 4, 0},
    {"JET_IAP", kJetIap, 5, 0},
};

// EXPECT_EQ carries on after a mismatch, so one run reports every misplaced name rather than only
// the first.
TEST(ImageLayout, everyNamedIndex_sitsOnItsPageAndByte) {
    for (const Place& p : kPlaces) EXPECT_EQ(p.index, 100 * p.page + p.byte) << p.name;
}

// The lengths are compared with literal numbers, not with each other, so a changed length fails
// here even when the constants stay consistent among themselves. Ten rows by ten columns give the
// 100 map cells that fill one whole page, which is why the three maps start on pages 3, 4 and 5.
TEST(ImageLayout, runLengths) {
    const struct {
        std::string_view name;
        int length, expected;
    } runs[] = {
        {"speed axes and curves", kAxisLength, 10},
        {"temperature corrections", kTempCorrectionLength, 5},
        {"choke", kChokeLength, 4},
        {"map rows", kMapRows, 10},
        {"map columns", kMapColumns, 10},
        {"map cells", kMapSize, 100},
        {"identity name", kIdentityNameLength, 3},
        {"identity text", kIdentityTextLength, 30},
    };
    for (const auto& r : runs) EXPECT_EQ(r.length, r.expected) << r.name;
}

// Each cell is expected at first + 10 * row + column on its map's own page. JET_TPi row 2 column 3
// is 400 + 23 = 423, and JET_TP row 9 column 9 is that page's last byte, 399.
TEST(ImageLayout, mapCells_areRowMajorOnTheMapsPage) {
    const struct {
        std::string_view map;
        int first, row, column, page, byte;
    } cells[] = {
        {"JET_TP", kJetTp, 0, 0, 3, 0},    {"JET_TP", kJetTp, 0, 1, 3, 1},
        {"JET_TP", kJetTp, 1, 0, 3, 10},   {"JET_TP", kJetTp, 9, 9, 3, 99},
        {"JET_TPi", kJetTpi, 2, 3, 4, 23}, {"JET_TPi", kJetTpi, 7, 0, 4, 70},
        {"JET_IAP", kJetIap, 4, 6, 5, 46}, {"JET_IAP", kJetIap, 9, 0, 5, 90},
    };
    for (const auto& c : cells) {
        EXPECT_EQ(MapCell(c.first, c.row, c.column), 100 * c.page + c.byte)
            << c.map << " row " << c.row << " column " << c.column;
    }
}

// The enumerators' numbers are the codes held in the TPS_MODE byte, so reordering or renumbering
// the enum would change what the image carries.
TEST(ImageLayout, tpsModeValues_areTheUnitsCodes) {
    EXPECT_EQ(static_cast<int>(TpsMode::Separate), 0);
    EXPECT_EQ(static_cast<int>(TpsMode::Coupled), 1);
    EXPECT_EQ(static_cast<int>(TpsMode::Tp14ToTp23), 2);
    EXPECT_EQ(static_cast<int>(TpsMode::Tp23ToTp14), 3);
}

}  // namespace
}  // namespace fenrola
