#pragma once
// Logging category of the session: transfers started and ended, tuning writes.

#include <QLoggingCategory>

namespace fenrola {

Q_DECLARE_LOGGING_CATEGORY(lcSession)

}  // namespace fenrola
