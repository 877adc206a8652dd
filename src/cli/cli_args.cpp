#include "cli/cli_args.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <vector>

#include "cli/cli_history.h"
#include "cli/commands.h"
#include "model/bike_types.h"
#include "wideband/wideband_settings.h"

namespace fenrola::cli {

namespace {

constexpr std::string_view kTool = "fenrola04-cli";

// clang-format off
constexpr CommandRow kCommands[] = {
    {.name = "read", .synopsis = "read --port DEVICE -o FILE",
     .summary = "read the unit's set, verify it, write it to FILE (whole or not at all)",
     .port = true, .output = true, .database = true, .run = RunRead},
    {.name = "program", .synopsis = "program --port DEVICE [--no-backup] FILE",
     .summary = "program the set of FILE into the unit, verify it, wait until it is stored",
     .port = true, .files = 1, .no_backup = true, .database = true,
     .notes = "The unit's set is read first (as read does, about 0.6 s) and kept in the history\n"
              "as a restore point (see: history); when that read fails, nothing is programmed.\n"
              "--no-backup programs without reading first. The transfer runs on a 55 ms tick;\n"
              "an unanswered request goes up to five times, four ticks apart.\n",
     .run = RunProgram},
    {.name = "verify", .synopsis = "verify --port DEVICE FILE",
     .summary = "compare the unit's set with the set of FILE",
     .port = true, .files = 1, .database = true, .run = RunVerify},
    {.name = "diff", .synopsis = "diff A B",
     .summary = "list the parameters that differ between two parameter files",
     .files = 2, .run = RunDiff},
    {.name = "defaults", .synopsis = "defaults --type CODE -o FILE",
     .summary = "write the default set of motorcycle type CODE to FILE",
     .output = true, .type = true, .run = RunDefaults},
    {.name = "types", .synopsis = "types",
     .summary = "list the motorcycle types: code and name", .run = RunTypes},
    {.name = "monitor",
     .synopsis = "monitor --port DEVICE [--seconds N] [--set FILE] [--no-read] "
                 "[--wideband DEVICE [--wideband-format text|mts]]",
     .summary = "write the unit's live values as CSV rows of the ride log to standard output",
     .port = true, .seconds = true, .set = true, .no_read = true, .wideband = true,
     .notes = "The unit's set is read first (as read does, about 0.6 s), and again whenever\n"
              "the unit answers after \"no connection\": advance_deg is counted from its\n"
              "reference angle, and is left empty while the set is not known (--no-read, or a\n"
              "read that failed, reported on standard error). The header comes first, then a\n"
              "row per monitor answer, about three a second (a request every sixth tick of\n"
              "55 ms); time_ms counts from the start of the command. map_row and map_col come\n"
              "from the map axes of FILE, else of the unit's set, else (--no-read) of the\n"
              "default set of type 0; tuning is always 0. A unit that stops answering is\n"
              "reported on standard error (\"no connection\", and again when it answers again)\n"
              "and waited for; so is a device that goes away (an adapter pulled out), tried\n"
              "again every second, with a pause row, and the set read again once it is back.\n"
              "Only --seconds, Ctrl-C or SIGTERM end the command, with status 0.\n"
              "With --wideband, lambda_wb and afr_wb hold the controller's reading of the\n"
              "moment (empty while it sends none, or nothing valid, for half a second); its\n"
              "line speed, the AFR of text lines and the fuel's ratio are the window's\n"
              "([WIDEBAND] in Fenrola04.ini), and a controller that goes away is tried again\n"
              "every second.\n",
     .run = RunMonitor},
    {.name = "analyse",
     .synopsis = "analyse LOG --set FILE -o FILE [--map tp14|tp23|iap] [--target-lambda X] "
                 "[--targets FILE] [--max-change PERCENT]",
     .summary = "correct a fuel map of a set toward its target lambda from a ride log",
     .output = true, .files = 1, .set = true, .analysis = true, .operands = "LOG",
     .notes = "With the wideband controller's column (lambda_wb) in LOG a cell moves in\n"
              "proportion: new = old x measured lambda / target lambda, the unit's logged\n"
              "corrections taken out; without it, the automatic tuning's steps toward the\n"
              "target's probe voltage, never further than the probe vouches for. Rows of a\n"
              "cold engine, a moving throttle, acceleration enrichment, overrun, the first\n"
              "30 s after a start and readings outside the sensor's range are left out;\n"
              "lambda is taken a transport delay after its fuel (150000 / rpm + 50 ms); a row\n"
              "between cells counts for its neighbours by distance. A cell needs 10 samples;\n"
              "cells without enough are left as they are. Each changed cell is printed, named\n"
              "by its throttle or pressure and speed, with its old and new value; coupled\n"
              "TP Map 23 follows TP Map 14. FILE (-o) gets the corrected set, whole or not at\n"
              "all. A log damaged part-way is analysed up to the damage, with a warning.\n",
     .run = RunAnalyse},
    {.name = "history",
     .synopsis = "history [--unit TEXT] [--type CODE] [--action NAME] [--since DATE] [--limit N]",
     .summary = "list the events of the history, newest first, one a line",
     .filters = true, .database = true,
     .notes = "Columns, separated by tabs: id, local time, action, unit, type, result, file,\n"
              "note. The history is history.sqlite in $FENROLA04_DATA_DIR, else in the user's\n"
              "data folder (~/.local/share/fenrola04), shared with the window; read, verify\n"
              "and program keep their events there, program its restore point too. A server\n"
              "named by --database, FENROLA04_DATABASE or the window's setting, in this order,\n"
              "takes its place.\n",
     .run = RunHistory},
    {.name = "history show", .synopsis = "history show ID [-o FILE]",
     .summary = "show an event of the history, or write the set it keeps to FILE",
     .files = 1, .may_output = true, .database = true, .operands = "ID",
     .notes = "ID is an event's id as history lists it, or enough of its beginning to tell it\n"
              "from every other.\n",
     .run = RunHistoryShow},
    {.name = "history note", .synopsis = "history note ID TEXT",
     .summary = "give an event of the history a note; an empty TEXT removes it",
     .files = 2, .database = true, .operands = "ID TEXT",
     .notes = "ID is an event's id as history lists it, or enough of its beginning to tell it\n"
              "from every other. TEXT of several words goes in quotes.\n",
     .run = RunHistoryNote},
    {.name = "history sync", .synopsis = "history sync",
     .summary = "send the events waiting in the local queue to the history server",
     .database = true,
     .notes = "With FENROLA04_DATABASE naming a server (postgresql://user@host:port/database),\n"
              "events the server did not take wait in a local queue; this sends them, oldest\n"
              "first, each once. Status 1 while some still wait.\n",
     .run = RunHistorySync},
    {.name = "history backup", .synopsis = "history backup FILE",
     .summary = "write a consistent copy of the local history to FILE, readable by you alone",
     .files = 1, .database = true,
     .notes = "The copy is whole as of one moment, also while the window records; FILE must\n"
              "not exist (or be an empty file of yours) and is made readable by you alone. A\n"
              "history on a server is copied with the server's own tool, pg_dump.\n",
     .run = RunHistoryBackup},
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

// A lambda of 0.500..1.500 as thousandths.
std::optional<int> ParseLambda(std::string_view text) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    const long milli = std::lround(value * 1000);
    if (!(value >= 0.5 && value <= 1.5)) return std::nullopt;
    return static_cast<int>(milli);
}

// A whole percentage of 1..100.
std::optional<int> ParsePercent(std::string_view text) {
    const std::optional<int> value = ParseSeconds(text);
    if (!value || *value > 100) return std::nullopt;
    return value;
}

// A whole number of events, at least 1.
std::optional<int> ParseLimit(std::string_view text) {
    return ParseSeconds(text);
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
    if (row.may_output) names.insert(names.end(), {"-o", "--output"});
    if (row.type || row.filters) names.push_back("--type");
    if (row.seconds) names.push_back("--seconds");
    if (row.set) names.push_back("--set");
    if (row.no_read) names.push_back("--no-read");
    if (row.no_backup) names.push_back("--no-backup");
    if (row.filters) names.insert(names.end(), {"--unit", "--action", "--since", "--limit"});
    if (row.database) names.push_back("--database");
    if (row.analysis)
        names.insert(names.end(), {"--map", "--target-lambda", "--targets", "--max-change"});
    if (row.wideband) names.insert(names.end(), {"--wideband", "--wideband-format"});
    return names;
}

// The command args name from `at` on: a command of two words ("history show") before one.
const CommandRow* MatchCommand(std::span<const std::string> args, std::size_t at,
                               std::size_t& words) {
    if (args.size() > at + 1) {
        if (const CommandRow* row = FindCommand(args[at] + " " + args[at + 1])) {
            words = 2;
            return row;
        }
    }
    words = 1;
    return args.size() > at ? FindCommand(args[at]) : nullptr;
}

// The second words of the commands that begin with `name` ("show", "note" for "history").
std::vector<std::string_view> SubcommandNames(std::string_view name) {
    std::vector<std::string_view> names;
    for (const CommandRow& row : kCommands) {
        if (row.name.size() > name.size() + 1 && row.name.starts_with(name) &&
            row.name[name.size()] == ' ')
            names.push_back(row.name.substr(name.size() + 1));
    }
    return names;
}

std::string CountText(int count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// What a command takes besides options, when the line gives another number of them.
std::string OperandCountError(const CommandRow& row, const std::string& command, int given) {
    if (!row.operands.empty())
        return command + " wants " + std::string(row.operands) + " (" +
               CountText(row.files, "argument", "arguments") + "), not " + std::to_string(given) +
               (row.files > 1 ? "; a TEXT of several words goes in quotes" : "");
    return command + " takes " +
           (row.files == 0 ? std::string("no file") : CountText(row.files, "file", "files")) +
           ", not " + std::to_string(given);
}

// A word of the line as a message repeats it: an address typed in the wrong place keeps its
// password hidden.
std::string Shown(std::string_view word) {
    return MaskedAddress(QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size())))
        .toStdString();
}

// An option of the whole run that may stand before the command.
bool IsLeadingOption(std::string_view word) {
    return word == "--database" || word.starts_with("--database=");
}

ParseResult UnknownCommand(const std::string& word) {
    return Fail("unknown command '" + Shown(word) + "'" + DidYouMean(word, CommandNames()));
}

// One of the history's filters, checked; the reason when its value is wrong.
std::string TakeFilter(std::string_view name, const std::string& value, CliArgs& out) {
    if (name == "--unit") {
        out.unit = value;
    } else if (name == "--action") {
        if (!HistoryActionFromName(value)) {
            const std::string names = ActionNames();
            std::vector<std::string_view> known;
            for (std::string_view rest = names; !rest.empty();) {
                const std::size_t comma = rest.find(", ");
                known.push_back(rest.substr(0, comma));
                rest =
                    comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 2);
            }
            return "--action wants one of " + names + ", not '" + value + "'" +
                   DidYouMean(value, known);
        }
        out.action = value;
    } else if (name == "--since") {
        out.since_ms = ParseSince(value);
        if (!out.since_ms)
            return "--since wants a date, YYYY-MM-DD or YYYY-MM-DDTHH:MM[:SS], not '" + value + "'";
    } else if (name == "--limit") {
        out.limit = ParseLimit(value);
        if (!out.limit) return "--limit wants a whole number of events from 1, not '" + value + "'";
    }
    return {};
}

