#pragma once
// Where the tool keeps its files: $FENROLA04_CONFIG_DIR, or the user's configuration location;
// and where it finds its manuals.

#include <QString>

namespace fenrola {

QString ConfigDir();
// The ports file that maps the Com menu to devices.
QString PortsFilePath(const QString& config_dir);

// The manual of a language (0 Czech, 1 English, 2 German; empty for another): under share/ beside
// the program in app_dir wherever its tree was installed or unpacked, else where the build would
// install it, else in the source tree of a build. Named in the install place when none exists.
QString FindManual(int language, const QString& app_dir);

}  // namespace fenrola
