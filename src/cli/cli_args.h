#pragma once
// The command line: which command, its options and files, checked against the command table.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_io.h"

namespace fenrola::cli {

// The events history lists without --limit.
inline constexpr int kHistoryLimit = 100;

// A checked command line.
struct CliArgs {
    std::string command;
    std::string port;            // --port DEVICE
    std::string output;          // -o FILE
    std::optional<int> type;     // --type CODE
    std::optional<int> seconds;  // --seconds N
    std::string set;             // --set FILE
    bool no_read = false;        // --no-read
    bool no_backup = false;      // --no-backup
    // The history's filters.
    std::string unit;                      // --unit TEXT
    std::optional<std::string> action;     // --action NAME, a known one
    std::optional<std::int64_t> since_ms;  // --since DATE
    std::optional<int> limit;              // --limit N
    std::string database;                  // --database ADDRESS: the history's server, checked
    // The analysis of a ride log.
    std::string map = "tp14";                // --map tp14|tp23|iap
    std::optional<int> target_lambda_milli;  // --target-lambda X, in thousandths
    std::optional<int> max_change;           // --max-change PERCENT
    std::string targets;                     // --targets FILE
    // The wideband controller beside the unit.
    std::string wideband;                        // --wideband DEVICE
    std::optional<std::string> wideband_format;  // --wideband-format text|mts
    std::vector<std::string> files;              // the files, or the operands a command names
    bool help = false;
    bool version = false;  // --version: the tool's version, nothing else
};

// What each command takes; a command is one row of the table.
struct CommandRow {
    std::string_view name;
    std::string_view synopsis;  // after the tool's name
    std::string_view summary;
    bool port = false;        // --port DEVICE required
    bool output = false;      // -o FILE required
    bool type = false;        // --type CODE required
    int files = 0;            // file arguments, exactly
    bool seconds = false;     // --seconds N allowed
    bool set = false;         // --set FILE allowed
    bool no_read = false;     // --no-read allowed
    bool no_backup = false;   // --no-backup allowed
    bool filters = false;     // the history's filters allowed, --type among them
    bool may_output = false;  // -o FILE allowed
    bool database = false;    // --database ADDRESS allowed: the command uses the history
    bool analysis = false;    // --set FILE required; --map, --target-lambda, --max-change
    bool wideband = false;    // --wideband DEVICE and --wideband-format allowed
    // Operands that are not files, as the synopsis names them ("ID TEXT"); `files` counts them.
    std::string_view operands = {};
    std::string_view notes = {};  // the end of the command's help
    int (*run)(const CliArgs&, CliIo&) = nullptr;
};

std::span<const CommandRow> Commands();
const CommandRow* FindCommand(std::string_view name);

// The parsed line, or the reason it is not a valid one.
struct ParseResult {
    std::optional<CliArgs> args;
    std::string error;
    const CommandRow* command = nullptr;  // the known command a wrong line was meant for
};

// args without the program's name; --database ADDRESS may stand before the command as well as
// after it. "--help" (anywhere, or as the only argument) asks for help
// and skips the checks of required options; "--version" as the first argument asks for the
// version. An unknown command or option near a known one is named in the error.
ParseResult ParseArgs(std::span<const std::string> line);

// The candidate a mistyped word most likely meant: one at most two typing slips away (a letter
// wrong, missing, extra, or two swapped), or the only one it begins; nothing when none is near
// or two are equally near.
std::optional<std::string_view> Nearest(std::string_view word,
                                        std::span<const std::string_view> candidates);

// The whole tool's usage, and one command's.
std::string Usage();
std::string CommandUsage(const CommandRow& row);

}  // namespace fenrola::cli
