#include "link/log.h"

namespace fenrola {

// Debug output is for chasing a fault, not for every run.
Q_LOGGING_CATEGORY(lcLink, "fenrola.link", QtInfoMsg)
// A frame six times a second would drown everything else.
Q_LOGGING_CATEGORY(lcFrames, "fenrola.link.frames", QtWarningMsg)

}  // namespace fenrola
