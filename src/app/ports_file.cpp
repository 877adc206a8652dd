#include "app/ports_file.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "app/app_paths.h"
#include "link/port_map.h"
#include "model/private_file.h"
#include "model/safe_file.h"

namespace fenrola {

// Read as the other files are: a FIFO or a device under its name is neither read nor replaced, and
// the defaults apply.
void LoadPortsFile(PortMap& ports, const QString& config_dir) {
    const std::filesystem::path path = PortsFilePath(config_dir).toStdString();
    // A few lines; more than this is no ports file.
    constexpr std::size_t kLongestPortsFile = std::size_t{64} * 1024;
    std::error_code error;
    const bool absent = std::filesystem::symlink_status(path, error).type() ==
                        std::filesystem::file_type::not_found;
    if (const std::optional<std::string> text = ReadRegularFile(path, kLongestPortsFile)) {
        ports.Load(*text);
    } else if (absent && MakePrivateFolder(config_dir.toStdString())) {
        // Written whole or not at all, like the settings; a failure leaves the defaults in use.
        ReplacePrivateFileContents(path, ports.Save());
    }
}

SettingsSection PortSettings(const std::string& device) {
    return {"PORT", {}, {{"Device", device}}};
}

}  // namespace fenrola
