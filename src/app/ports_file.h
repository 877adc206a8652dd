#pragma once
// The ports file that maps the Com menu's numbers to devices, read at start-up, and the device
// chosen instead of a number, kept in the settings.

#include <QString>
#include <string>

#include "model/settings_file.h"

namespace fenrola {

class PortMap;

// Reads the ports file into `ports`; created with the defaults at the first start so that it can
// be edited.
void LoadPortsFile(PortMap& ports, const QString& config_dir);

// A present device chosen instead of COM n, in a section of its own of the settings file: a file
// without it, and a tool that does not know it, go by ComPort.
SettingsSection PortSettings(const std::string& device);

}  // namespace fenrola
