#include "editor/log.h"

namespace fenrola {

// Debug output is for chasing a fault, not for every run.
Q_LOGGING_CATEGORY(lcEditor, "fenrola.editor", QtInfoMsg)

}  // namespace fenrola
