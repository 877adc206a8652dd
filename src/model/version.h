#pragma once
// The tool's version: the window's About box and the command line's --version say the same.

#include <string_view>

namespace fenrola {

// "1.0.0": the project's version as the build was configured.
std::string_view ToolVersion();

}  // namespace fenrola
