#pragma once
// The tool's entry: parses the command line, prints help or the usage error, runs the command.

#include <span>
#include <string>

#include "cli/cli_io.h"

namespace fenrola::cli {

// args without the program's name; returns the exit status. Commands that talk to the unit run
// a Qt event loop, so a QCoreApplication must exist.
int RunCli(std::span<const std::string> args, CliIo& io);

}  // namespace fenrola::cli
