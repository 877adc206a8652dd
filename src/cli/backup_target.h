#pragma once
// The file a copy of the history goes to: made new, readable by the user alone, or an empty file
// of the user's own; anything else (a file with contents, a link, another user's file, a device)
// is refused and left as it is.

#include <optional>
#include <string>

namespace fenrola::cli {

class BackupTarget {
  public:
    // After a failed copy: a file made here is removed, an empty one given is emptied again.
    void Undo() const;

  private:
    friend std::optional<BackupTarget> PrepareBackupTarget(const std::string&, std::string&);
    std::string path_;
    bool made_ = false;
};

// The target `path`, mode 0600, ready for the copy; none with `why` when it is refused.
std::optional<BackupTarget> PrepareBackupTarget(const std::string& path, std::string& why);

}  // namespace fenrola::cli
