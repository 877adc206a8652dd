#include "cli/cli.h"

#include "cli/cli_args.h"
#include "cli/visible_text.h"
#include "model/private_file.h"
#include "model/version.h"

namespace fenrola::cli {

int RunCli(std::span<const std::string> args, CliIo& io) {
    const ParseResult parsed = ParseArgs(args);
    if (!parsed.args) {
        // A line meant for a known command gets that command's usage, not the whole list.
        io.err << "fenrola04-cli: " << Visible(parsed.error) << "\n\n"
               << (parsed.command ? CommandUsage(*parsed.command) : Usage());
        return kExitUsage;
    }
    const CliArgs& a = *parsed.args;
    if (a.version) {
        io.out << "fenrola04-cli " << ToolVersion() << "\n";
        return kExitOk;
    }
    const CommandRow* row = FindCommand(a.command);
    if (a.help) {
        io.out << (row ? CommandUsage(*row) : Usage());
        return kExitOk;
    }
    // A private file that was open to others is said with the run's messages.
    SetPrivacyNotice([&io](const std::string& line) {
        io.err << "fenrola04-cli: note: " << Visible(line) << "\n";
    });
    const int status = row->run(a, io);
    SetPrivacyNotice(nullptr);
    return status;
}

}  // namespace fenrola::cli
