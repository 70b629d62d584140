#pragma once
// The session's word in GNOME: the program's GNOME Shell extension (installed
// with the program, enabled by the user) owns a name on the session bus and
// tells the pointer and the focused window to the programs that ask. It may
// come and go while the program runs (enabled, disabled, the shell
// restarted): the program asks it again each time it comes, and goes on
// without it while it is away.
#include <QDBusServiceWatcher>
#include <QString>
#include <functional>

#include "platform/qt/session_teller.h"

namespace pet::qt {

// The running GNOME Shell's major version (48 for "48.7"), asked of the
// shell over the session bus; 0 when it cannot be told.
int gnomeShellMajorVersion();

class GnomeShell : public SessionTeller {
 public:
  GnomeShell();
  // Watches for the extension. False (and the reason in `why`) without a
  // session bus.
  bool start(QString* why);
  // Called when the extension comes (true) or goes (false).
  void setOnPresence(std::function<void(bool)> f) { onPresence_ = std::move(f); }
  static constexpr const char* kExtension = "deskpet@deskpet.github.io";

 private:
  void came(const QString& owner);
  void went();
  QDBusServiceWatcher watcher_;
  std::function<void(bool)> onPresence_;
};

}  // namespace pet::qt