// One of the analysis' options, checked; the reason when its value is wrong.
std::string TakeAnalysisOption(std::string_view name, const std::string& value, CliArgs& out) {
    if (name == "--map") {
        if (value != "tp14" && value != "tp23" && value != "iap")
            return "--map wants tp14, tp23 or iap, not '" + value + "'";
        out.map = value;
    } else if (name == "--target-lambda") {
        out.target_lambda_milli = ParseLambda(value);
        if (!out.target_lambda_milli)
            return "--target-lambda wants a lambda of 0.5 to 1.5, not '" + value + "'";
    } else if (name == "--targets") {
        out.targets = value;
    } else if (name == "--max-change") {
        out.max_change = ParsePercent(value);
        if (!out.max_change)
            return "--max-change wants a whole percentage of 1 to 100, not '" + value + "'";
    }
    return {};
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
    std::string text = "Usage: " + std::string(kTool) + " [--database ADDRESS] COMMAND [OPTIONS]\n";
    text += "       " + std::string(kTool) + " [COMMAND] --help\n";
    text += "       " + std::string(kTool) + " --version\n\n";
    text += "Reads, programs, verifies and monitors the Fenrola 04 unit over a serial line, and\n";
    text += "compares and makes *.ign parameter files; lists and restores the sets it kept.\n";
    text += "\nCommands:\n";
    for (const CommandRow& row : kCommands) {
        text += "  " + std::string(row.synopsis) + "\n";
        text += "      " + std::string(row.summary) + "\n";
    }
    text += "\nExit status: 0 success (diff: the sets are identical); 1 failure: the unit, the\n";
    text += "link or a file failed (diff: the sets differ); 2 a wrong command line; 3 (program)\n";
    text += "programmed and verified, but the unit did not confirm storing the set.\n";
    text += "read, verify and program keep their events in the history (see: history --help).\n";
    text += "Progress shows on standard error when it is a terminal.\n";
    return text;
}

