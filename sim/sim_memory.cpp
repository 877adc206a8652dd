#include "sim/sim_memory.h"

#include <initializer_list>

#include "model/bike_types.h"

namespace fenrola::sim {
namespace {

void Put(ParameterImage& image, int page, int first, std::initializer_list<int> values) {
    int byte = first;
    for (int v : values) image.at(page, byte++) = static_cast<std::uint8_t>(v);
}

void FillIdentity(ParameterImage& m) {
    namespace ib = identity_byte;
    Put(m, 0, ib::kName, {'F', 'N', 'R'});
    m.at(0, ib::kProgramVersion) = 7;
    m.at(0, ib::kDay) = 14;
    m.at(0, ib::kMonth) = MonthCode("Mar");
    m.at(0, ib::kYear) = 3;
    m.at(0, ib::kHour) = 9;
    m.at(0, ib::kMinute) = 5;
    m.at(0, ib::kProtocolVersion) = kProtocolVersion;
}

// Single settings of a mid-size four-cylinder engine.
void FillSettings(ParameterImage& m) {
    Put(m, 1, 0, {12, 0, 0, 95, 100, 20, 30, 60, 10, 0, 1, 0, 0, 50});  // BIKE .. IAP_TO_TPS
    Put(m, 1, 22, {50, 200, 20, 10});                                   // TPS, ACCEL
    Put(m, 1, 28, {10, 95, 30, 40, 10, 5, 5, 10, 10, 5, 0});            // START_JET .. TPS_MODE
    Put(m, 1, 40, {5, 10, 20, 40, 50, 30, 20, 10});                     // CHOKE
    Put(m, 1, 51, {45, 5, 50, 5, 10});                                  // TUNING
}

// Correction curves and the speed axes of the curves and maps.
void FillCurves(ParameterImage& m) {
    const std::initializer_list<int> axis = {10, 15, 20, 30, 40, 50, 60, 80, 100, 120};
    Put(m, 2, 0, {140, 120, 105, 100, 100, 110, 105, 100, 95, 90});  // WATER_TEMP, AIR_TEMP
    Put(m, 2, 10, axis);                                             // RPM_ADV
    Put(m, 2, 20, {10, 12, 18, 25, 30, 32, 34, 35, 35, 35});         // ADVANCE
    Put(m, 2, 40, axis);                                             // RPM_PRIV
    Put(m, 2, 50, {25, 30, 40, 60, 80, 100, 120, 140, 150, 150});    // NAP_PRIV
    Put(m, 2, 60, axis);                                             // RPM_JET_TP
    Put(m, 2, 70, axis);                                             // RPM_JET_TPi
    Put(m, 2, 80, axis);                                             // RPM_JET_IAP
}

// Fuel maps rising with load and speed, so that a cell's position shows in its value.
void FillMaps(ParameterImage& m) {
    for (int page = 3; page <= 5; ++page) {
        for (int row = 0; row < 10; ++row) {
            for (int col = 0; col < 10; ++col) {
                m.at(page, 10 * row + col) =
                    static_cast<std::uint8_t>(70 + 5 * row + 2 * col + page);
            }
        }
    }
}

}  // namespace

std::uint8_t MonthCode(std::string_view englishAbbreviation) {
    unsigned sum = 0;
    for (char c : englishAbbreviation) sum += static_cast<unsigned char>(c);
    return static_cast<std::uint8_t>(sum & 0xFF);
}

ParameterImage FactoryMemory() {
    ParameterImage m;
    FillIdentity(m);
    FillSettings(m);
    FillCurves(m);
    FillMaps(m);
    // As this tool programs a set: the bytes that follow from the type are the type's.
    ApplyTypeSettings(m);
    return m;
}

}  // namespace fenrola::sim
