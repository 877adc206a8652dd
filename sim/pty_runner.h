#pragma once
// Runs a simulated unit on a pseudo-terminal until SIGTERM or SIGINT.

#include <string>

#include "sim/sim_options.h"
#include "sim/sim_unit.h"

namespace fenrola::sim {

// Opens the pty (and the wideband controller's, when asked), announces the unit's device path on
// stdout, serves requests in real time. Returns the process exit code: 0 after a clean stop, 1 when
// a pty cannot be set up.
int RunOnPty(SimUnit& unit, const SimOptions& options);

}  // namespace fenrola::sim
