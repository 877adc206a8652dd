#include "app/app_setup.h"

#include <QGuiApplication>

namespace fenrola {

void SetUpApplication() {
    QGuiApplication::setApplicationName(QStringLiteral("fenrola04"));
    QGuiApplication::setDesktopFileName(QStringLiteral("fenrola04"));
}

}  // namespace fenrola
