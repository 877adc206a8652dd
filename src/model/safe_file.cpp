#include "model/safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <random>
#include <system_error>

#include "model/private_file.h"

namespace fenrola {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::string_view kTemporaryTag = ".fenrola04-";
constexpr std::size_t kRandomLength = 6;
constexpr int kMostLinks = 40;  // as the system allows in one path

fs::path Folder(const fs::path& path) {
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

// The name of the path's temporary files up to their random part.
std::string TemporaryPrefix(const fs::path& path) {
    return "." + path.filename().string() + std::string(kTemporaryTag);
}

bool IsTemporaryName(std::string_view name, std::string_view prefix) {
    if (name.size() != prefix.size() + kRandomLength || !name.starts_with(prefix)) return false;
    return name.substr(prefix.size()).find_first_not_of(kLetters) == std::string_view::npos;
}

// A folder anyone may write to, where only the sticky bit keeps users' entries apart.
bool SharedSticky(const fs::path& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return true;  // unknown: trust nothing there
    return (info.st_mode & S_ISVTX) != 0 && (info.st_mode & S_IWOTH) != 0;
}

// The file a write to `requested` replaces: the path itself, or where its links lead, one link
// at a time so that each is judged in its own folder. None when that is not a regular file (or
// nothing yet), or a link on the way cannot be trusted.
std::optional<fs::path> WriteTarget(const fs::path& requested) {
    fs::path path = requested;
    for (int hop = 0; hop <= kMostLinks; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0)
            return errno == ENOENT ? std::optional(path) : std::nullopt;
        if (S_ISREG(info.st_mode)) return path;
        if (!S_ISLNK(info.st_mode)) return std::nullopt;
        const fs::path folder = Folder(path);
        if (info.st_uid != ::geteuid() && SharedSticky(folder)) return std::nullopt;
        std::error_code error;
        const fs::path next = fs::read_symlink(path, error);
        if (error) return std::nullopt;
        path = next.is_absolute() ? next : folder / next;
    }
    return std::nullopt;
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

// Creates the path's next temporary file, never reusing a name that exists, and locks it so that
// no clean-up takes it while it is written; the mode 0666 is narrowed by the umask as for any new
// file (0600 for a private one). Returns the descriptor, or -1 with temporary left empty.
int CreateTemporary(const fs::path& path, fs::path& temporary, mode_t mode) {
    static std::atomic<unsigned> counter{0};
    std::mt19937 random(std::random_device{}() ^ (static_cast<unsigned>(::getpid()) << 8) ^
                        counter.fetch_add(1));
    const fs::path base = Folder(path) / TemporaryPrefix(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix;
        for (std::size_t i = 0; i < kRandomLength; ++i)
            suffix += kLetters[random() % kLetters.size()];
        fs::path candidate = base;
        candidate += suffix;
        const int fd =
            ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            ::flock(fd, LOCK_EX);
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

bool Replace(const fs::path& requested, std::string_view text, bool private_file) {
    const std::optional<fs::path> target = WriteTarget(requested);
    if (!target) return false;
    const fs::path& path = *target;
    RemoveStrayTemporaries(path);
    fs::path temporary;
    const int fd = CreateTemporary(path, temporary, private_file ? kPrivateFileMode : 0666);
    if (fd < 0) return false;

    bool ok = true;
    // The new file keeps the old one's permissions, so a private file stays private; one that
    // must be private loses the others' part, and the umask has no say in it.
    struct stat old {};
    const bool replacing = ::lstat(path.c_str(), &old) == 0;
    mode_t mode = replacing ? old.st_mode & 07777 : mode_t{kPrivateFileMode};
    const bool narrowed = private_file && replacing && (mode & 077) != 0;
    if (private_file) mode &= 07700;
    if (replacing && !S_ISREG(old.st_mode)) ok = false;
    if (replacing || private_file) ok = ok && ::fchmod(fd, mode) == 0;
    ok = ok && WriteAll(fd, text) && ::fsync(fd) == 0;
    // Renamed while still locked, so that no clean-up takes it on the way.
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temporary.c_str());
    ok = ::close(fd) == 0 && ok;
    if (ok) SyncDirectory(Folder(path));
    if (ok && narrowed) SayNarrowed(path, old.st_mode & 07777, mode);
    return ok;
}

}  // namespace

bool ReplaceFileContents(const fs::path& path, std::string_view text) {
    return Replace(path, text, false);
}

bool ReplacePrivateFileContents(const fs::path& path, std::string_view text) {
    return Replace(path, text, true);
}

void RemoveStrayTemporaries(const fs::path& path) {
    const fs::path folder = Folder(path);
    const std::string prefix = TemporaryPrefix(path);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsTemporaryName(entry->d_name, prefix)) continue;
        const fs::path name = folder / entry->d_name;
        struct stat seen {};
        if (::lstat(name.c_str(), &seen) != 0 || !S_ISREG(seen.st_mode) ||
            seen.st_uid != ::geteuid())
            continue;
        const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held {};
        // The same file still, and no write holds it.
        if (::fstat(fd, &held) == 0 && held.st_ino == seen.st_ino && held.st_dev == seen.st_dev &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(name.c_str());
        ::close(fd);
    }
    ::closedir(dir);
}

std::optional<std::string> ReadRegularFile(const fs::path& path, std::size_t limit) {
    // Not blocking: a FIFO opens at once and is then refused as not a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> text;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        text.emplace();
        char buffer[4096];
        while (text->size() < limit) {
            const ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, limit - text->size()));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                text.reset();
                break;
            }
            if (got == 0) break;
            text->append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    return text;
}

}  // namespace fenrola
