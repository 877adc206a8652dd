#include "link/port_map.h"

#include <charconv>
#include <cstdlib>
#include <sstream>

namespace fenrola {

namespace {

std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

}  // namespace

PortMap::PortMap() : env_([](const char* name) { return std::getenv(name); }) {
    for (int n = 1; n <= kPortCount; ++n)
        devices_[static_cast<std::size_t>(n - 1)] = DefaultDevice(n);
}

std::string PortMap::DefaultDevice(int n) {
    if (n >= 1 && n <= 4) return "/dev/ttyUSB" + std::to_string(n - 1);
    if (n >= 5 && n <= 6) return "/dev/ttyACM" + std::to_string(n - 5);
    if (n >= 7 && n <= kPortCount) return "/dev/ttyS" + std::to_string(n - 7);
    return {};
}

void PortMap::Load(std::string_view text) {
    while (!text.empty()) {
        const auto eol = text.find('\n');
        std::string_view line = Trim(text.substr(0, eol));
        text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
        if (line.size() < 5 || line.substr(0, 3) != "COM") continue;
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view number = Trim(line.substr(3, eq - 3));
        int n = 0;
        const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
        if (ec != std::errc{} || end != number.data() + number.size()) continue;
        if (n < 1 || n > kPortCount) continue;
        const std::string_view device = Trim(line.substr(eq + 1));
        if (!device.empty()) devices_[static_cast<std::size_t>(n - 1)] = std::string(device);
    }
}

std::string PortMap::Save() const {
    std::ostringstream out;
    out << "# Device behind each port of the Com menu. FENROLA04_COM<n> in the environment wins.\n";
    for (int n = 1; n <= kPortCount; ++n)
        out << "COM" << n << '=' << devices_[static_cast<std::size_t>(n - 1)] << '\n';
    return out.str();
}

bool PortMap::FromEnvironment(int n) const {
    if (n < 1 || n > kPortCount || !env_) return false;
    const std::string name = "FENROLA04_COM" + std::to_string(n);
    const char* value = env_(name.c_str());
    return value != nullptr && *value != '\0';
}

std::string PortMap::Device(int n) const {
    if (n < 1 || n > kPortCount) return {};
    if (FromEnvironment(n)) return env_(("FENROLA04_COM" + std::to_string(n)).c_str());
    return devices_[static_cast<std::size_t>(n - 1)];
}

}  // namespace fenrola
