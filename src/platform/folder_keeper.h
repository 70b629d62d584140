#pragma once
// The data folder as the desktop programs keep it while they run, between the
// core and the files. Deleted or moved away, it is made again before the next
// file is read or written there, where the user looks for the pets. Made again
// by another start of the program, which holds its lock now, it is that
// program's: nothing of that program's is read or replaced, this program's pets
// go beside its data file under a name of their own, the user is told where,
// and this program ends.
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "model/datafile.h"
#include "platform/platform.h"

namespace pet {

enum class FolderCheck {
  Same,    // still the folder the program locked
  Remade,  // it had gone: made again, entered and locked by this program
  Taken,   // it had gone, and another instance holds the folder made again
  Failed,  // it had gone and cannot be made again or locked
};

// The data folder's lock, ".deskpet.lock", as a try to take it finds it.
enum class LockState { Taken, Held, Unusable };

// What a folder made again comes to, by its lock.
inline FolderCheck afterRemaking(LockState lock) {
  switch (lock) {
    case LockState::Taken:
      return FolderCheck::Remade;
    case LockState::Held:
      return FolderCheck::Taken;
    case LockState::Unusable:
      break;
  }
  return FolderCheck::Failed;
}

class FolderKeeper {
 public:
  struct Hooks {
    // Enters the folder again when it has to; the reason when Failed.
    std::function<FolderCheck(std::string* error)> check;
    // Whether a file by this name is in the working directory.
    std::function<bool(const std::string&)> exists;
  };

  FolderKeeper(Platform& platform, std::string where, Hooks hooks)
      : platform_(platform), where_(std::move(where)), hooks_(std::move(hooks)) {}

  // Called when the folder was made again by this program (a new folder: a
  // second start looks for this program by it).
  std::function<void()> onRemade;
  // Called once, after the pets went beside the other program's file.
  std::function<void()> onTaken;

  // The name `name` is read and written under now: itself; once the folder
  // is another program's, the pets' file under its own name beside that
  // program's, and nothing for any other file; nothing when the folder cannot
  // be used.
  std::optional<std::string> route(const std::string& name) {
    if (aside_.empty()) {
      std::string error;
      switch (hooks_.check(&error)) {
        case FolderCheck::Same:
          return name;
        case FolderCheck::Remade:
          platform_.reportProblem("データフォルダ「" + where_ +
                                  "」がなくなっていたので、作り直しました。");
          if (onRemade) onRemade();
          return name;
        case FolderCheck::Taken:
          aside_ = asideFileName("orphan", platform_.now(), hooks_.exists);
          break;
        case FolderCheck::Failed:
          if (error != told_)
            platform_.reportProblem("データフォルダ「" + where_ + "」がなくなり、作り直せません（" +
                                    error + "）。");
          told_ = error;
          return std::nullopt;
      }
    }
    if (name != kDataFileName) return std::nullopt;
    return aside_;
  }

  // After the file `name`, as route() named it, was written.
  void wrote(const std::string& name) {
    if (aside_.empty() || name != aside_ || asideTold_) return;
    asideTold_ = true;
    platform_.reportProblem("データフォルダ「" + where_ +
                            "」は、なくなったあとでほかのもこぽんが使い始めました。"
                            "このもこぽんのペットは " +
                            aside_ + " に保存しました。このもこぽんは終了します。");
    if (onTaken) onTaken();
  }

 private:
  Platform& platform_;
  std::string where_;
  Hooks hooks_;
  std::string told_;   // the last failure told
  std::string aside_;  // the pets' own name once the folder is another program's
  bool asideTold_ = false;
};

}  // namespace pet
