// The simulated unit as a program on a pseudo-terminal, for running the tool without hardware.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "sim/pty_runner.h"
#include "sim/sim_options.h"
#include "sim/sim_unit.h"

int main(int argc, char** argv) {
    using namespace fenrola::sim;
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    std::string error;
    const auto options = ParseSimOptions(args, &error);
    if (!options) {
        std::fprintf(stderr, "fenrola04-sim: %s (see --help)\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(SimUsage().c_str(), stdout);
        return 0;
    }
    SimUnit unit(options->seed);
    ApplySimOptions(*options, unit);
    return RunOnPty(unit, *options);
}
