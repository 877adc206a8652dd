/*
 * Returns the version string the build defines as FENROLA_VERSION.
 */
#include "model/version.h"

namespace fenrola {

std::string_view ToolVersion() {
    return FENROLA_VERSION;
}

}  // namespace fenrola
