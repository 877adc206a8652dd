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

}  // namespace fenrola
