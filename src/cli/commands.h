#pragma once
// The commands of the tool, each run with its checked arguments; each returns the exit status.

#include "cli/cli_args.h"
#include "cli/cli_io.h"

namespace fenrola::cli {

int RunRead(const CliArgs& args, CliIo& io);
int RunProgram(const CliArgs& args, CliIo& io);
int RunVerify(const CliArgs& args, CliIo& io);
int RunDiff(const CliArgs& args, CliIo& io);
int RunDefaults(const CliArgs& args, CliIo& io);
int RunTypes(const CliArgs& args, CliIo& io);
int RunMonitor(const CliArgs& args, CliIo& io);
int RunAnalyse(const CliArgs& args, CliIo& io);
int RunHistory(const CliArgs& args, CliIo& io);
int RunHistoryShow(const CliArgs& args, CliIo& io);
int RunHistoryNote(const CliArgs& args, CliIo& io);
int RunHistorySync(const CliArgs& args, CliIo& io);
int RunHistoryBackup(const CliArgs& args, CliIo& io);

}  // namespace fenrola::cli
