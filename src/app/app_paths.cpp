#include "app/app_paths.h"

#include <QDir>
#include <QStandardPaths>

namespace fenrola {

QString ConfigDir() {
    const QString env = qEnvironmentVariable("FENROLA04_CONFIG_DIR");
    if (!env.isEmpty()) return env;
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

QString PortsFilePath(const QString& config_dir) {
    return QDir(config_dir).filePath(QStringLiteral("ports.ini"));
}

}  // namespace fenrola
