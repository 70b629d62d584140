#pragma once
// What the desktop session knows and an X or Wayland client cannot ask: where
// the pointer is over every window, and whether the active window is full
// screen. A helper inside the compositor (a KWin script, a GNOME Shell
// extension) tells the program both over the session bus, and only when they
// change; its word is taken from its own bus name alone.
#include <QDBusContext>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>

namespace pet::qt {

class SessionTeller : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.deskpet.Session")

 public:
  ~SessionTeller() override;
  // Whether the helper is there to tell (it may come and go).
  virtual bool telling() const { return !teller_.isEmpty(); }
  // Called with the pointer's place on the desktop, in the session's
  // (logical) pixels, each time it moves.
  void setOnPointer(std::function<void(QPoint)> f) { onPointer_ = std::move(f); }
  // Whether the active window is another program's, full screen.
  bool fullScreenActive() const { return telling() && fullScreen_ && !ownActive_; }
  // Makes the program's overlay the active window; gives the keyboard back
  // to the window that had it before. Only where the helper can.
  virtual void activateOverlay() {}
  virtual void activatePrevious() {}
  // Called once if the helper reports that it failed, with what it said; it
  // tells nothing from then on.
  void setOnFailed(std::function<void(const QString&)> f) { onFailed_ = std::move(f); }
  // Off-desktop places are not believed: the desktop's box.
  void setDesktop(QRect r) { desktop_ = r; }

 public slots:
  // Called by the helper: "x y", and "id full-screen ours".
  Q_SCRIPTABLE void pointer(const QString& text);
  Q_SCRIPTABLE void active(const QString& text);
  // Called by the helper when it cannot go on: what went wrong.
  Q_SCRIPTABLE void failed(const QString& text);

 protected:
  static constexpr const char* kObjectPath = "/deskpet";
  // Puts this object on the session bus, where the helper calls it.
  bool registerObject(QString* why);
  static bool isWindowId(const QString& id);
  // The helper is taken to have failed: `why` goes to the program.
  void fail(const QString& why);
  // Whether the helper has said anything yet.
  bool heard_ = false;
  // The helper's unique bus name; empty while there is none.
  QString teller_;
  bool fullScreen_ = false, ownActive_ = false;
  // The last window other than the program's that was active.
  QString lastOther_;

 private:
  bool fromTeller() const;
  bool registered_ = false;
  std::function<void(QPoint)> onPointer_;
  std::function<void(const QString&)> onFailed_;
  QRect desktop_;
};

}  // namespace pet::qt
