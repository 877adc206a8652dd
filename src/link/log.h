#pragma once
// Logging categories of the link: port events, and the frame trace (off unless switched on with
// QT_LOGGING_RULES="fenrola.link.frames.debug=true").

#include <QLoggingCategory>

namespace fenrola {

Q_DECLARE_LOGGING_CATEGORY(lcLink)
Q_DECLARE_LOGGING_CATEGORY(lcFrames)

}  // namespace fenrola
