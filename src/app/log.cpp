#include "app/log.h"

namespace fenrola {

// Debug output is for chasing a fault, not for every run.
Q_LOGGING_CATEGORY(lcApp, "fenrola.app", QtInfoMsg)

}  // namespace fenrola
