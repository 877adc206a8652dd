#pragma once
// The targets of a set in a file of their own beside its parameter file: "NAME.ign.targets" for
// "NAME.ign", so that the parameter file stays exactly as the unit's tools know it and the two
// sort side by side. Text, one section per map, a row of lambdas (three decimals) per line:
//
//   [TARGETS]
//   VERSION=1
//   [TP14]
//   0=1.000 1.000 ... (one lambda per speed column)
//   ...
//   100=0.870 ...
//
// Each row's key is its load in percent (throttle, or intake pressure for IAP). Reading is strict:
// a file that lacks a map or a row, or holds anything it should not, is refused whole.

#include <filesystem>
#include <string>
#include <string_view>

#include "model/target_tables.h"

namespace fenrola {

inline constexpr std::string_view kTargetFileSuffix = ".targets";
inline constexpr int kTargetFileVersion = 1;
// A written file is about 2 kB; anything far larger is no targets file.
inline constexpr std::size_t kTargetFileLimit = std::size_t{64} * 1024;

// The targets file of a parameter file: its whole name with ".targets" added.
std::filesystem::path TargetFilePath(const std::filesystem::path& parameter_file);

// The file's text; LF line ends.
std::string FormatTargetFile(const TargetSet& targets);

// The set a text holds, or why it holds none.
struct ParsedTargets {
    bool ok = false;
    TargetSet targets{};  // valid when ok
    std::string error;    // when not ok: what is wrong and on which line, in English
};
ParsedTargets ParseTargetFile(std::string_view text);

// What reading a set's targets file found.
enum class TargetFileState { Read, Missing, Damaged };
struct TargetFileRead {
    TargetFileState state = TargetFileState::Missing;
    // The file's targets; the defaults when it is missing or damaged (never part of a file).
    TargetSet targets{};
    std::string error;  // for Damaged: the reason, in English
};

// Reads the targets file at `path` (see TargetFilePath). A missing file is no error: a set saved
// before targets existed has none.
TargetFileRead ReadTargetFile(const std::filesystem::path& path, const TargetRule& rule = {});

// Writes a set's parameter file text and its targets file beside it, each whole or not at all
// (ReplaceFileContents). The targets go first: when the parameter file then cannot be written,
// the targets file is put back as it was (removed when there was none), so a failed save leaves
// both files as they were. False on failure.
bool WriteSetFiles(const std::filesystem::path& parameter_file, std::string_view parameter_text,
                   const TargetSet& targets);

}  // namespace fenrola
