#include "link/serial_devices.h"

#include <QSerialPortInfo>
#include <QStringList>

#include <algorithm>
#include <system_error>

#include "link/qt_text.h"

namespace fenrola {

namespace fs = std::filesystem;

std::vector<SerialDevice> PresentSerialDevices() {
    std::vector<SerialDevice> devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        const std::string location = info.systemLocation().toStdString();
        devices.push_back({StableDevicePath(location, "/dev/serial/by-id"), location,
                           info.description().trimmed().toStdString(),
                           info.manufacturer().trimmed().toStdString(),
                           info.serialNumber().trimmed().toStdString()});
    }
    std::sort(devices.begin(), devices.end(),
              [](const SerialDevice& a, const SerialDevice& b) { return a.location < b.location; });
    return devices;
}

std::string StableDevicePath(const std::string& location, const fs::path& by_id) {
    std::error_code error;
    const fs::path node = fs::canonical(location, error);
    if (error) return location;
    for (fs::directory_iterator it(by_id, error), end; !error && it != end; it.increment(error)) {
        std::error_code e;
        if (it->is_symlink(e) && fs::canonical(it->path(), e) == node && !e)
            return it->path().string();
    }
    return location;
}

QString SerialDeviceMenuText(int language, const SerialDevice& device) {
    QStringList about;
    if (!device.manufacturer.empty()) about << Q(device.manufacturer);
    if (!device.serial_number.empty())
        about << FilledMessage(language, Msg::ComSerialNumber, Q(device.serial_number));
    QString node = Q(device.location.empty() ? device.path : device.location);
    QString caption = Q(device.description);
    if (caption.isEmpty() && about.isEmpty()) return node;
    if (caption.isEmpty()) {
        caption = about.join(QStringLiteral(", "));
    } else if (!about.isEmpty()) {
        caption += QStringLiteral(" (") + about.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    // A '&' of the adapter's own is no mnemonic.
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return caption + QLatin1Char('\t') + node;
}

}  // namespace fenrola