std::string CommandUsage(const CommandRow& row) {
    std::string text = "Usage: " + std::string(kTool) + " " + std::string(row.synopsis) + "\n\n";
    std::string summary(row.summary);
    if (!summary.empty()) summary[0] = static_cast<char>(std::toupper(summary[0]));
    text += summary + ".\n";
    if (row.port || row.output || row.type || row.seconds || row.set || row.no_read ||
        row.no_backup || row.filters || row.may_output || row.database || row.wideband)
        text += "\n";
    if (row.analysis) {
        text += "  --set FILE          the parameter file to correct\n";
        text += "  -o, --output FILE   the parameter file to write the corrected set to\n";
        text += "  --map MAP           the fuel map to correct: tp14 (default), tp23 or iap\n";
        text += "  --target-lambda X   the target lambda of every cell, 0.5..1.5 (default: 1.00\n";
        text += "                      at part load, richer toward full load, to 0.87)\n";
        text += "  --targets FILE      the target lambda of each cell from a targets file\n";
        text += "                      (default: the set's own, FILE.ign.targets beside it)\n";
        text += "  --max-change PERCENT\n";
        text += "                      the largest change of a cell, in percent of its value\n";
        text += "                      (default 35 with the controller's column, else 10)\n";
    }
    if (row.port) text += "  --port DEVICE       the unit's serial device, e.g. /dev/ttyUSB0\n";
    if ((row.output || row.may_output) && !row.analysis)
        text += "  -o, --output FILE   the parameter file to write\n";
    if (row.type) text += "  --type CODE         the motorcycle type, 0..28 (see: types)\n";
    if (row.no_backup)
        text += "  --no-backup         do not read and keep the unit's set before programming\n";
    if (row.filters) {
        text += "  --unit TEXT         units whose name, name and version (FNR07) or\n";
        text += "                      identification text contain TEXT\n";
        text += "  --type CODE         sets of motorcycle type CODE, 0..28 (see: types)\n";
        text += "  --action NAME       one of " + ActionNames() + "\n";
        text += "  --since DATE        from DATE on: YYYY-MM-DD (local midnight) or an ISO\n";
        text += "                      date-time, YYYY-MM-DDTHH:MM[:SS] (local unless it ends\n";
        text += "                      in Z or an offset)\n";
        text += "  --limit N           at most the newest N events (default " +
                std::to_string(kHistoryLimit) + ")\n";
    }
    if (row.seconds)
        text += "  --seconds N         stop after N seconds (default: until interrupted)\n";
    if (row.set && !row.analysis)
        text += "  --set FILE          the parameter file whose map axes name the map cell\n";
    if (row.no_read) text += "  --no-read           do not read the unit's set first\n";
    if (row.wideband) {
        text += "  --wideband DEVICE   the wideband lambda controller's serial device\n";
        text += "  --wideband-format FORMAT\n";
        text += "                      what it sends: text (a reading a line) or mts (default:\n";
        text += "                      the window's setting, else text)\n";
    }
    if (row.database) {
        text += "  --database ADDRESS  the history's server, postgresql://user@host:port/dbname;\n";
        text +=
            "                      wins over FENROLA04_DATABASE, which wins over the window's\n";
        text += "                      setting ([HISTORY] Database in Fenrola04.ini in\n";
        text += "                      $FENROLA04_CONFIG_DIR, else ~/.config/fenrola04)\n";
    }
    if (!row.notes.empty()) {
        text += "\n" + std::string(row.notes);
    } else if (row.port) {
        text +=
            "\nThe transfer runs on a 55 ms tick; an unanswered request goes up to five "
            "times,\nfour ticks apart.\n";
    }
    return text;
}

