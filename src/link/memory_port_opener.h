#pragma once
// Hands out in-memory ports for tests, recording which devices were asked for.

#include <functional>
#include <string>
#include <vector>

#include "link/memory_port.h"

namespace fenrola {

class MemoryPortOpener : public PortOpener {
public:
    // Devices that fail to open.
    std::vector<std::string> missing;
    // Every device asked for, in order.
    std::vector<std::string> opened;
    // The port handed out last (owned by the link); null after a failed open.
    MemoryPort* last = nullptr;
    // Lets a test connect each new port to its partner.
    std::function<std::unique_ptr<Port>(const std::string&)> make;

    std::unique_ptr<Port> Open(const std::string& device, std::string* error) override {
        opened.push_back(device);
        last = nullptr;
        for (const auto& m : missing) {
            if (m == device) {
                if (error) *error = "No such file or directory";
                return nullptr;
            }
        }
        if (make) return make(device);
        auto port = std::make_unique<MemoryPort>();
        last = port.get();
        return port;
    }
};

}  // namespace fenrola
