#include "model/private_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

namespace fenrola {
namespace {

namespace fs = std::filesystem;

std::mutex& NoticeMutex() {
    static std::mutex mutex;
    return mutex;
}

PrivacyNotice& Notice() {
    static PrivacyNotice notice;
    return notice;
}

// The folder a path lies in; a trailing separator names the folder itself.
fs::path Folder(fs::path path) {
    if (!path.has_filename() && path.has_parent_path()) path = path.parent_path();
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

std::string Mode(unsigned mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", mode & 07777u);
    return text;
}

// Whether a folder lets another user swap what lies in it: one of another user (root excepted),
// or one anyone may write to, unless its sticky bit keeps each user's entries to their owner.
std::string SwappableBy(const fs::path& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return {};  // nothing can be made there either
    if ((info.st_mode & S_ISVTX) != 0) return {};
    if (info.st_uid != ::geteuid() && info.st_uid != 0)
        return "it lies in " + folder.string() + ", a folder of another user";
    if ((info.st_mode & S_IWOTH) != 0)
        return "it lies in " + folder.string() + ", which anyone may write to";
    return {};
}

TrustCheck NotOurs(const fs::path& path, const std::string& why) {
    return {Trust::NotOurs, path.string() + ": " + why + "; it is left as it is."};
}

// Narrows a regular file of ours that others may read or write to its owner's part of the mode,
// through a descriptor of the file looked at, so that no link is followed. The mode it had when it
// was narrowed; none when there was nothing to do, or with `failed` set when narrowing failed.
std::optional<unsigned> Narrow(const fs::path& file, bool& failed) {
    failed = false;
    struct stat seen {};
    if (::lstat(file.c_str(), &seen) != 0 || !S_ISREG(seen.st_mode) || seen.st_uid != ::geteuid() ||
        (seen.st_mode & 077) == 0)
        return std::nullopt;
    // Not blocking: a FIFO put in its place meanwhile is never waited on.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat held {};
    failed = fd < 0 || ::fstat(fd, &held) != 0 || held.st_ino != seen.st_ino ||
             held.st_dev != seen.st_dev || ::fchmod(fd, held.st_mode & 07700) != 0;
    if (fd >= 0) ::close(fd);
    if (failed) return std::nullopt;
    return seen.st_mode & 07777;
}

}  // namespace

void SetPrivacyNotice(PrivacyNotice notice) {
    std::lock_guard lock(NoticeMutex());
    Notice() = std::move(notice);
}

void SayPrivacyNotice(const std::string& line) {
    std::lock_guard lock(NoticeMutex());
    if (Notice()) {
        Notice()(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

void SayNarrowed(const fs::path& file, unsigned old_mode, unsigned new_mode) {
    SayPrivacyNotice(file.string() + " was open to other users (mode " + Mode(old_mode) +
                     "); it is now readable by its owner alone (mode " + Mode(new_mode) + ").");
}

bool MakePrivateFolder(const fs::path& dir) {
    std::vector<fs::path> missing;
    fs::path path = dir;
    if (!path.has_filename() && path.has_parent_path()) path = path.parent_path();
    for (; !path.empty(); path = path.parent_path()) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0) break;
        if (errno != ENOENT) return false;
        missing.insert(missing.begin(), path);  // outermost first
        if (!path.has_parent_path() || path.parent_path() == path) break;
    }
    for (const fs::path& folder : missing) {
        if (::mkdir(folder.c_str(), kPrivateFolderMode) != 0) {
            if (errno == EEXIST) continue;  // made meanwhile by another: judged by who uses it
            return false;
        }
        // The umask may have taken more than the others' bits.
        ::chmod(folder.c_str(), kPrivateFolderMode);
    }
    struct stat info {};
    return ::stat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool MakePrivateFile(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          kPrivateFileMode);
    if (fd < 0) return errno == EEXIST;
    const bool ok = ::fchmod(fd, kPrivateFileMode) == 0;
    return ::close(fd) == 0 && ok;
}

bool NarrowToPrivate(const fs::path& file) {
    bool failed = false;
    if (const std::optional<unsigned> old = Narrow(file, failed))
        SayNarrowed(file, *old, *old & 07700);
    return !failed;
}

void NarrowFolderToPrivate(const fs::path& dir) {
    DIR* folder = ::opendir(dir.c_str());
    if (!folder) return;
    int narrowed = 0;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        bool failed = false;
        if (Narrow(dir / name, failed)) ++narrowed;
    }
    ::closedir(folder);
    if (narrowed == 0) return;
    SayPrivacyNotice(std::to_string(narrowed) + (narrowed == 1 ? " file" : " files") + " in " +
                     dir.string() + (narrowed == 1 ? " was" : " were") +
                     " open to other users; now each is readable by its owner alone.");
}

TrustCheck CheckPrivateFile(const fs::path& file) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0) return {};
    if (!S_ISREG(info.st_mode))
        return {Trust::NotAFile, file.string() + " is not a regular file; it is left as it is."};
    if (info.st_uid != ::geteuid()) return NotOurs(file, "it belongs to another user");
    return {Trust::Ours, {}};
}

TrustCheck CheckPrivateFolder(const fs::path& dir) {
    struct stat info {};
    if (::lstat(dir.c_str(), &info) != 0) {
        // To be made: by us, in the nearest folder that exists.
        fs::path nearest = Folder(dir);
        struct stat found {};
        while (::stat(nearest.c_str(), &found) != 0 && nearest.has_parent_path() &&
               nearest.parent_path() != nearest)
            nearest = nearest.parent_path();
        if (const std::string why = SwappableBy(nearest); !why.empty()) return NotOurs(dir, why);
        return {};
    }
    const fs::path folder = Folder(dir);
    if (S_ISLNK(info.st_mode)) {
        if (info.st_uid != ::geteuid()) return NotOurs(dir, "it is a link of another user");
        struct stat holder {};
        if (::stat(folder.c_str(), &holder) == 0 && (holder.st_mode & (S_IWOTH | S_ISVTX)) != 0)
            return NotOurs(
                dir, "it is a link in " + folder.string() + ", a folder other users may write to");
        if (::stat(dir.c_str(), &info) != 0)
            return {Trust::NotAFile, dir.string() + " is a link that leads nowhere."};
    }
    if (!S_ISDIR(info.st_mode))
        return {Trust::NotAFile, dir.string() + " is not a folder; it is left as it is."};
    if (info.st_uid != ::geteuid()) return NotOurs(dir, "the folder belongs to another user");
    if (const std::string why = SwappableBy(folder); !why.empty()) return NotOurs(dir, why);
    std::error_code error;
    const fs::path real = fs::canonical(dir, error);
    if (!error && real.has_parent_path())
        if (const std::string why = SwappableBy(real.parent_path()); !why.empty())
            return NotOurs(dir, why);
    return {Trust::Ours, {}};
}

}  // namespace fenrola
