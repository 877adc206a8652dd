#include "app/app_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace fenrola {

QString ConfigDir() {
    QString env = qEnvironmentVariable("FENROLA04_CONFIG_DIR");
    if (!env.isEmpty()) return env;
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

QString PortsFilePath(const QString& config_dir) {
    return QDir(config_dir).filePath(QStringLiteral("ports.ini"));
}

QString FindManual(int language, const QString& app_dir) {
    constexpr const char* kSuffix[] = {"cs", "en", "de"};
    if (language < 0 || language > 2) return {};
    const QString name = QStringLiteral("fenrola04_%1.html").arg(QLatin1String(kSuffix[language]));
    // Not under share/doc: a system may leave that out of every package it installs.
    const QStringList dirs = {app_dir + QStringLiteral("/../share/fenrola04/manual"),
                              QStringLiteral(FENROLA_MANUAL_DIR),
                              QStringLiteral(FENROLA_SOURCE_MANUAL_DIR)};
    for (const QString& dir : dirs) {
        const QFileInfo file(QDir(dir).filePath(name));
        if (file.exists()) return file.canonicalFilePath();
    }
    return QDir(QStringLiteral(FENROLA_MANUAL_DIR)).filePath(name);
}

}  // namespace fenrola
