#pragma once
// Logging category of the simulated unit's program: the pty it serves and each fault it injects
// (debug, on with QT_LOGGING_RULES="fenrola.sim.debug=true").

#include <QLoggingCategory>

namespace fenrola::sim {

Q_DECLARE_LOGGING_CATEGORY(lcSim)

}  // namespace fenrola::sim
