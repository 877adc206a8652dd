#include "cli/cli_args.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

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
    {.name = "monitor",
     .synopsis = "monitor --port DEVICE [--seconds N] [--set FILE] [--no-read]",
     .summary = "write the unit's live values as CSV rows of the ride log to standard output",
     .port = true, .seconds = true, .set = true, .no_read = true,
     .notes = "The unit's set is read first (as read does, about 0.6 s), and again whenever\n"
              "the unit answers after \"no connection\": advance_deg is counted from its\n"
              "reference angle, and is left empty while the set is not known (--no-read, or a\n"
              "read that failed, reported on standard error). The header comes first, then a\n"
              "row per monitor answer, about three a second (a request every sixth tick of\n"
              "55 ms); time_ms counts from the start of the command. map_row and map_col come\n"
              "from the map axes of FILE, else of the unit's set, else (--no-read) of the\n"
              "default set of type 0; tuning is always 0. A unit that stops answering is\n"
              "reported on standard error (\"no connection\", and again when it answers again)\n"
              "and waited for. Ctrl-C or SIGTERM end the command with status 0.\n",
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

ParseResult Fail(std::string error, const CommandRow* command = nullptr) {
    return {std::nullopt, std::move(error), command};
}

// Letters changed, left out, added or swapped with their neighbour to turn a into b.
std::size_t Slips(std::string_view a, std::string_view b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

std::string DidYouMean(std::string_view word, std::span<const std::string_view> candidates) {
    const std::optional<std::string_view> near = Nearest(word, candidates);
    return near ? "; did you mean '" + std::string(*near) + "'?" : std::string();
}

std::vector<std::string_view> CommandNames() {
    std::vector<std::string_view> names;
    for (const CommandRow& row : kCommands) names.push_back(row.name);
    return names;
}

// The options a command takes, as they would be typed.
std::vector<std::string_view> OptionNames(const CommandRow& row) {
    std::vector<std::string_view> names{"--help"};
    if (row.port) names.push_back("--port");
    if (row.output) names.insert(names.end(), {"-o", "--output"});
    if (row.type) names.push_back("--type");
    if (row.seconds) names.push_back("--seconds");
    if (row.set) names.push_back("--set");
    return names;
}

ParseResult UnknownCommand(const std::string& word) {
    return Fail("unknown command '" + word + "'" + DidYouMean(word, CommandNames()));
}

}  // namespace

std::optional<std::string_view> Nearest(std::string_view word,
                                        std::span<const std::string_view> candidates) {
    // A shortened name: the only candidate it begins, from three letters on.
    if (word.size() >= 3) {
        std::optional<std::string_view> begun;
        for (std::string_view candidate : candidates) {
            if (!candidate.starts_with(word)) continue;
            if (begun) return std::nullopt;
            begun = candidate;
        }
        if (begun) return begun;
    }
    // Two slips in a word of up to four letters would make almost anything near.
    const std::size_t allowed = word.size() <= 4 ? 1 : 2;
    std::optional<std::string_view> best;
    std::size_t best_slips = allowed + 1;
    bool tie = false;
    for (std::string_view candidate : candidates) {
        const std::size_t slips = Slips(word, candidate);
        if (slips < best_slips) {
            best = candidate;
            best_slips = slips;
            tie = false;
        } else if (slips == best_slips) {
            tie = true;
        }
    }
    return tie ? std::nullopt : best;
}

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
    text += "       " + std::string(kTool) + " [COMMAND] --help\n";
    text += "       " + std::string(kTool) + " --version\n\n";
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
    if (row.port || row.output || row.type || row.seconds || row.set || row.no_read) text += "\n";
    if (row.port) text += "  --port DEVICE       the unit's serial device, e.g. /dev/ttyUSB0\n";
    if (row.output) text += "  -o, --output FILE   the parameter file to write\n";
    if (row.type) text += "  --type CODE         the motorcycle type, 0..28 (see: types)\n";
    if (row.seconds)
        text += "  --seconds N         stop after N seconds (default: until interrupted)\n";
    if (row.set)
        text += "  --set FILE          the parameter file whose map axes name the map cell\n";
    if (row.no_read) text += "  --no-read           do not read the unit's set first\n";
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
            if (!FindCommand(args[1])) return UnknownCommand(args[1]);
            out.command = args[1];
        }
        return {out, {}};
    }
    if (args[0] == "--version") {
        if (args.size() > 1) return Fail("--version takes nothing after it");
        out.version = true;
        return {out, {}};
    }
    const CommandRow* row = FindCommand(args[0]);
    if (!row) return UnknownCommand(args[0]);
    out.command = args[0];
    for (i = 1; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (arg == "--help" || arg == "-h") {
            out.help = true;
            return {out, {}};
        }
        if (arg == "--no-read" && row->no_read) {
            out.no_read = true;
            continue;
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
                if (i + 1 >= args.size()) return Fail(std::string(name) + " needs a value", row);
                value = args[++i];
            }
            if (value.empty()) return Fail(std::string(name) + " needs a value", row);
            if (is_port) out.port = value;
            if (is_output) out.output = value;
            if (is_set) out.set = value;
            if (is_seconds) {
                out.seconds = ParseSeconds(value);
                if (!out.seconds)
                    return Fail(
                        "--seconds wants a whole number of seconds from 1, not '" + value + "'",
                        row);
            }
            if (is_type) {
                out.type = ParseTypeCode(value);
                if (!out.type)
                    return Fail("--type wants a motorcycle type code 0.." +
                                    std::to_string(kBikeTypeCount - 1) + ", not '" + value + "'",
                                row);
            }
            continue;
        }
        if (arg.size() > 1 && arg.starts_with("-"))
            return Fail("unknown option '" + std::string(arg) + "' for " + out.command +
                            DidYouMean(name, OptionNames(*row)),
                        row);
        out.files.push_back(std::string(arg));
    }
    if (row->port && out.port.empty()) return Fail(out.command + " needs --port DEVICE", row);
    if (row->output && out.output.empty()) return Fail(out.command + " needs -o FILE", row);
    if (row->type && !out.type) return Fail(out.command + " needs --type CODE", row);
    if (static_cast<int>(out.files.size()) != row->files) {
        return Fail(out.command + " takes " +
                        (row->files == 0 ? std::string("no file")
                                         : std::to_string(row->files) +
                                               (row->files == 1 ? " file" : " files")) +
                        ", not " + std::to_string(out.files.size()),
                    row);
    }
    return {out, {}};
}

}  // namespace fenrola::cli
