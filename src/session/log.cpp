#include "session/log.h"

namespace fenrola {

// Failures print by default; transfer phases and tuning writes when asked for
// (QT_LOGGING_RULES="fenrola.session.debug=true").
Q_LOGGING_CATEGORY(lcSession, "fenrola.session", QtWarningMsg)

}  // namespace fenrola
