#pragma once
// The folder the pets live in, entered as the working directory, with the
// lock that keeps one instance to it.
#include <optional>
#include <string>

#include "platform/folder_keeper.h"

namespace pet::posix {

class DataFolder {
 public:
  explicit DataFolder(std::string path) : path_(std::move(path)) {}
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;
  ~DataFolder();

  const std::string& path() const { return path_; }
  // Makes the folder (and its parents) and enters it. What went wrong, or nothing.
  std::optional<std::string> enter();
  using Lock = LockState;
  // Locks ".deskpet.lock" in the working directory for as long as the
  // program runs: an open file description lock on its first byte, which
  // the Windows program under Wine sees too (its LockFileEx on that byte
  // becomes a POSIX lock on the same file). Held when another instance
  // holds it; Unusable, with `why`, when it cannot be made or locked, or is
  // not a plain file of its own (a link, say, which may lead to the pets).
  // Taking it clears the note a Windows program left there (see readTag).
  Lock lock(std::string* why);

  // Whether the working directory is still the folder (by device and inode).
  // If the folder was deleted or moved away while the program ran, it is made
  // again, entered and locked (Remade); or another instance holds the one made
  // again (Taken); or it could not be (Failed, with `error` set).
  FolderCheck keep(std::string* error);

 private:
  std::string path_;
  int lockFd_ = -1;
  std::string lost_;  // why the folder is no longer usable
};

}  // namespace pet::posix
