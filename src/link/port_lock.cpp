#include "link/port_lock.h"

#include <fcntl.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): kill() is POSIX, not <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace fenrola {

namespace {

// Lock files are a few bytes; Qt's holds a program and a host name too.
constexpr std::size_t kMostRead = 256;

std::string LockFileName(std::string path) {
    if (path.starts_with("/dev/")) path.erase(0, 5);
    std::replace(path.begin(), path.end(), '/', '_');
    return "LCK.." + path;
}

// The first bytes of a regular file; nothing for anything else (a FIFO must not block the tick).
std::optional<std::string> ReadSmallFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> content;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        std::string bytes(kMostRead, '\0');
        const ssize_t n = read(fd, bytes.data(), bytes.size());
        if (n >= 0) {
            bytes.resize(static_cast<std::size_t>(n));
            content = std::move(bytes);
        }
    }
    close(fd);
    return content;
}

bool Blank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

}  // namespace

std::vector<std::string> DefaultLockFolders() {
    return {"/run/lock", "/var/lock"};
}

std::vector<std::string> LockFileNames(const std::string& device) {
    // A bare name is one under /dev, as the serial port takes it.
    const std::string path = device.starts_with('/') ? device : "/dev/" + device;
    std::vector<std::string> names{LockFileName(path)};
    const std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr),
                                                           &std::free);
    if (real) {
        std::string target = LockFileName(real.get());
        if (target != names.front()) names.push_back(std::move(target));
    }
    return names;
}

std::optional<int> LockFilePid(std::string_view content) {
    std::string_view line = content.substr(0, content.find('\n'));
    while (!line.empty() && Blank(line.front())) line.remove_prefix(1);
    while (!line.empty() && Blank(line.back())) line.remove_suffix(1);
    const bool digits = !line.empty() && std::all_of(line.begin(), line.end(),
                                                     [](char c) { return c >= '0' && c <= '9'; });
    if (digits) {
        long pid = 0;
        const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), pid);
        if (ec == std::errc{} && end == line.data() + line.size() && pid > 0 && pid <= INT_MAX)
            return static_cast<int>(pid);
        return std::nullopt;
    }
    if (content.size() == sizeof(std::int32_t)) {
        std::int32_t pid = 0;
        std::memcpy(&pid, content.data(), sizeof pid);
        if (pid > 0) return pid;
    }
    return std::nullopt;
}

bool ProcessRunning(int pid) {
    if (pid <= 0) return false;  // 0 and below name process groups, not a process
    return kill(pid, 0) == 0 || errno == EPERM;
}

std::string ProcessName(int pid) {
    std::optional<std::string> comm = ReadSmallFile("/proc/" + std::to_string(pid) + "/comm");
    if (!comm) return {};
    while (!comm->empty() && comm->back() == '\n') comm->pop_back();
    // A program chooses its own name: it must not reach a terminal as control characters.
    for (char& c : *comm) {
        if (c < 0x20 || c > 0x7e) c = '?';
    }
    return *comm;
}

std::optional<LockHolder> FindLockHolder(const std::string& device,
                                         const std::vector<std::string>& folders) {
    const std::vector<std::string> names = LockFileNames(device);
    for (const std::string& folder : folders) {
        for (const std::string& name : names) {
            std::string file = folder;
            file.append("/").append(name);
            const std::optional<std::string> content = ReadSmallFile(file);
            if (!content) continue;
            const std::optional<int> pid = LockFilePid(*content);
            if (!pid || *pid == getpid() || !ProcessRunning(*pid)) continue;
            return LockHolder{*pid, ProcessName(*pid), file};
        }
    }
    return std::nullopt;
}

}  // namespace fenrola
