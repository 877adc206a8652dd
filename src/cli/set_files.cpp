#include "cli/set_files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/visible_text.h"
#include "lang/messages.h"
#include "model/bike_types.h"
#include "model/image_layout.h"
#include "model/parameter_file.h"
#include "model/set_compare.h"
#include "model/settings_file.h"
#include "model/target_file.h"
#include "model/type_settings_words.h"
#include "model/validate.h"

namespace fenrola::cli {

namespace {

std::string English(Msg id) {
    return std::string(MessageText(id).en);
}

// Why a path cannot be opened for reading; empty when it can.
std::string UnreadableReason(const std::filesystem::path& path, std::ifstream& in) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) return "no such file";
    if (std::filesystem::is_directory(status)) return "a folder, not a file";
    if (!std::filesystem::is_regular_file(status)) return "not a regular file";
    errno = 0;
    in.open(path, std::ios::binary);
    if (!in.is_open() || !in) return errno != 0 ? std::strerror(errno) : "cannot be read";
    return {};
}

}  // namespace

std::string JoinKeys(const std::vector<std::string_view>& keys) {
    std::string text;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i > 0) text += ", ";
        text += keys[i];
    }
    return text;
}

std::string MissingKeysText(const LoadedSet& set) {
    if (set.missing_keys.empty()) return {};
    return (set.ended_early ? "the file ended early; missing keys: " : "the file lacks keys: ") +
           JoinKeys(set.missing_keys);
}

std::optional<LoadedSet> LoadSet(const std::string& path, std::string* error) {
    std::ifstream in;
    const std::string reason = UnreadableReason(std::filesystem::path(path), in);
    if (!reason.empty()) {
        *error = path + ": " + English(Msg::OpenFileError) + " (" + reason + ")";
        return std::nullopt;
    }
    LoadedSet set;
    ParameterFileResult result;
    const std::optional<ParameterImage> image = LoadParameterSet(in, &result);
    if (!image) {
        // The header may stand anywhere, after any text.
        *error = path + ": " + English(Msg::FileVersionError) +
                 " (not a parameter file: " + std::string(kParameterFileHeader) + " followed by " +
                 std::to_string(kProtocolVersion) + " is nowhere in it)";
        return std::nullopt;
    }
    set.image = *image;
    set.ext_monitor = result.ext_monitor.value_or(false);
    set.missing_keys = result.missing_keys;
    set.ended_early = result.ended_early;
    set.targets = LoadTargets(path, &set.targets_error);
    return set;
}

TargetSet LoadTargets(const std::string& path, std::string* error) {
    const std::filesystem::path file = TargetFilePath(std::filesystem::path(path));
    TargetFileRead read = ReadTargetFile(file);
    error->clear();
    if (read.state == TargetFileState::Damaged) *error = file.string() + ": " + read.error;
    return read.targets;
}

void WarnOfTargets(const LoadedSet& set, CliIo& io) {
    if (set.targets_error.empty()) return;
    io.err << "fenrola04-cli: warning: " << Visible(set.targets_error)
           << "; the set's targets are the defaults\n";
}

bool SaveSet(const std::string& path, const ParameterImage& image, bool ext_monitor,
             const TargetSet& targets, std::string* error) {
    std::ostringstream text;
    WriteParameterFile(text, image, ext_monitor);
    if (WriteSetFiles(std::filesystem::path(path), text.str(), targets)) return true;
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::absolute(path, ec).parent_path();
    const bool folder_exists = std::filesystem::is_directory(folder, ec);
    *error = path + ": cannot be written (" +
             (folder_exists ? std::string("no permission, a folder in the way, or the disk full")
                            : "no such folder " + folder.string()) +
             "); nothing was changed";
    return false;
}

void WarnOfTypeSettingsLost(const std::string& path, const ParameterImage& image, CliIo& io) {
    constexpr int kEnglish = 1;
    std::ostringstream text;
    WriteParameterFile(text, image, false);
    std::istringstream in(text.str());
    const std::optional<ParameterImage> back = LoadParameterSet(in);
    if (!back) return;
    const SetComparison lost = CompareSets(image, *back);
    if (lost.type_settings.empty()) return;
    io.err << "fenrola04-cli: warning: " << Visible(path)
           << " does not keep the unit's type settings (type " << TypeLabel(image[kBike])
           << "): " << TypeSettingItems(kEnglish, lost.type_settings) << ". "
           << NotInFileText(kEnglish)
           << " A verify against the file fails until the file's set is programmed.\n";
}

}  // namespace fenrola::cli
