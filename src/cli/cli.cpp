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
    const CommandSpec* spec = FindCommand(a.command);
    if (a.help) {
        io.out << (spec ? CommandUsage(*spec) : Usage());
        return kExitOk;
    }
    return spec->run(a, io);
}

}  // namespace fenrola::cli
