#pragma once
// Files that hold customers' names and notes (the history, its queue, ride logs, journals, the
// settings): readable by the user alone, files 0600 and the folders the tool makes 0700 whatever
// the umask; and never another user's, nor one another user may have put in our way.

#include <filesystem>
#include <functional>
#include <string>

namespace fenrola {

inline constexpr unsigned kPrivateFileMode = 0600;
inline constexpr unsigned kPrivateFolderMode = 0700;

// Where a line goes that says a file was narrowed to its owner: standard error until set (the
// command line and the window each give their own channel; null sets standard error again).
// Called on any thread.
using PrivacyNotice = std::function<void(const std::string& line)>;
void SetPrivacyNotice(PrivacyNotice notice);
void SayPrivacyNotice(const std::string& line);
// Says that `file` was narrowed from `old_mode` to `new_mode`.
void SayNarrowed(const std::filesystem::path& file, unsigned old_mode, unsigned new_mode);

// Makes `dir` with whichever of its parents are missing, each made 0700; a folder that exists is
// left as it is. False when one cannot be made.
bool MakePrivateFolder(const std::filesystem::path& dir);

// Makes `file` empty and 0600 when it is missing, never through a link; true when it was made or
// is there.
bool MakePrivateFile(const std::filesystem::path& file);

// Narrows a regular file of this user that others may read or write to its owner's part of the
// mode, and says so once (it stays narrowed). Nothing for a missing file, a link or another
// user's file; false only when narrowing failed.
bool NarrowToPrivate(const std::filesystem::path& file);

// Narrows every regular file of this user in `dir` (not below it) as NarrowToPrivate does, with
// one line for them all.
void NarrowFolderToPrivate(const std::filesystem::path& dir);

// Whether a place may hold private data, as found: missing (it may be made), ours, not a file of
// the kind asked for (a link, a FIFO, a device; a folder that is a file), or not ours (another
// user's, or where another user may swap it).
enum class Trust { Missing, Ours, NotAFile, NotOurs };
struct TrustCheck {
    Trust trust = Trust::Missing;
    std::string why;  // for NotAFile and NotOurs: what was found, naming the path
};

// A file: never a link, and this user's.
TrustCheck CheckPrivateFile(const std::filesystem::path& file);
// A folder, and the folder it lies in: a link only when it is ours and lies in a folder no other
// user may write to, the folder this user's, and the folder it lies in (or, for a folder yet to
// be made, the nearest that exists) one that no other user may change but root, or one with the
// sticky bit.
TrustCheck CheckPrivateFolder(const std::filesystem::path& dir);

}  // namespace fenrola
