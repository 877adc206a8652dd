#pragma once
// Command-line options of the simulated unit's executable: the fault knobs, the live values and
// the simulated engine.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/engine.h"
#include "sim/sim_unit.h"
#include "wideband/wideband_settings.h"

namespace fenrola::sim {

// What the engine needs in one cell, from --need-cell.
struct NeedCellOption {
    FuelCell cell;
    int value = kDefaultNeed;
};

// Everything the command line can set; live values left empty keep the unit's own.
struct SimOptions {
    SimFaults faults;
    std::uint32_t seed = 1;
    int savingMsPerCount = kDefaultSavingMsPerCount;
    std::string linkPath;  // symlink to the pty's device, none when empty
    bool help = false;

    std::optional<int> rpm;
    std::optional<int> tpPercent;
    std::optional<int> iapPercent;
    std::optional<int> lambdaMv;
    std::optional<int> coolantC;
    std::optional<int> airC;
    std::optional<int> batteryMv;

    // The engine runs when a ride is given (--ride, --hold, --engine-demo); with it --coolant is
    // the coolant's starting temperature and --air the ambient one.
    std::optional<Ride> ride;
    bool iapMap = false;
    std::optional<ProbeCylinders> probe;
    std::optional<int> need;
    std::vector<NeedCellOption> needCells;  // after need, in the order given
    std::optional<int> lambdaNoiseMv;
    std::optional<int> lambdaLagMs;

    // A unit programmed otherwise: its reference angle (a type setting) is not its type's.
    std::optional<int> referenceAngle;

    // A wideband controller on a pseudo-terminal of its own, behind this symlink; none when empty.
    std::string widebandLink;
    WidebandFormat widebandFormat = WidebandFormat::kText;
    bool widebandAfr = false;  // text lines carry AFR
    std::optional<int> widebandDelayMs;
};

// Parses the arguments after the program name; on a bad option returns nothing and says why.
std::optional<SimOptions> ParseSimOptions(std::span<const std::string_view> args,
                                          std::string* error);

// Puts the options into a unit (seed excluded: that is given at construction).
void ApplySimOptions(const SimOptions& options, SimUnit& unit);

// The --help text.
std::string SimUsage();

}  // namespace fenrola::sim
