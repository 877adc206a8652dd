#pragma once
// Logging category of the editor pages, dialogs and printing.

#include <QLoggingCategory>

namespace fenrola {

Q_DECLARE_LOGGING_CATEGORY(lcEditor)

}  // namespace fenrola
