#include "model/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <random>
#include <streambuf>
#include <system_error>

#include "model/ini_file.h"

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

std::string CheckBoxKey(std::size_t box) {
    return std::string(kSettingsCheckBoxNames[box]) + std::string(kCheckedSuffix);
}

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
    if (!fs::is_regular_file(path, error)) return false;
    in.open(path, std::ios::binary);
    return in.is_open() && in.rdbuf() != nullptr;
}

bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) return false;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Creates a new file named path + "." + six random letters or digits, never reusing a name that
// exists, so no other file in the folder is touched; the mode 0666 is narrowed by the umask as
// for any new file. Returns the descriptor, or -1 with temporary left empty.
int CreateUniqueSibling(const fs::path& path, fs::path& temporary) {
    static constexpr std::string_view kLetters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::atomic<unsigned> counter{0};
    std::mt19937 random(std::random_device{}() ^ (static_cast<unsigned>(::getpid()) << 8) ^
                        counter.fetch_add(1));
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix = ".";
        for (int i = 0; i < 6; ++i) suffix += kLetters[random() % kLetters.size()];
        fs::path candidate = path;
        candidate += suffix;
        const int fd =
            ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            temporary = std::move(candidate);
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

// Makes the rename itself durable; the new content is already in place if this fails.
void SyncDirectory(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The configuration folder is made on first use; a parameter file's folder never is.
bool CreateDirectory(const fs::path& dir) {
    std::error_code error;
    fs::create_directories(dir, error);
    return !error;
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
    SetSettingsKeys(ini, s);
    return ini.ToText();
}

bool WriteSettings(const fs::path& dir, const Settings& settings) {
    return WriteSettings(dir, settings, {});
}

SettingsSection ReadSettingsSection(const fs::path& dir, SettingsSection defaults) {
    const IniFile ini = IniFile::Load(SettingsFilePath(dir));
    for (auto& [key, value] : defaults.values) value = ini.ReadInteger(defaults.name, key, value);
    return defaults;
}

bool WriteSettings(const fs::path& dir, const Settings& settings,
                   std::span<const SettingsSection> more) {
    if (!CreateDirectory(dir)) return false;
    const fs::path path = SettingsFilePath(dir);
    IniFile ini = IniFile::Load(path);
    SetSettingsKeys(ini, settings);
    for (const SettingsSection& section : more)
        for (const auto& [key, value] : section.values) ini.SetInteger(section.name, key, value);
    return ReplaceFileContents(path, ini.ToText());
}

int ReadSnapshot(const fs::path& dir, ParameterImage& image) {
    std::ifstream in;
    if (!OpenForReading(SnapshotFilePath(dir), in)) return 0;
    std::streambuf& buffer = *in.rdbuf();
    int stored = 0;
    int c = buffer.sbumpc();
    while (stored < kImageSize) {
        while (IsSpace(c)) c = buffer.sbumpc();
        if (!IsDigit(c)) break;  // end of file, or not a number: keep what was read
        unsigned value = 0;
        // Reducing while parsing gives the low 8 bits of a number of any length.
        for (; IsDigit(c); c = buffer.sbumpc())
            value = (value * 10 + static_cast<unsigned>(c - '0')) & 0xFFu;
        image[stored++] = static_cast<std::uint8_t>(value);
    }
    return stored;
}

std::string SnapshotText(const ParameterImage& image) {
    std::string text;
    text.reserve(kImageSize * 6 + kImageSize / kValuesPerLine);
    for (int i = 0; i < kImageSize; ++i) {
        char field[8];
        std::snprintf(field, sizeof field, "%5u ", static_cast<unsigned>(image[i]));
        text += field;
        if (i % kValuesPerLine == kValuesPerLine - 1) text += '\n';
    }
    return text;
}

bool WriteSnapshot(const fs::path& dir, const ParameterImage& image) {
    if (!CreateDirectory(dir)) return false;
    return ReplaceFileContents(SnapshotFilePath(dir), SnapshotText(image));
}

bool TestModeFromFile(const fs::path& dir) {
    std::ifstream in;
    if (!OpenForReading(TestFilePath(dir), in)) return false;
    std::streambuf& buffer = *in.rdbuf();
    std::string word;
    bool too_long = false;
    for (;;) {
        const int c = buffer.sbumpc();
        if (c == kEof || IsSpace(c)) {
            if (!too_long && word == kTestModeWord) return true;
            word.clear();
            too_long = false;
            if (c == kEof) return false;
        } else if (word.size() < kMaxTestWordLength) {
            word.push_back(static_cast<char>(c));
        } else {
            too_long = true;
        }
    }
}

bool ReplaceFileContents(const fs::path& requested, std::string_view text) {
    std::error_code error;
    fs::path path = requested;
    if (fs::is_symlink(requested, error)) {
        fs::path target = fs::canonical(requested, error);
        if (!error) path = std::move(target);
    }
    const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
    fs::path temporary;
    const int fd = CreateUniqueSibling(path, temporary);
    if (fd < 0) return false;

    bool ok = true;
    // The new file keeps the old one's permissions, so a private file stays private.
    if (struct stat old{}; ::stat(path.c_str(), &old) == 0)
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    ok = ok && WriteAll(fd, text) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    SyncDirectory(dir);
    return true;
}

}  // namespace fenrola
