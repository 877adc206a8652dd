#pragma once
// Where the tool keeps its files: $FENROLA04_CONFIG_DIR, or the user's configuration location.

#include <QString>

namespace fenrola {

QString ConfigDir();
// The ports file that maps the Com menu to devices.
QString PortsFilePath(const QString& config_dir);

}  // namespace fenrola
