#pragma once
// Hands out in-memory ports for tests, recording which devices were asked for.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "link/memory_port.h"

namespace fenrola {

class MemoryPortOpener : public PortOpener {
  public:
    // Devices that fail to open as missing.
    std::vector<std::string> missing;
    // Devices that fail to open for another reason.
    std::map<std::string, OpenError::Kind> refused;
    // Every device asked for, in order.
    std::vector<std::string> opened;
    // The port handed out last (owned by the link); null after a failed open.
    MemoryPort* last = nullptr;
    // Lets a test connect each new port to its partner.
    std::function<std::unique_ptr<Port>(const std::string&)> make;

    // The words the system gives for each kind.
    static const char* Detail(OpenError::Kind kind) {
        switch (kind) {
            case OpenError::Kind::NoSuchDevice:
                return "No such file or directory";
            case OpenError::Kind::PermissionDenied:
                return "Permission denied";
            case OpenError::Kind::Busy:
                return "Device or resource busy";
            case OpenError::Kind::Other:
                break;
        }
        return "Input/output error";
    }

    std::unique_ptr<Port> Open(const std::string& device, OpenError* error) override {
        opened.push_back(device);
        last = nullptr;
        std::optional<OpenError::Kind> kind;
        for (const auto& m : missing) {
            if (m == device) kind = OpenError::Kind::NoSuchDevice;
        }
        if (auto it = refused.find(device); it != refused.end()) kind = it->second;
        if (kind) {
            if (error) *error = OpenError{*kind, device, Detail(*kind)};
            return nullptr;
        }
        if (make) return make(device);
        auto port = std::make_unique<MemoryPort>();
        last = port.get();
        return port;
    }
};

}  // namespace fenrola
