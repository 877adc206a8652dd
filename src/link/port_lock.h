#pragma once
// The UUCP lock files by which programs on this machine claim a serial device (LCK..ttyUSB0 in
// /run/lock). Qt's own lock takes over another program's lock while that program still runs: at
// once when the lock does not name the program as Qt writes it, else once it is older than 30 s.
// So the tool looks first, and a lock is let go only when its process is gone, whatever its age.
// Nothing here writes or removes a lock.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fenrola {

// A running process that holds a device by its lock file.
struct LockHolder {
    int pid = 0;
    std::string name;  // its command name; empty where it cannot be read
    std::string file;  // the lock file
};

// The folders where programs put their lock files, in the order they are looked at.
std::vector<std::string> DefaultLockFolders();

// The lock file names that may stand for a device: for the name as given and for the device a link
// leads to, without "/dev/" and with '/' as '_' (LCK..ttyUSB0, LCK..pts_3).
std::vector<std::string> LockFileNames(const std::string& device);

// The process a lock file names: the PID as text (padded to ten characters, or the first of the
// lines "pid, program, host") or as a binary native int of four bytes; nothing when it names none.
std::optional<int> LockFilePid(std::string_view content);

// Whether a process with that PID exists (also one of another user that may not be signalled).
bool ProcessRunning(int pid);

// The command name of a running process, with anything but printable ASCII as '?'; empty where it
// cannot be read.
std::string ProcessName(int pid);

// The first lock file in the folders that holds the device for a running process other than this
// one. A lock whose process is gone, or that names none, is left to the port's own locking.
std::optional<LockHolder> FindLockHolder(const std::string& device,
                                         const std::vector<std::string>& folders);

}  // namespace fenrola
