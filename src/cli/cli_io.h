#pragma once
// Where a command writes: its result to out, messages and progress to err.

#include <functional>
#include <ostream>

namespace fenrola {
class PortOpener;
}

namespace fenrola::cli {

// Where the transfers find their device and their ticks in place of the serial devices and the
// 55 ms timer: tests put a simulated unit on their own clock here.
struct CliLine {
    PortOpener* opener = nullptr;
    std::function<void()> before_tick;  // advances the clock; the ticks then follow at once
};

// The streams of one run.
struct CliIo {
    std::ostream& out;
    std::ostream& err;
    bool progress = false;    // err is a terminal: show how a transfer goes
    CliLine* line = nullptr;  // null: the serial devices on a 55 ms timer
};

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // also: diff found differences
inline constexpr int kExitUsage = 2;
// program: the set is programmed and verified, but the unit did not confirm storing it.
inline constexpr int kExitUnconfirmed = 3;

}  // namespace fenrola::cli
