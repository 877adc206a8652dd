#include "app/app_setup.h"

#include <QGuiApplication>

#include "app/log.h"
#include "model/private_file.h"

namespace fenrola {

void SetUpApplication() {
    QGuiApplication::setApplicationName(QStringLiteral("fenrola04"));
    QGuiApplication::setDesktopFileName(QStringLiteral("fenrola04"));
    // A private file that was open to others is said in the window's log, from any thread.
    SetPrivacyNotice([](const std::string& line) { qCWarning(lcApp, "%s", line.c_str()); });
}

}  // namespace fenrola
