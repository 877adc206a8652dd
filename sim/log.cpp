#include "sim/log.h"

namespace fenrola::sim {

// Debug output is for chasing a fault, not for every run.
Q_LOGGING_CATEGORY(lcSim, "fenrola.sim", QtInfoMsg)

}  // namespace fenrola::sim
