#include "link/port.h"

namespace fenrola {

const char* KindName(OpenError::Kind kind) {
    switch (kind) {
        case OpenError::Kind::NoSuchDevice:
            return "no such device";
        case OpenError::Kind::PermissionDenied:
            return "permission denied";
        case OpenError::Kind::Busy:
            return "busy";
        case OpenError::Kind::Other:
            break;
    }
    return "other";
}

std::string HolderText(const OpenError& error) {
    if (error.holder_pid <= 0) return {};
    std::string text = std::to_string(error.holder_pid);
    if (!error.holder_name.empty()) text += " (" + error.holder_name + ")";
    return text;
}

}  // namespace fenrola
