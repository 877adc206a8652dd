/*
 * Reads and writes the tool's configuration folder: an INI settings file, a snapshot of the
 * parameter image as decimal bytes, and a test-mode marker file. Reads fall back to the caller's
 * defaults key by key, and the snapshot and test files read anything but a regular file as absent.
 * Writes create the folder privately first, load the existing settings so unknown keys and
 * sections survive, then replace the whole file through the private-file path so it stays the
 * user's alone.
 */
#include "model/settings_file.h"

#include <cstdio>
#include <fstream>
#include <streambuf>
#include <system_error>

#include "model/ini_file.h"
#include "model/private_file.h"
#include "model/safe_file.h"

namespace fenrola {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLeft = "Left";
constexpr std::string_view kTop = "Top";
constexpr std::string_view kHeight = "Height";
constexpr std::string_view kWidth = "Width";
constexpr std::string_view kComPort = "ComPort";
constexpr std::string_view kLanguage = "Language";
constexpr std::string_view kFile = "File";
constexpr std::string_view kIniDir = "IniDir";
constexpr std::string_view kActivePage = "PageControl1->ActivePageIndex";
constexpr std::string_view kCheckedSuffix = "->Checked";

constexpr int kEof = std::char_traits<char>::eof();
constexpr int kValuesPerLine = 10;

// A box's key is its name with "->Checked" appended, one key per entry of kSettingsCheckBoxNames.
std::string CheckBoxKey(std::size_t box) {
    return std::string(kSettingsCheckBoxNames[box]) + std::string(kCheckedSuffix);
}

// Fixed character tests do not depend on the locale; taking int lets the eof value pass as neither
// space nor digit.
bool IsSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(int c) {
    return c >= '0' && c <= '9';
}

// Opens a regular file for reading; anything else (missing, a directory, a pipe that could
// block) reads as absent.
bool OpenForReading(const fs::path& path, std::ifstream& in) {
    std::error_code error;
    // is_regular_file follows links, and an error from it counts as not regular instead of
    // throwing.
    if (!fs::is_regular_file(path, error)) return false;
    in.open(path, std::ios::binary);
    return in.is_open() && in.rdbuf() != nullptr;
}

// The configuration folder is made on first use, the user's alone; a parameter file's folder
// never is.
bool CreateDirectory(const fs::path& dir) {
    return MakePrivateFolder(dir);
}

}  // namespace

fs::path SettingsFilePath(const fs::path& dir) {
    return dir / kSettingsFileName;
}
fs::path SnapshotFilePath(const fs::path& dir) {
    return dir / kSnapshotFileName;
}
fs::path TestFilePath(const fs::path& dir) {
    return dir / kTestFileName;
}

Settings ReadSettings(const fs::path& dir, Settings defaults) {
    const IniFile ini = IniFile::Load(SettingsFilePath(dir));
    const std::string_view section = kSettingsSection;
    Settings s = std::move(defaults);
    s.left = ini.ReadInteger(section, kLeft, s.left);
    s.top = ini.ReadInteger(section, kTop, s.top);
    s.height = ini.ReadInteger(section, kHeight, s.height);
    s.width = ini.ReadInteger(section, kWidth, s.width);
    // Only the low 8 bits are kept; the range check comes later with the image's validation.
    s.com_port = static_cast<std::uint8_t>(ini.ReadInteger(section, kComPort, s.com_port));
    // The language is cut to its low 8 bits the same way as the port.
    s.language = static_cast<std::uint8_t>(ini.ReadInteger(section, kLanguage, s.language));
    s.file = ini.ReadString(section, kFile, std::move(s.file));
    s.ini_dir = ini.ReadString(section, kIniDir, std::move(s.ini_dir));
    s.active_page = ini.ReadInteger(section, kActivePage, s.active_page);
    for (std::size_t box = 0; box < kSettingsCheckBoxCount; ++box)
        s.check_boxes[box] = ini.ReadInteger(section, CheckBoxKey(box), s.check_boxes[box]) != 0;
    return s;
}

// Our keys set into a document: an existing key changes where it stands, a missing one is
// appended to the section, a missing section to the end; everything else stays.
void SetSettingsKeys(IniFile& ini, const Settings& s) {
    const std::string_view section = kSettingsSection;
    ini.SetInteger(section, kLeft, s.left);
    ini.SetInteger(section, kTop, s.top);
    ini.SetInteger(section, kHeight, s.height);
    ini.SetInteger(section, kWidth, s.width);
    ini.SetInteger(section, kComPort, s.com_port);
    ini.SetInteger(section, kLanguage, s.language);
    ini.Set(section, kFile, s.file);
    ini.Set(section, kIniDir, s.ini_dir);
    ini.SetInteger(section, kActivePage, s.active_page);
    for (std::size_t box = 0; box < kSettingsCheckBoxCount; ++box)
        ini.SetInteger(section, CheckBoxKey(box), s.check_boxes[box] ? 1 : 0);
}

