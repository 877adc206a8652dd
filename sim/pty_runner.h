#pragma once
// Runs a simulated unit on a pseudo-terminal until SIGTERM or SIGINT.

#include <string>

#include "sim/sim_unit.h"

namespace fenrola::sim {

// Opens the pty, announces its device path on stdout, serves requests in real time.
// Returns the process exit code: 0 after a clean stop, 1 when the pty cannot be set up.
int RunOnPty(SimUnit& unit, const std::string& linkPath);

}  // namespace fenrola::sim
