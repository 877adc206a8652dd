#pragma once
// Where every parameter lives in the ParameterImage: named image indexes of pages 0 to 5.

#include <array>
#include <cstdint>

#include "model/parameter_image.h"

namespace fenrola {

// Lengths of the runs below.
inline constexpr int kAxisLength = 10;           // speed axes and curves
inline constexpr int kTempCorrectionLength = 5;  // -10, 20, 50, 80, 110 degrees C
// The temperatures of the corrections, degrees C; not stored in the image.
inline constexpr std::array<int, kTempCorrectionLength> kTemperaturePoints = {-10, 20, 50, 80, 110};
inline constexpr int kChokeLength = 4;
inline constexpr int kMapRows = 10;
inline constexpr int kMapColumns = 10;
inline constexpr int kMapSize = kMapRows * kMapColumns;

// Page 0: the unit's identity, filled from the unit and never edited.
inline constexpr int kIdentityName = ImageIndex(0, 0);  // three characters
inline constexpr int kIdentityNameLength = 3;
inline constexpr int kIdentityVersion = ImageIndex(0, 3);
inline constexpr int kIdentityDay = ImageIndex(0, 4);
inline constexpr int kIdentityMonth = ImageIndex(0, 5);  // MonthCode of the month's abbreviation
inline constexpr int kIdentityYear = ImageIndex(0, 6);   // 2000 + value
inline constexpr int kIdentityHour = ImageIndex(0, 7);
inline constexpr int kIdentityMinute = ImageIndex(0, 8);
inline constexpr int kIdentityProtocol = ImageIndex(0, 10);
inline constexpr int kIdentityText = ImageIndex(0, 16);  // used when its first byte is not 0
inline constexpr int kIdentityTextLength = 30;

// Page 1: single settings.
inline constexpr int kBike = ImageIndex(1, 0);
inline constexpr int kRpm2 = ImageIndex(1, 2);
inline constexpr int kLimiter1 = ImageIndex(1, 3);
inline constexpr int kLimiter2 = ImageIndex(1, 4);
inline constexpr int kClutch = ImageIndex(1, 5);
inline constexpr int kPilotLight = ImageIndex(1, 6);
inline constexpr int kReferenceAngle = ImageIndex(1, 7);  // a type setting, used by validation
inline constexpr int kPrivHyster = ImageIndex(1, 8);
inline constexpr int kActRpm = ImageIndex(1, 9);
inline constexpr int kTypeByte10 = ImageIndex(1, 10);
inline constexpr int kPrivEnable = ImageIndex(1, 11);
inline constexpr int kBlokEnable = ImageIndex(1, 12);  // ACT_BLOK value 2
inline constexpr int kIapToTps = ImageIndex(1, 13);
inline constexpr int kN2oEnable = ImageIndex(1, 15);
inline constexpr int kActBlok = ImageIndex(1, 16);  // ACT_BLOK value 1, fall sensor
inline constexpr int kActClutch = ImageIndex(1, 18);
inline constexpr int kActLim1 = ImageIndex(1, 21);
inline constexpr int kTps0 = ImageIndex(1, 22);
inline constexpr int kTps100 = ImageIndex(1, 23);
inline constexpr int kAccelThreshold = ImageIndex(1, 24);
inline constexpr int kAccelSize = ImageIndex(1, 25);
inline constexpr int kTypeByte26 = ImageIndex(1, 26);
inline constexpr int kTypeByte27 = ImageIndex(1, 27);
inline constexpr int kStartJet = ImageIndex(1, 28);
inline constexpr int kCooling = ImageIndex(1, 29);
inline constexpr int kGas1 = ImageIndex(1, 30);
inline constexpr int kGas2 = ImageIndex(1, 31);
inline constexpr int kGasBuildUp = ImageIndex(1, 32);  // the file lists the delay first
inline constexpr int kGasDelay = ImageIndex(1, 33);
inline constexpr int kRetard1 = ImageIndex(1, 34);
inline constexpr int kRetard2 = ImageIndex(1, 35);
inline constexpr int kRetardBuildUp = ImageIndex(1, 36);  // the file lists the delay first
inline constexpr int kRetardDelay = ImageIndex(1, 37);
inline constexpr int kTpsMode = ImageIndex(1, 38);
inline constexpr int kTypeByte39 = ImageIndex(1, 39);
inline constexpr int kChokeTime = ImageIndex(1, 40);        // first of 4
inline constexpr int kChokeCorrection = ImageIndex(1, 44);  // first of 4, stored as percent - 100
inline constexpr int kTempDisplay = ImageIndex(1, 50);
inline constexpr int kTuningLambda = ImageIndex(1, 51);
inline constexpr int kTuningAccuracy = ImageIndex(1, 52);
inline constexpr int kTuningRpm = ImageIndex(1, 53);
inline constexpr int kTuningTps = ImageIndex(1, 54);
inline constexpr int kTuningTime = ImageIndex(1, 55);

// Page 2: curves and axes, each the first of its run.
inline constexpr int kWaterTemp = ImageIndex(2, 0);    // 5
inline constexpr int kAirTemp = ImageIndex(2, 5);      // 5
inline constexpr int kRpmAdv = ImageIndex(2, 10);      // 10
inline constexpr int kAdvance = ImageIndex(2, 20);     // 10
inline constexpr int kTypeTable1 = ImageIndex(2, 30);  // 10, type settings
inline constexpr int kRpmPriv = ImageIndex(2, 40);     // 10
inline constexpr int kNapPriv = ImageIndex(2, 50);     // 10
inline constexpr int kRpmJetTp = ImageIndex(2, 60);    // 10
inline constexpr int kRpmJetTpi = ImageIndex(2, 70);   // 10
inline constexpr int kRpmJetIap = ImageIndex(2, 80);   // 10
inline constexpr int kTypeTable2 = ImageIndex(2, 90);  // 10, type settings of some types

// Pages 3 to 5: the injection maps, row-major.
inline constexpr int kJetTp = ImageIndex(3, 0);
inline constexpr int kJetTpi = ImageIndex(4, 0);
inline constexpr int kJetIap = ImageIndex(5, 0);

// Image index of the cell of row r and column c of the map starting at map.
constexpr int MapCell(int map, int row, int column) {
    return map + kMapColumns * row + column;
}

// Throttle map coupling held in TPS_MODE.
enum class TpsMode : std::uint8_t {
    Separate = 0,
    Coupled = 1,
    Tp14ToTp23 = 2,
    Tp23ToTp14 = 3,
};

}  // namespace fenrola
