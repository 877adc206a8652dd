#include "cli/cli.h"

#include "cli/cli_args.h"

namespace fenrola::cli {

int RunCli(std::span<const std::string> args, CliIo& io) {
    const ParseResult parsed = ParseArgs(args);
    if (!parsed.args) {
        io.err << "fenrola04-cli: " << parsed.error << "\n\n" << Usage();
        return kExitUsage;
    }
    const CliArgs& a = *parsed.args;
    const CommandRow* row = FindCommand(a.command);
    if (a.help) {
        io.out << (row ? CommandUsage(*row) : Usage());
        return kExitOk;
    }
    return row->run(a, io);
}

}  // namespace fenrola::cli
