#pragma once
// Where a command writes: its result to out, messages and progress to err.

#include <ostream>

namespace fenrola::cli {

// The streams of one run.
struct CliIo {
    std::ostream& out;
    std::ostream& err;
    bool progress = false;  // err is a terminal: show how a transfer goes
};

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // also: diff found differences
inline constexpr int kExitUsage = 2;
// program: the set is programmed and verified, but the unit did not confirm storing it.
inline constexpr int kExitUnconfirmed = 3;

}  // namespace fenrola::cli
