#pragma once
// The tray icon, its menu and its messages: the icon shows once a tray is
// there (looked for again now and then), the menu opens the panels, hides the
// pets, plays on every screen, starts at login, tells about GNOME's extension
// while it is missing, and saves and quits; problems and news come as its
// messages, or as small windows where there is no tray.
#include <QMenu>
#include <QSystemTrayIcon>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace pet {
class Form2;
}

namespace pet::qt {

class Autostart;
class QtPlatform;

class Tray {
 public:
  struct Hooks {
    std::function<void()> wake;  // the ticker: a request is served at the next tick
    // Keeps the every-screen choice in the settings file; false if it could not.
    std::function<bool(bool)> keepEveryMonitor;
  };
  // `folder`: the data folder, named when it cannot start at login.
  Tray(QtPlatform& platform, Form2& form, const Autostart& autostart, std::string folder,
       Hooks hooks);
  ~Tray();

  // A panel, as the menu asks for it (the next tick serves it).
  void requestPanel(int16_t request);
  // Shows the icon once a tray is there, and keeps its picture current.
  void check();
  // The tooltip follows the number of pets.
  void update();
  // A problem (kept on the screen until read) or news, from the icon, or
  // where there is no tray a problem in a small window of its own.
  void notice(std::string_view text, bool problem);
  // How to enable the GNOME Shell extension, and why.
  void tellExtensionHint();

 private:
  void build();

  QtPlatform& platform_;
  Form2& form_;
  const Autostart& autostart_;
  std::string folder_;
  Hooks hooks_;
  QMenu menu_;
  std::unique_ptr<QSystemTrayIcon> icon_;
  int16_t shownCount_ = -1;
};

}  // namespace pet::qt
