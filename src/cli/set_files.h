#pragma once
// Parameter files as the window's Open and Save take them, with the reason in English when one
// cannot be read or written.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_io.h"
#include "model/parameter_image.h"
#include "model/target_tables.h"

namespace fenrola::cli {

// A set read from a parameter file.
struct LoadedSet {
    ParameterImage image{};
    bool ext_monitor = false;
    std::vector<std::string_view> missing_keys;  // keys the file did not give whole
    bool ended_early = false;                    // cut short, rather than whole without some keys
    // The targets from the file beside it (NAME.ign.targets); the defaults when there is none or
    // it is damaged, and then `targets_error` says why (empty for a missing file).
    TargetSet targets = DefaultTargets();
    std::string targets_error;
};

// The file's values over an image of zeros, then, as Open does, the type settings of its BIKE and
// the validation. Page 0 and the bytes no parameter holds stay 0. On failure: nothing, and error
// names the file and the reason.
std::optional<LoadedSet> LoadSet(const std::string& path, std::string* error);

// Written whole or not at all, with the targets file beside it; existing files are replaced only
// by whole new ones, and a failed save leaves both as they were.
bool SaveSet(const std::string& path, const ParameterImage& image, bool ext_monitor,
             const TargetSet& targets, std::string* error);

// The targets beside `path` as LoadSet reads them: the file's, or the defaults; `error` gets why
// a damaged one was not taken ("FILE.targets: line 3: ..."), empty otherwise.
TargetSet LoadTargets(const std::string& path, std::string* error);

// Says on err that a set's targets file was damaged and the defaults stand in; nothing else.
void WarnOfTargets(const LoadedSet& set, CliIo& io);

// "KEY, KEY, ..."
std::string JoinKeys(const std::vector<std::string_view>& keys);

// What a set lacks: "the file ended early; missing keys: KEY, ..." for a file cut short, "the
// file lacks keys: KEY, ..." for a whole one; empty when it lacks nothing.
std::string MissingKeysText(const LoadedSet& set);

// A unit programmed otherwise may hold type settings that a file, which carries none, gives back
// as its type's: verify against the file would fail, so the technician hears which, on err.
void WarnOfTypeSettingsLost(const std::string& path, const ParameterImage& image, CliIo& io);

}  // namespace fenrola::cli
