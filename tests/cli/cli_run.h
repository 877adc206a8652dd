#pragma once
// Runs the command line in this process and keeps what it wrote.

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"

namespace fenrola::cli {

// What one run of the tool gave.
struct CliRun {
    int status = -1;
    std::string out, err;
};

inline CliRun Cli(std::vector<std::string> args) {
    std::ostringstream out, err;
    CliIo io{out, err, false};
    CliRun r;
    r.status = RunCli(args, io);
    r.out = out.str();
    r.err = err.str();
    return r;
}

inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace fenrola::cli
