#pragma once
// The files kept between runs in the configuration directory: the settings, the image snapshot
// and the test file that switches on the test display.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/parameter_image.h"
#include "model/safe_file.h"

namespace fenrola {

inline constexpr std::string_view kSettingsFileName = "Fenrola04.ini";
inline constexpr std::string_view kSnapshotFileName = "_Fenrola04.ini";
inline constexpr std::string_view kTestFileName = "test_ruvado.txt";
inline constexpr std::string_view kSettingsSection = "FORM_HLAV";
// The word in the test file that switches the test display on.
inline constexpr std::string_view kTestModeWord = "LLTC_KKRSUO";
// Words longer than this are skipped whole in the test file.
inline constexpr std::size_t kMaxTestWordLength = 255;

// The six check boxes whose state is kept, in the order their keys are written.
enum class SettingsCheckBox { kExtMonitor, kIgnAll, kJetTpsAll, kJetTpsAlli, kJetIapAll, kPrivAll };
inline constexpr std::size_t kSettingsCheckBoxCount = 6;
// The boxes' control names; the file key is the name followed by "->Checked".
inline constexpr std::array<std::string_view, kSettingsCheckBoxCount> kSettingsCheckBoxNames = {
    "CheckBoxExtMonitor", "CheckBoxIgnAll",    "CheckBoxJetTpsAll",
    "CheckBoxJetTpsAlli", "CheckBoxJetIapAll", "CheckBoxPrivAll"};
// EXT_MON, the program's own setting, is kept as the first of them.
inline constexpr std::size_t kExtMonitorCheckBox = 0;

// The user's settings as the window holds them. Reading starts from the window's current state
// and replaces only what the file holds, so every field here is a plain value.
struct Settings {
    int left = 0;  // the window passes its centred position as the default
    int top = 0;
    int height = 858;
    int width = 976;
    std::uint8_t com_port = 1;  // low 8 bits of the stored number, not range-checked
    std::uint8_t language = 0;
    std::string file;     // text of LabelFile2
    std::string ini_dir;  // full name of the parameter file last opened or saved
    int active_page = 0;
    std::array<bool, kSettingsCheckBoxCount> check_boxes{};  // indexed by SettingsCheckBox

    bool& check_box(SettingsCheckBox box) { return check_boxes[static_cast<std::size_t>(box)]; }
    bool check_box(SettingsCheckBox box) const {
        return check_boxes[static_cast<std::size_t>(box)];
    }
    bool operator==(const Settings&) const = default;
};

std::filesystem::path SettingsFilePath(const std::filesystem::path& dir);
std::filesystem::path SnapshotFilePath(const std::filesystem::path& dir);
std::filesystem::path TestFilePath(const std::filesystem::path& dir);

// The settings file's keys applied over defaults: a key that is missing, or for an integer key
// not a whole decimal number, keeps its default. Check boxes are checked when not 0.
Settings ReadSettings(const std::filesystem::path& dir, Settings defaults);
// Creates the folder when missing. Updates the file as the profile functions would: our keys
// keep their place when present, missing ones are appended to the section (and the section to
// the end); other sections and keys stay (comments and blank lines are not kept). The file is
// still written whole: false when it could not be, and the previous file is then untouched.
bool WriteSettings(const std::filesystem::path& dir, const Settings& settings);
// Keys of a section of the tool's own beside the window's, kept in the same file: whole numbers,
// and texts kept byte for byte (UTF-8; blanks around them are not kept, line ends become spaces).
struct SettingsSection {
    std::string name;
    std::vector<std::pair<std::string, int>> values;
    std::vector<std::pair<std::string, std::string>> texts = {};

    bool operator==(const SettingsSection&) const = default;
};
// The section's stored values over the ones given: a missing key, or one that is not a whole
// decimal number, keeps its value; a text key that is missing keeps its value, one that is
// present takes the stored text, empty or not.
SettingsSection ReadSettingsSection(const std::filesystem::path& dir, SettingsSection defaults);
// WriteSettings with these sections' keys set into the file as well.
bool WriteSettings(const std::filesystem::path& dir, const Settings& settings,
                   std::span<const SettingsSection> more);
// The settings file's exact text for these settings, written where there was no file.
std::string SettingsText(const Settings& settings);

// Reads unsigned decimal numbers separated by white space into image bytes 0, 1, ... (low 8 bits
// of each, however long the number), until 600 are stored, the file ends, or something other
// than a digit starts a number (a sign, a letter, a binary byte): reading stops there and the
// bytes stored so far stay. The rest of the image is left alone; a missing or unreadable file
// changes nothing. Returns how many bytes were stored.
int ReadSnapshot(const std::filesystem::path& dir, ParameterImage& image);
// All 600 bytes as "%5u ", a line break after every tenth; creates the folder when missing. False,
// with the previous file left untouched, when it could not be written.
bool WriteSnapshot(const std::filesystem::path& dir, const ParameterImage& image);
// The snapshot's exact text for this image.
std::string SnapshotText(const ParameterImage& image);

// True when the test file holds the word kTestModeWord (case-sensitive) between white space.
// Words longer than kMaxTestWordLength are skipped whole, pieces of them never match. A missing
// or unreadable file gives false.
bool TestModeFromFile(const std::filesystem::path& dir);

// Removes the temporary files that writes of the settings and the snapshot left when killed.
void RemoveStrayConfigTemporaries(const std::filesystem::path& dir);

}  // namespace fenrola
