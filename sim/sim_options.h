#pragma once
// Command-line options of the simulated unit's executable: the fault knobs and the live values.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "sim/sim_unit.h"

namespace fenrola::sim {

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
};

// Parses the arguments after the program name; on a bad option returns nothing and says why.
std::optional<SimOptions> ParseSimOptions(std::span<const std::string_view> args,
                                          std::string* error);

// Puts the options into a unit (seed excluded: that is given at construction).
void ApplySimOptions(const SimOptions& options, SimUnit& unit);

// The --help text.
std::string SimUsage();

}  // namespace fenrola::sim