ParseResult ParseArgs(std::span<const std::string> line) {
    // --database names the history for the whole run, so it may also come before the command;
    // it is then read as if given right after the command's words.
    std::vector<std::string> leading;
    std::size_t first = 0;
    while (first < line.size() && IsLeadingOption(line[first])) {
        leading.push_back(line[first]);
        if (line[first] == "--database" && first + 1 < line.size())
            leading.push_back(line[++first]);
        ++first;
    }
    const std::span<const std::string> rest = line.subspan(first);
    if (!leading.empty() && rest.empty()) {
        if (leading.back() == "--database") return Fail("--database needs a value");
        return Fail("no command given after --database");
    }
    CliArgs out;
    if (rest.empty()) return Fail("no command given");
    std::size_t words = 1;
    if (rest[0] == "--help" || rest[0] == "-h" || rest[0] == "help") {
        out.help = true;
        if (rest.size() > 1) {
            const CommandRow* asked = MatchCommand(rest, 1, words);
            if (!asked) return UnknownCommand(rest[1]);
            out.command = std::string(asked->name);
        }
        return {out, {}};
    }
    if (rest[0] == "--version") {
        if (!leading.empty()) return Fail("--version takes no option before it");
        if (rest.size() > 1) return Fail("--version takes nothing after it");
        out.version = true;
        return {out, {}};
    }
    const CommandRow* row = MatchCommand(rest, 0, words);
    if (!row) return UnknownCommand(rest[0]);
    out.command = std::string(row->name);
    std::vector<std::string> args(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(words));
    args.insert(args.end(), leading.begin(), leading.end());
    args.insert(args.end(), rest.begin() + static_cast<std::ptrdiff_t>(words), rest.end());
    for (std::size_t i = words; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (arg == "--help" || arg == "-h") {
            out.help = true;
            return {out, {}};
        }
        if (arg == "--no-read" && row->no_read) {
            out.no_read = true;
            continue;
        }
        if (arg == "--no-backup" && row->no_backup) {
            out.no_backup = true;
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
        const bool is_output =
            (name == "-o" || name == "--output") && (row->output || row->may_output);
        const bool is_type = name == "--type" && (row->type || row->filters);
        const bool is_seconds = name == "--seconds" && row->seconds;
        const bool is_set = name == "--set" && row->set;
        const bool is_database = name == "--database" && row->database;
        const bool is_analysis = (name == "--map" || name == "--target-lambda" ||
                                  name == "--targets" || name == "--max-change") &&
                                 row->analysis;
        const bool is_wideband =
            (name == "--wideband" || name == "--wideband-format") && row->wideband;
        const bool is_filter =
            (name == "--unit" || name == "--action" || name == "--since" || name == "--limit") &&
            row->filters;
        if (is_port || is_output || is_type || is_seconds || is_set || is_filter || is_database ||
            is_analysis || is_wideband) {
            if (!has_inline_value) {
                if (i + 1 >= args.size()) return Fail(std::string(name) + " needs a value", row);
                value = args[++i];
            }
            if (value.empty()) return Fail(std::string(name) + " needs a value", row);
            if (is_filter) {
                if (const std::string error = TakeFilter(name, value, out); !error.empty())
                    return Fail(error, row);
                continue;
            }
            if (is_analysis) {
                if (const std::string error = TakeAnalysisOption(name, value, out); !error.empty())
                    return Fail(error, row);
                continue;
            }
            if (name == "--wideband-format" && is_wideband) {
                WidebandFormat format{};
                if (!ParseFormatName(value, &format))
                    return Fail("--wideband-format wants text or mts, not '" + value + "'", row);
                out.wideband_format = value;
            } else if (is_wideband) {
                out.wideband = value;
            }
            if (is_port) out.port = value;
            if (is_output) out.output = value;
            if (is_set) out.set = value;
            if (is_database) {
                // An address that names no server is a wrong line, not a history in the local
                // file: the run was asked for a server.
                const HistoryPlace place =
                    HistoryPlace::FromAddress(QString::fromStdString(value), {}, nullptr);
                if (place.error.isEmpty() && !place.OnServer())
                    return Fail("--database needs a value", row);
                if (!place.OnServer()) return Fail("--database: " + place.error.toStdString(), row);
                out.database = value;
            }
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
            return Fail("unknown option '" + Shown(arg) + "' for " + out.command +
                            DidYouMean(name, OptionNames(*row)),
                        row);
        // A word after a command that has commands of two words names one of those.
        const std::vector<std::string_view> subcommands = SubcommandNames(row->name);
        if (out.files.empty() && row->files == 0 && !subcommands.empty())
            return Fail("unknown " + out.command + " command '" + Shown(arg) + "'" +
                            DidYouMean(arg, subcommands),
                        row);
        out.files.emplace_back(arg);
    }
    if (row->port && out.port.empty()) return Fail(out.command + " needs --port DEVICE", row);
    if (row->output && out.output.empty()) return Fail(out.command + " needs -o FILE", row);
    if (row->type && !out.type) return Fail(out.command + " needs --type CODE", row);
    if (row->analysis && out.set.empty()) return Fail(out.command + " needs --set FILE", row);
    if (out.target_lambda_milli && !out.targets.empty())
        return Fail("--target-lambda and --targets name the targets twice; give one", row);
    if (out.wideband_format && out.wideband.empty())
        return Fail("--wideband-format needs --wideband DEVICE", row);
    if (static_cast<int>(out.files.size()) != row->files)
        return Fail(OperandCountError(*row, out.command, static_cast<int>(out.files.size())), row);
    // An empty ID would be the beginning of every id.
    if (row->operands.starts_with("ID") && out.files[0].empty())
        return Fail(out.command + " needs an event's ID, not an empty one", row);
    return {out, {}};
}

}  // namespace fenrola::cli
