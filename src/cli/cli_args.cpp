#include "cli/cli_args.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "cli/commands.h"
#include "model/bike_types.h"

namespace fenrola::cli {

namespace {

constexpr std::string_view kTool = "fenrola04-cli";

// clang-format off
constexpr CommandRow kCommands[] = {
    {.name = "read", .synopsis = "read --port DEVICE -o FILE",
     .summary = "read the unit's set, verify it, write it to FILE (whole or not at all)",
     .port = true, .output = true, .run = RunRead},
    {.name = "program", .synopsis = "program --port DEVICE FILE",
     .summary = "program the set of FILE into the unit, verify it, wait until it is stored",
     .port = true, .files = 1, .run = RunProgram},
    {.name = "verify", .synopsis = "verify --port DEVICE FILE",
     .summary = "compare the unit's set with the set of FILE",
     .port = true, .files = 1, .run = RunVerify},
    {.name = "diff", .synopsis = "diff A B",
     .summary = "list the parameters that differ between two parameter files",
     .files = 2, .run = RunDiff},
    {.name = "defaults", .synopsis = "defaults --type CODE -o FILE",
     .summary = "write the default set of motorcycle type CODE to FILE",
     .output = true, .type = true, .run = RunDefaults},
    {.name = "types", .synopsis = "types",
     .summary = "list the motorcycle types: code and name", .run = RunTypes},
    {.name = "monitor", .synopsis = "monitor --port DEVICE [--seconds N] [--set FILE]",
     .summary = "write the unit's live values as CSV rows of the ride log to standard output",
     .port = true, .seconds = true, .set = true,
     .notes = "The header comes first, then a row per monitor answer, about three a second (a\n"
              "request every sixth tick of 55 ms); time_ms counts from the start of the\n"
              "command. map_row and map_col come from the map axes of FILE, or of the default\n"
              "set of type 0 without --set; tuning is always 0. A unit that stops answering\n"
              "is reported on standard error (\"no connection\", and again when it answers\n"
              "again) and waited for. Ctrl-C or SIGTERM end the command with status 0.\n",
     .run = RunMonitor},
};
// clang-format on

std::optional<int> ParseTypeCode(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    if (value < 0 || value >= kBikeTypeCount) return std::nullopt;
    return value;
}

// A whole number of seconds, at least 1.
std::optional<int> ParseSeconds(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    if (value < 1) return std::nullopt;
    return value;
}

ParseResult Fail(std::string error) {
    return {std::nullopt, std::move(error)};
}

}  // namespace

std::span<const CommandRow> Commands() {
    return kCommands;
}

const CommandRow* FindCommand(std::string_view name) {
    for (const CommandRow& row : kCommands)
        if (row.name == name) return &row;
    return nullptr;
}

std::string Usage() {
    std::string text = "Usage: " + std::string(kTool) + " COMMAND [OPTIONS]\n";
    text += "       " + std::string(kTool) + " [COMMAND] --help\n\n";
    text += "Reads, programs, verifies and monitors the Fenrola 04 unit over a serial line, and\n";
    text += "compares and makes *.ign parameter files.\n\nCommands:\n";
    for (const CommandRow& row : kCommands) {
        text += "  " + std::string(row.synopsis) + "\n";
        text += "      " + std::string(row.summary) + "\n";
    }
    text += "\nExit status: 0 success (diff: the sets are identical); 1 failure: the unit, the\n";
    text += "link or a file failed (diff: the sets differ); 2 a wrong command line; 3 (program)\n";
    text += "programmed and verified, but the unit did not confirm storing the set.\n";
    text += "Progress shows on standard error when it is a terminal.\n";
    return text;
}

std::string CommandUsage(const CommandRow& row) {
    std::string text = "Usage: " + std::string(kTool) + " " + std::string(row.synopsis) + "\n\n";
    std::string summary(row.summary);
    if (!summary.empty()) summary[0] = static_cast<char>(std::toupper(summary[0]));
    text += summary + ".\n";
    if (row.port || row.output || row.type || row.seconds || row.set) text += "\n";
    if (row.port) text += "  --port DEVICE       the unit's serial device, e.g. /dev/ttyUSB0\n";
    if (row.output) text += "  -o, --output FILE   the parameter file to write\n";
    if (row.type) text += "  --type CODE         the motorcycle type, 0..28 (see: types)\n";
    if (row.seconds)
        text += "  --seconds N         stop after N seconds (default: until interrupted)\n";
    if (row.set)
        text += "  --set FILE          the parameter file whose map axes name the map cell\n";
    if (!row.notes.empty()) {
        text += "\n" + std::string(row.notes);
    } else if (row.port) {
        text +=
            "\nThe transfer runs on a 55 ms tick; an unanswered request goes up to five "
            "times,\nfour ticks apart.\n";
    }
    return text;
}

ParseResult ParseArgs(std::span<const std::string> args) {
    CliArgs out;
    if (args.empty()) return Fail("no command given");
    std::size_t i = 0;
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        out.help = true;
        if (args.size() > 1) {
            if (!FindCommand(args[1])) return Fail("unknown command '" + args[1] + "'");
            out.command = args[1];
        }
        return {out, {}};
    }
    const CommandRow* row = FindCommand(args[0]);
    if (!row) return Fail("unknown command '" + args[0] + "'");
    out.command = args[0];
    for (i = 1; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (arg == "--help" || arg == "-h") {
            out.help = true;
            return {out, {}};
        }
        std::string value;
        std::string_view name = arg;
        bool has_inline_value = false;
        if (arg.starts_with("--") && arg.find('=') != std::string_view::npos) {
            name = arg.substr(0, arg.find('='));
            value = std::string(arg.substr(arg.find('=') + 1));
            has_inline_value = true;
        }
        const bool is_port = name == "--port" && row->port;
        const bool is_output = (name == "-o" || name == "--output") && row->output;
        const bool is_type = name == "--type" && row->type;
        const bool is_seconds = name == "--seconds" && row->seconds;
        const bool is_set = name == "--set" && row->set;
        if (is_port || is_output || is_type || is_seconds || is_set) {
            if (!has_inline_value) {
                if (i + 1 >= args.size()) return Fail(std::string(name) + " needs a value");
                value = args[++i];
            }
            if (value.empty()) return Fail(std::string(name) + " needs a value");
            if (is_port) out.port = value;
            if (is_output) out.output = value;
            if (is_set) out.set = value;
            if (is_seconds) {
                out.seconds = ParseSeconds(value);
                if (!out.seconds)
                    return Fail("--seconds wants a whole number of seconds from 1, not '" + value +
                                "'");
            }
            if (is_type) {
                out.type = ParseTypeCode(value);
                if (!out.type)
                    return Fail("--type wants a motorcycle type code 0.." +
                                std::to_string(kBikeTypeCount - 1) + ", not '" + value + "'");
            }
            continue;
        }
        if (arg.size() > 1 && arg.starts_with("-"))
            return Fail("unknown option '" + std::string(arg) + "' for " + out.command);
        out.files.push_back(std::string(arg));
    }
    if (row->port && out.port.empty()) return Fail(out.command + " needs --port DEVICE");
    if (row->output && out.output.empty()) return Fail(out.command + " needs -o FILE");
    if (row->type && !out.type) return Fail(out.command + " needs --type CODE");
    if (static_cast<int>(out.files.size()) != row->files) {
        return Fail(out.command + " takes " +
                    (row->files == 0
                         ? std::string("no file")
                         : std::to_string(row->files) + (row->files == 1 ? " file" : " files")) +
                    ", not " + std::to_string(out.files.size()));
    }
    return {out, {}};
}

}  // namespace fenrola::cli