std::string SettingsText(const Settings& s) {
    IniFile ini;
    // A fresh document holds only this tool's keys, unlike WriteSettings, which keeps what the
    // file already has.
    SetSettingsKeys(ini, s);
    return ini.ToText();
}

bool WriteSettings(const fs::path& dir, const Settings& settings) {
    return WriteSettings(dir, settings, {});
}

SettingsSection ReadSettingsSection(const fs::path& dir, SettingsSection defaults) {
    const IniFile ini = IniFile::Load(SettingsFilePath(dir));
    // Each default is replaced only where the file has the key, so the returned section is
    // complete.
    for (auto& [key, value] : defaults.values) value = ini.ReadInteger(defaults.name, key, value);
    for (auto& [key, text] : defaults.texts) text = ini.ReadString(defaults.name, key, text);
    return defaults;
}

bool WriteSettings(const fs::path& dir, const Settings& settings,
                   std::span<const SettingsSection> more) {
    if (!CreateDirectory(dir)) return false;
    const fs::path path = SettingsFilePath(dir);
    // Loading the existing file first keeps keys and sections this tool does not know; the folder
    // is made before so a first write succeeds.
    IniFile ini = IniFile::Load(path);
    SetSettingsKeys(ini, settings);
    for (const SettingsSection& section : more) {
        for (const auto& [key, value] : section.values) ini.SetInteger(section.name, key, value);
        for (const auto& [key, text] : section.texts) ini.Set(section.name, key, text);
    }
    return ReplacePrivateFileContents(path, ini.ToText());
}

int ReadSnapshot(const fs::path& dir, ParameterImage& image) {
    std::ifstream in;
    if (!OpenForReading(SnapshotFilePath(dir), in)) return 0;
    std::streambuf& buffer = *in.rdbuf();
    int stored = 0;
    int c = buffer.sbumpc();
    // Stops after kImageSize values even if the file holds more, and entries past the count keep
    // what image held before.
    while (stored < kImageSize) {
        while (IsSpace(c)) c = buffer.sbumpc();
        if (!IsDigit(c)) break;  // end of file, or not a number: keep what was read
        unsigned value = 0;
        // Reducing while parsing gives the low 8 bits of a number of any length.
        for (; IsDigit(c); c = buffer.sbumpc())
            value = (value * 10 + static_cast<unsigned>(c - '0')) & 0xFFu;
        image[stored++] = static_cast<std::uint8_t>(value);
    }
    // A count below kImageSize tells the caller how much of the image was filled; 0 when the file
    // is absent or starts with no number.
    return stored;
}

std::string SnapshotText(const ParameterImage& image) {
    std::string text;
    text.reserve(kImageSize * 6 + kImageSize / kValuesPerLine);
    for (int i = 0; i < kImageSize; ++i) {
        char field[8];
        // Each value takes six characters, right-aligned in five plus a blank, which the reserve
        // above counts along with one newline per ten values.
        std::snprintf(field, sizeof field, "%5u ", static_cast<unsigned>(image[i]));
        text += field;
        if (i % kValuesPerLine == kValuesPerLine - 1) text += '\n';
    }
    return text;
}

bool WriteSnapshot(const fs::path& dir, const ParameterImage& image) {
    if (!CreateDirectory(dir)) return false;
    return ReplacePrivateFileContents(SnapshotFilePath(dir), SnapshotText(image));
}

bool TestModeFromFile(const fs::path& dir) {
    std::ifstream in;
    if (!OpenForReading(TestFilePath(dir), in)) return false;
    std::streambuf& buffer = *in.rdbuf();
    std::string word;
    bool too_long = false;
    for (;;) {
        const int c = buffer.sbumpc();
        // Words are separated by whitespace or end of file; the last word is checked too before
        // returning false.
        if (c == kEof || IsSpace(c)) {
            if (!too_long && word == kTestModeWord) return true;
            word.clear();
            too_long = false;
            if (c == kEof) return false;
        } else if (word.size() < kMaxTestWordLength) {
            word.push_back(static_cast<char>(c));
        } else {
            // A word longer than kMaxTestWordLength never matches, even when its first characters
            // do.
            too_long = true;
        }
    }
}

void RemoveStrayConfigTemporaries(const fs::path& dir) {
    // Clears leftovers of interrupted writes for both files that WriteSettings and WriteSnapshot
    // replace.
    RemoveStrayTemporaries(SettingsFilePath(dir));
    RemoveStrayTemporaries(SnapshotFilePath(dir));
}

}  // namespace fenrola
