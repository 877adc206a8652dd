#include "cli/backup_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace fenrola::cli {

void BackupTarget::Undo() const {
    if (made_) {
        ::unlink(path_.c_str());
        return;
    }
    const int fd = ::open(path_.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    if (::ftruncate(fd, 0) != 0) {
        // Left as the failed copy left it; the message said the copy failed.
    }
    ::close(fd);
}

std::optional<BackupTarget> PrepareBackupTarget(const std::string& path, std::string& why) {
    BackupTarget target;
    target.path_ = path;
    struct stat seen {};
    if (::lstat(path.c_str(), &seen) == 0) {
        if (!S_ISREG(seen.st_mode)) {
            why = path + " is not a regular file; it is left as it is";
            return std::nullopt;
        }
        if (seen.st_uid != ::geteuid()) {
            why = path + " belongs to another user; it is left as it is";
            return std::nullopt;
        }
        if (seen.st_size != 0) {
            why = path + " exists; a copy never goes over a file (name a new one)";
            return std::nullopt;
        }
        const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 || ::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
            why = path + ": " + std::strerror(errno);
            if (fd >= 0) ::close(fd);
            return std::nullopt;
        }
        ::close(fd);
        return target;
    }
    if (errno != ENOENT) {
        why = path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0) {
        why = path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    // Whatever the umask: the copy holds customers' names and notes.
    const bool narrowed = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    ::close(fd);
    target.made_ = true;
    if (!narrowed) {
        why = path + ": " + std::strerror(errno);
        target.Undo();
        return std::nullopt;
    }
    return target;
}

}  // namespace fenrola::cli
