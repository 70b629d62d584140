#pragma once
// The session's word in KDE Plasma: a small KWin script of the program's own,
// loaded over the session bus while the program runs, tells the pointer and
// the active window. Scripts run once also hand the keyboard to the overlay
// and back. Without a session bus or KWin's scripting, nothing is told: the
// pointer is then known only over the program's own surfaces.
#include <QString>

#include "platform/qt/session_teller.h"

namespace pet::qt {

class KWinScript : public SessionTeller {
 public:
  KWinScript();
  ~KWinScript() override;
  // Loads the script. False (and the reason in `why`) when it cannot be.
  bool start(QString* why);
  void activateOverlay() override;
  void activatePrevious() override;

 private:
  void runOnce(const QString& body);
  QString onceName(int n) const;
  QString name_, path_;
  bool loaded_ = false;
  int onceCount_ = 0;
};

}  // namespace pet::qt
