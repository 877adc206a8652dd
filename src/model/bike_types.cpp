/*
 * Holds the per-type tables, keyed by stored code, and writes them into a ParameterImage: selector
 * items, single defaults, advance curves, servo curves, type settings and features. LoadDefaults
 * reads BIKE and writes the common defaults, then the type's rows when the code is known. It then
 * derives the maps' column speeds and finally applies the type settings. Shown values pass through
 * the description's ToStored, while curve and setting tables are stored bytes copied straight in.
 * Lookups outside codes 0..28 return empty or default results instead of indexing the tables.
 */
#include "model/bike_types.h"

#include <cstdlib>
#include <initializer_list>

#include "model/fuel_maps.h"
#include "model/parameters.h"

namespace fenrola {
namespace {

using CurvePoints = std::array<std::uint8_t, kAxisLength>;
using Table = std::array<std::uint8_t, kAxisLength>;
constexpr std::nullopt_t kKeep = std::nullopt;  // a type setting the type does not write

// One item of the type selector.
struct BikeItem {
    // Text as shown in the selector, inner padding included; BikeTypeName collapses the padding.
    std::string_view text;
    // Empty only for the " ----" item. Every code 0..28 appears exactly once in kBikeItems, so
    // ItemOfBikeCode finds each known code.
    std::optional<BikeCode> code;
};

// The selector's items in list order; the codes are not.
// clang-format off
constexpr std::array<BikeItem, kBikeItemCount> kBikeItems = {{
    {"Aprilia RSV MILLE               98-", 0},
    {"Ducati 996", 1},
    {"Harley", 25},
    {"Honda CBR 600 F               01-02", 2},
    {"Honda CBR 600 RR            03-", 3},
    {"Honda CBR 900 RR            00-", 4},
    {"Honda CBR 1000 RR          04-", 22},
    {"Honda CBR 1100 XX               ", 23},
    {"Honda VTR 1000 SP-1       01-02", 5},
    {"Kawasaki  ZX 6R TVK        02", 6},
    {"Kawasaki  ZX6RR              03 ", 7},
    {"Kawasaki  ZX6RR              04 ", 20},
    {"Kawasaki  ZX10 R              04   ", 8},
    {"Kawasaki  ZX12 R              00-01", 9},
    {"Kawasaki  ZX12 R              02-", 10},
    {"MZ 125 TVK", 11},
    {"Suzuki GSX-R600               01-03", 12},
    {"Suzuki GSX-R600               04   ", 21},
    {"Suzuki GSX-R750               00-03", 13},
    {"Suzuki GSX-R750               04", 24},
    {"Suzuki GSX-R1000             01-02", 14},
    {"Suzuki GSX-R1000             03", 15},
    {"Suzuki GSX-1300                01", 16},
    {"Suzuki GSX-1300                02-", 28},
    {"Suzuki TL 1000 R               98-", 17},
    {"Suzuki TL 1000 S               ", 26},
    {"Yamaha YZF-R1                 02-03", 18},
    {"Yamaha YZF-R1                 04-05", 27},
    {"Yamaha YZF-R6                 03-", 19},
    {" ----", std::nullopt},
}};
// clang-format on

// One element of a parameter of the description, as the user sees it.
struct ShownValue {
    // A description name, dotted where it names part of a compound parameter; Parameter aborts on
    // a name the description lacks.
    std::string_view parameter;
    // Index within the parameter, passed to ElementIndex.
    int element;
    // User-facing value, encoded by ToStored before it is written.
    int shown;
};

// The defaults every type shares, in shown units.
// clang-format off
constexpr ShownValue kCommonDefaults[] = {
    {"CLUTCH", 0, 100},
    {"PRIV_HYSTER", 0, 200},
    {"ACT_RPM", 0, 1},
    {"PRIV_ENABLE", 0, 1},
    {"ACT_CLUTCH", 0, 1},
    {"ACT_LIM1", 0, 1},
    {"ACT_BLOK.blocking", 0, 0},
    {"N2O.enable", 0, 0},
    {"TEMP_DISPLAY", 0, 0},
    {"IAP_TO_TPS", 0, 5},
    {"ACCEL.threshold", 0, 300},
    {"ACCEL.size", 0, 2520},
    {"COOLING", 0, 100},
    {"N2O.gas1", 0, 20},
    {"N2O.gas2", 0, 60},
    {"N2O.delay", 0, 2000},
    {"N2O.buildup", 0, 3000},
    {"RETARD.retard1", 0, 0},
    {"RETARD.retard2", 0, 0},
    {"RETARD.delay", 0, 2000},
    {"RETARD.buildup", 0, 3000},
    {"TPS_MODE", 0, static_cast<int>(TpsMode::Coupled)},
    {"CHOKE.time", 0, 5},
    {"CHOKE.time", 1, 10},
    {"CHOKE.time", 2, 15},
    {"CHOKE.time", 3, 20},
    {"CHOKE.correction", 0, 250},
    {"CHOKE.correction", 1, 150},
    {"CHOKE.correction", 2, 130},
    {"CHOKE.correction", 3, 110},
    {"TUNING.lambda", 0, 800},
    {"TUNING.accuracy", 0, 50},
    {"TUNING.rpm", 0, 100},
    {"TUNING.tps", 0, 1},
    {"TUNING.time", 0, 1000},
    {"WATER_TEMP", 3, 100},  // at 80 degrees C
    {"AIR_TEMP", 2, 100},    // at 50 degrees C
    {"RPM_ADV", 0, 1000},
    {"RPM_ADV", 1, 2000},
    {"RPM_ADV", 2, 3000},
    {"RPM_ADV", 3, 4000},
    {"RPM_PRIV", 9, 16000},
};
// clang-format on

constexpr int kMapCellDefault = 100;

// Column speeds of the three maps [rpm] when the type is unknown and has no advance curve.
constexpr std::array<int, kAxisLength> kUnknownTypeColumnSpeeds = {
    1000, 2000, 3000, 4000, 6000, 8000, 10000, 12000, 14000, 16000};

// Single values and temperature corrections of one type, in shown units.
struct TypeDefaults {
    // Written to RPM2 element 0; the rows hold only 0 or 1.
    int rpm2;
    int limiter1;                                  // rpm
    int limiter2;                                  // rpm
    int pilot_light;                               // rpm
    int act_blok;                                  // ACT_BLOK value 1, the fall sensor input
    int tps0;                                      // mV
    int tps100;                                    // mV
    int start_jet;                                 // ms
    std::array<int, kTempCorrectionLength> water;  // % at -10, 20, 50, 80, 110 degrees C
    // % at the AIR_TEMP points, written in the same loop as `water`, element for element.
    std::array<int, kTempCorrectionLength> air;
};

// Indexed by code: RPM2, LIMITER1, LIMITER2, PILOT_LIGHT, ACT_BLOK value 1, TPS at 0 % and 100 %,
// START_JET, then WATER_TEMP and AIR_TEMP.
// clang-format off
constexpr std::array<TypeDefaults, kBikeTypeCount> kTypeDefaults = {{
    {1, 8000, 11000, 9000, 1, 650, 4030, 10,  // 0
     {150, 138, 111, 100, 92}, {121, 110, 100, 92, 84}},
    {1, 7000, 10800, 8800, 1, 340, 4730, 10,  // 1
     {113, 109, 105, 100, 97}, {109, 105, 100, 100, 100}},
    {1, 10000, 14000, 12000, 1, 500, 4420, 10,  // 2
     {136, 125, 111, 100, 99}, {119, 109, 100, 100, 100}},
    {1, 10000, 14000, 12000, 1, 500, 4420, 10,  // 3
     {136, 125, 111, 100, 99}, {119, 109, 100, 100, 100}},
    {1, 9000, 12000, 10000, 1, 500, 4420, 10,  // 4
     {160, 139, 126, 100, 100}, {121, 105, 100, 98, 98}},
    {1, 8000, 11000, 9000, 1, 500, 4420, 10,  // 5
     {139, 110, 104, 100, 99}, {121, 110, 100, 97, 97}},
    {0, 10000, 14000, 12000, 1, 1100, 4300, 10,  // 6
     {112, 107, 103, 100, 97}, {106, 103, 100, 100, 100}},
    {1, 10000, 14000, 12000, 0, 1030, 4300, 10,  // 7
     {134, 118, 110, 100, 100}, {111, 107, 100, 95, 95}},
    {1, 9000, 12000, 10000, 0, 670, 4020, 12,  // 8
     {125, 114, 107, 100, 98}, {113, 107, 100, 97, 93}},
    {1, 8000, 11000, 9000, 0, 1080, 4190, 10,  // 9
     {125, 114, 107, 100, 98}, {113, 107, 100, 97, 93}},
    {1, 8000, 11000, 9000, 0, 1080, 4190, 10,  // 10
     {125, 114, 107, 100, 98}, {113, 107, 100, 97, 93}},
    {0, 10000, 14000, 12000, 1, 1100, 4300, 10,  // 11
     {112, 107, 103, 100, 97}, {106, 103, 100, 100, 100}},
    {0, 10000, 14000, 12000, 1, 1100, 4300, 10,  // 12
     {112, 107, 103, 100, 97}, {106, 103, 100, 100, 100}},
    {0, 9500, 13600, 11600, 1, 1100, 4300, 12,  // 13
     {117, 111, 104, 100, 99}, {110, 105, 100, 100, 100}},
    {0, 9000, 12000, 10000, 1, 1100, 4300, 13,  // 14
     {113, 109, 105, 100, 97}, {109, 105, 100, 100, 100}},
    {0, 9000, 12000, 10000, 0, 1100, 4300, 13,  // 15
     {113, 109, 105, 100, 97}, {109, 105, 100, 100, 100}},
    {0, 7500, 10500, 8500, 0, 1100, 4300, 13,  // 16
     {113, 109, 105, 100, 97}, {109, 105, 100, 100, 100}},
    {0, 8000, 10000, 9000, 1, 1100, 4300, 10,  // 17
     {125, 107, 100, 100, 100}, {105, 102, 100, 100, 100}},
    {1, 8000, 12000, 10000, 0, 660, 3890, 10,  // 18
     {115, 107, 104, 100, 96}, {105, 101, 100, 90, 85}},
    {1, 8000, 15000, 13000, 0, 660, 3890, 10,  // 19
     {124, 120, 109, 100, 98}, {115, 109, 100, 98, 93}},
    {1, 10000, 14000, 12000, 0, 1030, 4300, 10,  // 20
     {134, 118, 110, 100, 100}, {111, 107, 100, 95, 95}},
    {0, 10000, 14000, 12000, 0, 1100, 4300, 10,  // 21
     {112, 107, 103, 100, 97}, {106, 103, 100, 100, 100}},
    {1, 9000, 12400, 12000, 1, 500, 4420, 10,  // 22
     {136, 125, 111, 100, 99}, {119, 109, 100, 100, 100}},
    {1, 8000, 10500, 9000, 1, 500, 4420, 10,  // 23
     {160, 139, 126, 100, 100}, {121, 105, 100, 98, 98}},
    {0, 9500, 13600, 11600, 0, 1100, 4300, 12,  // 24
     {117, 111, 104, 100, 99}, {110, 105, 100, 100, 100}},
    {0, 7000, 10000, 8000, 1, 480, 4480, 20,  // 25
     {150, 138, 111, 100, 92}, {121, 110, 100, 92, 84}},
    {0, 8000, 10000, 9000, 1, 1100, 4300, 10,  // 26
     {125, 107, 100, 100, 100}, {105, 102, 100, 100, 100}},
    {1, 8000, 14000, 10000, 0, 660, 3890, 10,  // 27
     {115, 107, 104, 100, 96}, {105, 101, 100, 90, 85}},
    {0, 7500, 10500, 8500, 0, 1100, 4300, 13,  // 28
     {113, 109, 105, 100, 97}, {109, 105, 100, 100, 100}},
}};
// clang-format on

// Points 0-3 of RPM_ADV are common to all types (kCommonDefaults).
constexpr int kFirstTypeAdvancePoint = 4;

// The advance curve of one type, stored: RPM_ADV points 4-9 [rpm/100] and ADVANCE [degrees].
struct AdvanceCurve {
    // Written from RPM_ADV element 4 on, so the common points 0-3 keep their values; kAxisLength -
    // 4 entries.
    std::array<std::uint8_t, kAxisLength - kFirstTypeAdvancePoint> upper_speeds;
    // All kAxisLength ADVANCE points, copied from kAdvance on without conversion.
    CurvePoints advance;
};

// Indexed by code.
// clang-format off
constexpr std::array<AdvanceCurve, kBikeTypeCount> kAdvanceCurves = {{
    {{50, 60, 70, 80, 100, 120}, {13, 14, 20, 28, 31, 33, 31, 31, 31, 31}},  // 0
    {{50, 60, 70, 80, 100, 120}, {9, 19, 30, 36, 36, 34, 34, 34, 34, 34}},  // 1
    {{60, 80, 100, 120, 140, 160}, {7, 15, 25, 29, 35, 32, 31, 30, 33, 33}},  // 2
    {{60, 80, 100, 120, 140, 160}, {10, 15, 27, 32, 36, 31, 30, 30, 30, 30}},  // 3
    {{50, 60, 80, 100, 120, 140}, {5, 10, 23, 40, 40, 40, 40, 37, 37, 37}},  // 4
    {{50, 60, 70, 80, 100, 120}, {13, 16, 31, 39, 39, 39, 38, 38, 38, 38}},  // 5
    {{60, 80, 100, 120, 140, 160}, {16, 30, 38, 35, 39, 40, 39, 39, 34, 34}},  // 6
    {{60, 80, 100, 120, 140, 160}, {18, 19, 29, 31, 33, 31, 32, 31, 30, 30}},  // 7
    {{50, 60, 80, 100, 120, 140}, {19, 23, 30, 33, 32, 31, 31, 31, 31, 31}},  // 8
    {{50, 60, 70, 80, 100, 120}, {19, 23, 30, 33, 31, 31, 31, 31, 31, 31}},  // 9
    {{50, 60, 70, 80, 100, 120}, {19, 23, 30, 33, 31, 31, 31, 31, 31, 31}},  // 10
    {{60, 80, 100, 120, 140, 160}, {16, 30, 38, 35, 39, 40, 39, 39, 34, 34}},  // 11
    {{60, 80, 100, 120, 140, 160}, {16, 30, 38, 35, 39, 40, 39, 39, 34, 34}},  // 12
    {{50, 60, 80, 100, 120, 140}, {4, 17, 43, 37, 44, 39, 39, 37, 35, 32}},  // 13
    {{50, 60, 80, 100, 120, 140}, {10, 25, 28, 26, 29, 31, 29, 29, 29, 29}},  // 14
    {{50, 60, 80, 100, 120, 140}, {10, 25, 28, 26, 29, 31, 29, 29, 29, 29}},  // 15
    {{50, 60, 70, 80, 100, 120}, {10, 25, 28, 26, 29, 31, 29, 29, 29, 29}},  // 16
    {{50, 60, 70, 80, 100, 120}, {10, 10, 25, 35, 40, 40, 41, 41, 41, 41}},  // 17
    {{50, 60, 80, 100, 120, 140}, {6, 14, 30, 35, 40, 38, 38, 35, 35, 35}},  // 18
    {{60, 80, 100, 120, 140, 160}, {14, 22, 38, 39, 38, 40, 35, 32, 32, 28}},  // 19
    {{60, 80, 100, 120, 140, 160}, {18, 19, 29, 31, 33, 31, 32, 31, 30, 30}},  // 20
    {{60, 80, 100, 120, 140, 160}, {16, 30, 38, 35, 39, 40, 39, 39, 34, 34}},  // 21
    {{50, 60, 80, 100, 120, 140}, {10, 15, 27, 32, 36, 31, 30, 30, 30, 30}},  // 22
    {{50, 60, 80, 100, 120, 140}, {5, 10, 23, 40, 40, 40, 40, 37, 37, 37}},  // 23
    {{50, 60, 80, 100, 120, 140}, {4, 17, 43, 37, 44, 39, 39, 37, 35, 32}},  // 24
    {{50, 60, 70, 80, 90, 100}, {13, 14, 20, 28, 31, 33, 31, 34, 34, 34}},  // 25
    {{50, 60, 70, 80, 100, 120}, {10, 10, 25, 35, 40, 40, 41, 41, 41, 41}},  // 26
    {{50, 60, 80, 100, 120, 140}, {6, 14, 30, 35, 40, 38, 38, 35, 35, 35}},  // 27
    {{50, 60, 70, 80, 100, 120}, {10, 25, 28, 26, 29, 31, 29, 29, 29, 29}},  // 28
}};
// clang-format on

// Set of codes as a bit mask, bit c for code c.
constexpr std::uint32_t Codes(std::initializer_list<int> codes) {
    // Example: Codes({4, 22, 23}) sets bits 4, 22 and 23. A code must stay below 32 to fit the
    // mask, since a shift of 32 or more is undefined; the known codes run 0..28.
    std::uint32_t mask = 0;
    for (const int code : codes) mask |= std::uint32_t{1} << code;
    return mask;
}
// The empty mask marks the catch-all row. WriteTypeDefaults takes it for any code no earlier row
// names, so it must stay last in kServoCurves.
constexpr std::uint32_t kAllOtherCodes = 0;

// The servo curve of some types, stored: RPM_PRIV [rpm/100] and NAP_PRIV [mV/20].
struct ServoCurve {
    // Bit mask from Codes; tested with a shift by the code in WriteTypeDefaults.
    std::uint32_t codes;
    CurvePoints rpm_priv;
    CurvePoints nap_priv;
};

// The first row naming the code wins; the last row serves all other codes.
// clang-format off
constexpr ServoCurve kServoCurves[] = {
    {Codes({0}),
     {12, 20, 30, 40, 60, 80, 100, 120, 140, 160},
     {100, 105, 110, 115, 120, 125, 130, 135, 140, 145}},
    {Codes({4, 22, 23}),
     {25, 26, 63, 64, 150, 151, 152, 153, 154, 160},
     {135, 226, 226, 24, 24, 24, 24, 24, 24, 24}},
    {Codes({8}),
     {10, 20, 30, 40, 55, 90, 100, 120, 140, 160},
     {143, 143, 114, 86, 43, 43, 206, 206, 206, 206}},
    {Codes({18, 27}),
     {3, 4, 41, 46, 65, 75, 90, 120, 140, 160},
     {30, 45, 45, 61, 61, 68, 93, 93, 93, 93}},
    {kAllOtherCodes,
     {10, 20, 30, 40, 60, 80, 100, 120, 140, 160},
     {100, 105, 110, 115, 120, 125, 130, 135, 140, 145}},
};
// clang-format on

// Indexed by code: ReferenceAngle, bytes 10, 26, 27, 39 of page 1, page 2 bytes 30-39, 90-99.
// clang-format off
constexpr std::array<TypeSettings, kBikeTypeCount> kTypeSettings = {{
    {75, 1, 75, 1, kKeep, {124, 124, 120, 120, 117, 115, 114, 114, 114, 114}, kKeep},  // 0
    {75, 0, 65, 0, kKeep, {91, 93, 97, 95, 98, 80, 78, 74, 74, 74}, kKeep},  // 1
    {101, 0, 65, 0, kKeep, {152, 150, 149, 227, 230, 240, 217, 212, 227, 227}, kKeep},  // 2
    {101, 0, 70, 1, 1, {150, 149, 187, 183, 184, 171, 124, 141, 157, 158},  // 3
     Table{224, 224, 224, 224, 224, 210, 226, 211, 210, 209}},
    {100, 0, 65, 0, kKeep, {191, 191, 188, 196, 205, 235, 21, 31, 31, 31}, kKeep},  // 4
    {95, 0, 70, 0, kKeep, {152, 150, 149, 227, 230, 240, 217, 212, 227, 227}, kKeep},  // 5
    {101, 0, 85, 1, kKeep, {124, 108, 82, 82, 74, 72, 80, 84, 80, 80}, kKeep},  // 6
    {73, 0, 70, 2, kKeep, {158, 159, 157, 157, 157, 137, 73, 37, 29, 29}, kKeep},  // 7
    {73, 0, 65, 2, kKeep, {127, 134, 144, 144, 147, 74, 24, 24, 24, 24}, kKeep},  // 8
    {98, 0, 65, 2, kKeep, {127, 134, 144, 144, 147, 74, 24, 24, 24, 24}, kKeep},  // 9
    {98, 0, 65, 2, kKeep, {127, 134, 144, 144, 147, 74, 24, 24, 24, 24}, kKeep},  // 10
    {60, 0, 70, 1, kKeep, {124, 108, 82, 82, 74, 72, 80, 84, 80, 80}, kKeep},  // 11
    {100, 0, 85, 1, kKeep, {124, 108, 82, 82, 74, 72, 80, 84, 80, 80}, kKeep},  // 12
    {100, 0, 85, 1, kKeep, {124, 122, 87, 77, 45, 18, 243, 221, 225, 228}, kKeep},  // 13
    {102, 0, 85, 1, kKeep, {78, 83, 104, 114, 121, 145, 147, 146, 146, 146}, kKeep},  // 14
    {73, 0, 85, 1, kKeep, {78, 83, 104, 114, 121, 145, 147, 146, 146, 146}, kKeep},  // 15
    {102, 0, 85, 1, kKeep, {78, 83, 104, 114, 121, 145, 147, 146, 146, 146}, kKeep},  // 16
    {90, 0, 75, 0, kKeep, {184, 184, 184, 124, 124, 124, 124, 124, 124, 124}, kKeep},  // 17
    {97, 0, 35, 1, kKeep, {102, 89, 70, 53, 52, 36, 32, 30, 30, 30}, kKeep},  // 18
    {102, 0, 50, 1, kKeep, {112, 109, 107, 101, 115, 103, 85, 71, 62, 39}, kKeep},  // 19
    {73, 0, 65, 2, 2, {158, 159, 157, 157, 157, 137, 73, 37, 29, 29},  // 20
     Table{148, 148, 148, 148, 148, 127, 51, 32, 33, 29}},
    {73, 0, 85, 1, kKeep, {124, 108, 82, 82, 74, 72, 80, 84, 80, 80}, kKeep},  // 21
    {101, 0, 70, 1, 1, {150, 149, 187, 183, 184, 171, 124, 141, 157, 158},  // 22
     Table{224, 224, 224, 224, 224, 210, 226, 211, 210, 209}},
    {100, 0, 65, 0, kKeep, {191, 191, 188, 196, 205, 235, 21, 31, 31, 31}, kKeep},  // 23
    {73, 0, 85, 1, kKeep, {124, 122, 87, 77, 45, 18, 243, 221, 225, 228}, kKeep},  // 24
    {60, 0, 70, 0, kKeep, {124, 124, 120, 120, 117, 115, 114, 114, 114, 114}, kKeep},  // 25
    {90, 1, 75, 0, kKeep, {184, 184, 184, 124, 124, 124, 124, 124, 124, 124}, kKeep},  // 26
    {97, 0, 35, 1, kKeep, {102, 89, 70, 53, 52, 36, 32, 30, 30, 30}, kKeep},  // 27
    {73, 0, 85, 2, kKeep, {158, 159, 157, 157, 157, 137, 73, 37, 29, 29}, kKeep},  // 28
}};
// clang-format on

// Indexed by code; {} is a type with the defaults.
// clang-format off
constexpr std::array<BikeFeatures, kBikeTypeCount> kFeatures = {{
    {},  // 0
    {.ckps = false, .upper_pressure_limit = false},  // 1
    {},  // 2
    {.h_injectors = true},  // 3
    {},  // 4
    {},  // 5
    {},  // 6
    {},  // 7
    {},  // 8
    {},  // 9
    {},  // 10
    {.cmps = false},  // 11
    {},  // 12
    {},  // 13
    {},  // 14
    {},  // 15
    {},  // 16
    {.h_injectors = true},  // 17
    {.display = true},  // 18
    {.display = true},  // 19
    {.h_injectors = true},  // 20
    {},  // 21
    {.h_injectors = true},  // 22
    {},  // 23
    {},  // 24
    {.cmps = false},  // 25
    {.h_injectors = true},  // 26
    {.display = true},  // 27
    {},  // 28
}};
// clang-format on

bool IsKnownCode(int code) {
    // The per-type tables hold kBikeTypeCount rows, so a code passing this check indexes them in
    // range.
    return code >= 0 && code < kBikeTypeCount;
}

// Every name the tables use is resolved here at the time of writing, so a parameter missing from
// the description stops the program on the first write that names it.
const ParameterDef& Parameter(std::string_view name) {
    const ParameterDef* def = FindParameter(name);
    if (def == nullptr) std::abort();  // the tables above name a parameter the description lacks
    return *def;
}

// Shown values go through the description so that each encoding lives in one place.
void WriteShown(ParameterImage& image, std::string_view parameter, int element, int shown) {
    const ParameterDef& def = Parameter(parameter);
    // ElementIndex places the element in the image and ToStored encodes the shown value, so a
    // change of encoding in the description reaches these defaults unchanged.
    image[ElementIndex(def, element)] = ToStored(def, shown);
}

// Copies already stored bytes to image indices first..first+N-1 with no encoding, so the source
// tables must hold stored values.
template <std::size_t N>
void WriteStored(ParameterImage& image, int first, const std::array<std::uint8_t, N>& values) {
    for (std::size_t i = 0; i < N; ++i) image[first + static_cast<int>(i)] = values[i];
}

// Writes the shared single values and then sets every cell of each fuel map to kMapCellDefault in
// shown units, over the cells parameter's full element count.
void WriteCommonDefaults(ParameterImage& image) {
    for (const ShownValue& value : kCommonDefaults)
        WriteShown(image, value.parameter, value.element, value.shown);
    for (const FuelMapDef& map : kFuelMapDefs) {
        const ParameterDef& def = Parameter(map.cells_key);
        for (int cell = 0; cell < def.count; ++cell)
            image[ElementIndex(def, cell)] = ToStored(def, kMapCellDefault);
    }
}

// Writes the type's single values and temperature corrections through the description, then the
// stored advance and servo curves. The caller must pass a known code, since `code` indexes the
// tables directly.
void WriteTypeDefaults(ParameterImage& image, int code) {
    const TypeDefaults& row = kTypeDefaults[static_cast<std::size_t>(code)];
    WriteShown(image, "RPM2", 0, row.rpm2);
    WriteShown(image, "LIMITER1", 0, row.limiter1);
    WriteShown(image, "LIMITER2", 0, row.limiter2);
    WriteShown(image, "PILOT_LIGHT", 0, row.pilot_light);
    WriteShown(image, "ACT_BLOK.fall", 0, row.act_blok);
    WriteShown(image, "TPS.0", 0, row.tps0);
    WriteShown(image, "TPS.100", 0, row.tps100);
    WriteShown(image, "START_JET", 0, row.start_jet);
    for (int i = 0; i < kTempCorrectionLength; ++i) {
        WriteShown(image, "WATER_TEMP", i, row.water[static_cast<std::size_t>(i)]);
        WriteShown(image, "AIR_TEMP", i, row.air[static_cast<std::size_t>(i)]);
    }

    const AdvanceCurve& advance = kAdvanceCurves[static_cast<std::size_t>(code)];
    // Starts at point 4, leaving RPM_ADV points 0-3 as the common defaults wrote them.
    WriteStored(image, kRpmAdv + kFirstTypeAdvancePoint, advance.upper_speeds);
    WriteStored(image, kAdvance, advance.advance);

    for (const ServoCurve& servo : kServoCurves) {
        // Example: code 22 has bit 22 set in Codes({4, 22, 23}), so that row is written. Code 1 is
        // named by no row and reaches the kAllOtherCodes row.
        if (servo.codes != kAllOtherCodes && ((servo.codes >> code) & 1U) == 0) continue;
        WriteStored(image, kRpmPriv, servo.rpm_priv);
        WriteStored(image, kNapPriv, servo.nap_priv);
        // Stops at the first match, so later rows and the catch-all row never overwrite it.
        break;
    }
}

// The maps' column speeds follow the type's advance curve, or a fixed set without a type.
void WriteColumnSpeeds(ParameterImage& image, bool known_type) {
    // With a known type, each map's speeds are the raw RPM_ADV bytes copied unconverted. This must
    // run after WriteTypeDefaults has written RPM_ADV points 4-9. Without a type, the fixed shown
    // speeds are encoded through each speeds parameter.
    for (const FuelMapDef& map : kFuelMapDefs) {
        const ParameterDef& def = Parameter(map.speeds_key);
        for (int i = 0; i < kAxisLength; ++i) {
            image[ElementIndex(def, i)] =
                known_type ? image[kRpmAdv + i]
                           : ToStored(def, kUnknownTypeColumnSpeeds[static_cast<std::size_t>(i)]);
        }
    }
}

}  // namespace

std::string_view BikeItemText(int item) {
    // Items 0..29 are valid; anything else gives an empty view, not an out-of-range read.
    if (item < 0 || item >= kBikeItemCount) return {};
    return kBikeItems[static_cast<std::size_t>(item)].text;
}

std::optional<BikeCode> BikeCodeOfItem(int item) {
    // Item 29, " ----", gives no code through its table entry, as do out-of-range items.
    if (item < 0 || item >= kBikeItemCount) return std::nullopt;
    return kBikeItems[static_cast<std::size_t>(item)].code;
}

// Searches in list order, since the list is not sorted by code. The " ----" item's empty code
// never equals an int, so an unknown code falls through to kNoBikeItem.
int ItemOfBikeCode(int code) {
    for (int item = 0; item < kBikeItemCount; ++item) {
        if (kBikeItems[static_cast<std::size_t>(item)].code == code) return item;
    }
    return kNoBikeItem;
}

BikeFeatures FeaturesOf(int code) {
    // An unknown code gets the default-constructed features.
    if (!IsKnownCode(code)) return BikeFeatures{};
    return kFeatures[static_cast<std::size_t>(code)];
}

std::optional<TypeSettings> TypeSettingsOf(int code) {
    if (!IsKnownCode(code)) return std::nullopt;
    return kTypeSettings[static_cast<std::size_t>(code)];
}

void ApplyTypeSettings(ParameterImage& image) {
    // The BIKE byte chooses the row; an unknown code returns here and leaves every byte as it was.
    const auto settings = TypeSettingsOf(image[kBike]);
    if (!settings) return;
    image[kReferenceAngle] = settings->reference_angle;
    image[kTypeByte10] = settings->byte10;
    image[kTypeByte26] = settings->byte26;
    image[kTypeByte27] = settings->byte27;
    // Empty optionals are skipped. Example: code 3 writes byte 39 as 1 and the second table, while
    // code 0 leaves both untouched.
    if (settings->byte39) image[kTypeByte39] = *settings->byte39;
    WriteStored(image, kTypeTable1, settings->table1);
    if (settings->table2) WriteStored(image, kTypeTable2, *settings->table2);
}

bool IsTypeSettingByte(int image_index) {
    // True for indices first..first+kAxisLength-1, the length of both tables.
    const auto in_run = [image_index](int first) {
        return image_index >= first && image_index < first + kAxisLength;
    };
    // Covers every byte any type may write, byte 39 and the second table included, even for types
    // that leave them alone.
    return image_index == kReferenceAngle || image_index == kTypeByte10 ||
           image_index == kTypeByte26 || image_index == kTypeByte27 || image_index == kTypeByte39 ||
           in_run(kTypeTable1) || in_run(kTypeTable2);
}

std::vector<TypeSettingDifference> TypeSettingsOffType(const ParameterImage& image) {
    // Compares the image against a copy with its own type's settings applied. A byte the type
    // leaves alone is equal in both, and an unknown code leaves the copy identical, so the result
    // is empty.
    ParameterImage typed = image;
    ApplyTypeSettings(typed);
    std::vector<TypeSettingDifference> off;
    // A byte the type does not write keeps its value, so it never shows here.
    for (int i = kPageSize; i < kImageSize; ++i) {
        if (IsTypeSettingByte(i) && image[i] != typed[i]) off.push_back({i, image[i], typed[i]});
    }
    return off;
}

// Drops leading blanks, because a blank is kept only after a non-blank. It collapses each inner
// run of blanks to one and removes a single trailing blank. Example: "A  B    01-02 " becomes "A B
// 01-02".
std::string BikeTypeName(int code) {
    if (!IsKnownCode(code)) return {};
    std::string name;
    for (char c : BikeItemText(ItemOfBikeCode(code))) {
        if (c != ' ' || (!name.empty() && name.back() != ' ')) name += c;
    }
    if (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

// The common defaults go first: the per-type rows then overwrite the points they share with them
// (WATER_TEMP at 80 and AIR_TEMP at 50 degrees C, RPM_PRIV point 9), with the same values.
void LoadDefaults(ParameterImage& image) {
    const int code = image[kBike];
    WriteCommonDefaults(image);
    if (IsKnownCode(code)) WriteTypeDefaults(image, code);
    // Must follow WriteTypeDefaults, because a known type's column speeds are copied from the
    // RPM_ADV points it has just written.
    WriteColumnSpeeds(image, IsKnownCode(code));
    ApplyTypeSettings(image);
}

}  // namespace fenrola
