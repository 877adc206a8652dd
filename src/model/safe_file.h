#pragma once
// Files the tool replaces whole, and small files it reads whole: only regular files, whatever a
// path turns out to be (a link, a FIFO, a device), and links followed only where they can be
// trusted.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace fenrola {

// Replaces path's content with text so that a crash or a full disk leaves either the old or the
// new file, never a mix: writes a new file of a unique name (".<name>.fenrola04-" and six random
// letters or digits) in the same folder, syncs it, then renames it over the file, so no other file
// there is touched. A missing folder is not created: the write fails. On any failure the temporary
// file is removed, the old file stays as it was, and the result is false.
// A link is followed to the file it names, and the write goes there; it fails, touching nothing,
// when what it would replace is not a regular file (a FIFO, a device, a folder), and when a link
// on the way lies in a folder anyone may write to with the sticky bit (such as /tmp) and belongs
// to another user, who may have planted it.
bool ReplaceFileContents(const std::filesystem::path& path, std::string_view text);

// As ReplaceFileContents, for a file that is the user's alone (the settings): the new file is
// 0600 whatever the umask, and an old one that others could read is narrowed, saying so.
bool ReplacePrivateFileContents(const std::filesystem::path& path, std::string_view text);

// Removes what writes of the file at path left when they were killed: its temporary files that
// are regular files of this user and not held by a write in progress. Nothing else is touched.
void RemoveStrayTemporaries(const std::filesystem::path& path);

// The content of a regular file (a link to one counts), at most `limit` bytes of it; none when
// the path is missing, unreadable or anything else (a FIFO is never waited on, a device never
// read).
std::optional<std::string> ReadRegularFile(const std::filesystem::path& path, std::size_t limit);

}  // namespace fenrola
