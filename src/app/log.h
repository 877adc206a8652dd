#pragma once
// Logging category of the window and its commands.

#include <QLoggingCategory>

namespace fenrola {

Q_DECLARE_LOGGING_CATEGORY(lcApp)

}  // namespace fenrola
