#pragma once
// The period of the tick that drives the link, the transfers, monitoring and the tuning, in the
// window, the command line and a log's replay alike.

namespace fenrola {

inline constexpr int kTickMs = 55;

}  // namespace fenrola
