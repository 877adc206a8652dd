#pragma once
// The serial devices present on the machine (USB-serial adapters and built-in ports), as the Com
// menu lists them beside the numbered ports.

#include <QString>

#include <filesystem>
#include <string>
#include <vector>

namespace fenrola {

// One device as the system describes its adapter; the texts are empty where it says nothing.
struct SerialDevice {
    std::string path;      // what is opened and kept: a stable link to the device where one exists
    std::string location;  // the device node, e.g. /dev/ttyUSB0
    std::string description;
    std::string manufacturer;
    std::string serial_number;

    bool operator==(const SerialDevice&) const = default;
};

// The devices present now, sorted by their node.
std::vector<SerialDevice> PresentSerialDevices();

// The link in `by_id` (normally /dev/serial/by-id) that leads to `location`; `location` itself
// when none does. An adapter keeps its link when it comes back under another node.
std::string StableDevicePath(const std::string& location, const std::filesystem::path& by_id);

// The menu text of a device: its adapter's description, manufacturer and serial number, with its
// node in the shortcut column ("FT232R USB UART (FTDI, serial no. A50285BI)\t/dev/ttyUSB0"); its
// node alone when the system names nothing.
QString SerialDeviceMenuText(int language, const SerialDevice& device);

}  // namespace fenrola
