// The Linux desktop program: its pets in a data folder of the user's, one
// instance per data folder, a 16 ms tick that sleeps while nothing changes
// (ticker.h), the tray (tray.h), and quit requests from signals and the
// session.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/posix/data_folder.h"
#include "platform/posix/files.h"
#include "platform/qt/autostart.h"
#include "platform/qt/layer_shell_overlay.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/requests.h"
#include "platform/qt/ticker.h"
#include "platform/qt/tray.h"
#include "platform/qt/wayland_overlay.h"
#include "shell/form2.h"
#include "shell/settings.h"

namespace {

using Clock = std::chrono::steady_clock;
using Lock = pet::posix::DataFolder::Lock;

constexpr int kTrayCheckTicks = 120;  // about every two seconds
// How long a second start waits for the running program's answer.
constexpr int kRequestTimeoutMs = 3000;

int signalPipe[2] = {-1, -1};

// Qt ends the process when the connection to the display breaks (the X
// server or the Wayland compositor ended with the session, or crashed), from
// the event loop: the pets are saved first. On X with exit(), which runs the
// exit handlers; on Wayland at once, just after it says so in a message,
// which can come from its event thread and the main thread together: the
// second waits until the first has saved (and so ended the process).
// Empty once main() is done with them, and once they are saved.
std::function<void()> saveAtExit;
std::recursive_mutex saving;
void onExit() {
  const std::lock_guard<std::recursive_mutex> lock(saving);
  std::function<void()> save = std::move(saveAtExit);
  saveAtExit = nullptr;
  if (save) save();
}
QtMessageHandler qtMessages = nullptr;
void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (qtMessages) qtMessages(type, context, text);
  if (text.startsWith(QLatin1String("The Wayland connection"))) onExit();
}

void onSignal(int) {
  const int saved = errno;
  const char b = 1;
  [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &b, 1);
  errno = saved;
}

// Where the pets live: `--data-dir DIR`, else the user's data folder,
// ${XDG_DATA_HOME:-~/.local/share}/deskpet, whatever folder the program was
// started from.
struct DataFolder {
  std::string path;
  bool given = false;  // by --data-dir
};

DataFolder chooseDataFolder(int argc, char** argv) {
  DataFolder f;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--data-dir" && i + 1 < argc) f = {argv[++i], true};
    if (a.rfind("--data-dir=", 0) == 0) f = {std::string(a.substr(11)), true};
  }
  if (!f.given) {
    // Only an absolute XDG_DATA_HOME counts; a relative one is to be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    f.path =
        xdg && xdg[0] == '/' ? std::string(xdg) : std::string(home ? home : "") + "/.local/share";
    f.path += "/deskpet";
  }
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(f.path, ec);
  if (!ec) f.path = absolute.lexically_normal().string();
  while (f.path.size() > 1 && f.path.back() == '/') f.path.pop_back();
  return f;
}

bool wantsHelp(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
  return false;
}

bool haveDisplay() {
  const char* qpa = std::getenv("QT_QPA_PLATFORM");
  if (qpa && (std::strcmp(qpa, "offscreen") == 0 || std::strcmp(qpa, "minimal") == 0)) return false;
  for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* s = std::getenv(v);
    if (s && *s) return true;
  }
  return false;
}

// Which kind of session the overlay is made for. In a Wayland session whose
// compositor has KWin's plasma shell (KDE Plasma), or wlroots' layer shell
// (sway; when this build has Qt's layer-shell library), the overlay is a
// native Wayland window above every other; everywhere else it is an X11
// window with a shape (through XWayland in other Wayland sessions).
// DESKPET_SESSION=x11 or =wayland chooses, and so does a QT_QPA_PLATFORM of
// the user's.

const char* sessionPlatform() {
  const char* chosen = std::getenv("DESKPET_SESSION");
  if (chosen && std::strcmp(chosen, "x11") == 0) return "xcb";
  const bool waylandSession = pet::qt::inWaylandSession();
  if (chosen && std::strcmp(chosen, "wayland") == 0) return waylandSession ? "wayland" : "xcb";
  // Falls back to X11 should Qt's wayland plugin be missing.
  if (waylandSession && (pet::qt::compositorHasPlasmaShell() ||
                         (pet::qt::layerShellBuilt() && pet::qt::compositorHasLayerShell())))
    return "wayland;xcb";
  return "xcb";
}

// On a scaled screen pets and panels keep their size: Qt scales by the
// nearest whole number (pixel art stays sharp, click-through exact).
void platformDefaults() {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", sessionPlatform(), 0);
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
  // Qt's own event loop instead of GLib's: the program wakes 60 times a
  // second for its ticks, and GLib's loop costs about a fifth more CPU
  // (bench/desktop_cpu.sh). A user's own setting stands.
  setenv("QT_NO_GLIB", "1", 0);
}

// Qt ends the program when it cannot open a file it needs (a pipe, say), and
// other local programs can make it open many (connections to its socket):
// the usual soft limit of 1,024 is raised as far as the hard one allows (up
// to a bound: a child process may close every number below it).
void raiseFileLimit() {
  constexpr rlim_t kEnough = 65536;
  rlimit r{};
  if (::getrlimit(RLIMIT_NOFILE, &r) != 0 || r.rlim_cur >= std::min(r.rlim_max, kEnough)) return;
  r.rlim_cur = std::min(r.rlim_max, kEnough);
  (void)::setrlimit(RLIMIT_NOFILE, &r);
}

// Calls back at a widget's first paint: it is on the screen by then.
class PaintWatch final : public QObject {
 public:
  explicit PaintWatch(std::function<void()> painted) : painted_(std::move(painted)) {}

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint && painted_) std::exchange(painted_, nullptr)();
    return false;
  }

 private:
  std::function<void()> painted_;
};

// Ends a start that must not run: says why on standard error and in a box.
int refuse(int argc, char** argv, const std::string& why, const QString& boxText) {
  std::fprintf(stderr, "deskpet: %s; this one ends without touching its data.\n", why.c_str());
  if (!haveDisplay()) return 1;
  QApplication app(argc, argv);
  QMessageBox box(QMessageBox::Information, QStringLiteral("もこぽん"), boxText, QMessageBox::Ok);
  box.setObjectName(QStringLiteral("deskpet-already-running"));
  // Above the running program's overlay and panels, which stay on top.
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  // Goes away by itself, so a second start from a script never hangs: five
  // seconds from when it first paints (a slow display may take seconds to
  // map it), or ten from now if it never does.
  QTimer shown;
  shown.setSingleShot(true);
  QObject::connect(&shown, &QTimer::timeout, &box, &QMessageBox::accept);
  PaintWatch watch([&] {
    if (!shown.isActive()) shown.start(5000);
  });
  box.installEventFilter(&watch);
  QTimer::singleShot(10000, &box, &QMessageBox::accept);
  box.exec();
  return 1;
}

// The desktop platform, reading and writing only in the data folder, as the
// folder keeper routes each name (see FolderKeeper).
class DesktopPlatform final : public pet::qt::QtPlatform {
 public:
  // `folder` is null when the data folder could not be made: nothing is written.
  explicit DesktopPlatform(pet::posix::DataFolder* folder) {
    if (folder)
      keeper_.emplace(
          *this, folder->path(),
          pet::FolderKeeper::Hooks{
              [folder](std::string* error) { return folder->keep(error); },
              [](const std::string& name) { return pet::posix::fileExists(".", name); }});
  }
  pet::FolderKeeper* keeper() { return keeper_ ? &*keeper_ : nullptr; }

  bool fileExists(const std::string& name) override {
    const auto as = route(name);
    return as && QtPlatform::fileExists(*as);
  }
  std::optional<std::string> readFile(const std::string& name) override {
    const auto as = route(name);
    return as ? QtPlatform::readFile(*as) : std::nullopt;
  }
  bool writeFileAtomic(const std::string& name, std::string_view bytes) override {
    const auto as = route(name);
    if (!as || !pet::posix::writeFileAtomic(".", *as, bytes)) return false;
    keeper_->wrote(*as);
    return true;
  }
  bool writeCopy(const std::string& original, const std::string& copyName,
                 std::string_view bytes) override {
    const auto as = route(copyName);
    return as && pet::posix::writeCopy(".", original, *as, bytes);
  }

 private:
  std::optional<std::string> route(const std::string& name) {
    return keeper_ ? keeper_->route(name) : std::nullopt;
  }
  std::optional<pet::FolderKeeper> keeper_;
};

struct Stats {
  bool enabled = std::getenv("DESKPET_STATS") != nullptr;
  Clock::time_point start = Clock::now();
  long ticks = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (wantsHelp(argc, argv)) {
    std::printf(
        "usage: deskpet [--data-dir DIR] [--open-list | --show-info | --quit]\n"
        "Keeps its pets in DIR, by default ${XDG_DATA_HOME:-~/.local/share}/deskpet.\n"
        "Started again on the same folder, it asks the running one to open the slot list\n"
        "(--open-list, the default) or the information panel (--show-info), or to save\n"
        "and quit (--quit), and ends.\n");
    return 0;
  }
  // A platform of the user's own (offscreen, say) needs no display.
  const bool userPlatform = std::getenv("QT_QPA_PLATFORM") != nullptr;
  platformDefaults();
  raiseFileLimit();
  const DataFolder folder = chooseDataFolder(argc, argv);
  pet::posix::DataFolder dataFolder(folder.path);
  const std::optional<std::string> folderError = dataFolder.enter();
  // Without its folder the program keeps no lock: it reads and writes nothing.
  // A second start on the folder hands its request to the program running
  // there (the slot list, the information panel, or save and quit) and ends.
  // Without the lock it never runs: two programs would write the same pets.
  std::string lockProblem;
  const auto lock = folderError ? Lock::Taken : dataFolder.lock(&lockProblem);
  if (lock != Lock::Taken) {
    const pet::qt::Request request = pet::qt::requestFromArgs(argc, argv);
    std::string why;
    {
      const QCoreApplication asking(argc, argv);
      if (pet::qt::sendRequest(request, kRequestTimeoutMs, &why)) return 0;
    }
    if (lock == Lock::Held)
      return refuse(argc, argv,
                    std::string("another deskpet is already running with this data folder and "
                                "cannot be asked to ") +
                        pet::askedText(request) + " (" + why + ")",
                    QStringLiteral("もこぽんは既に起動しています。"));
    const std::string path = (std::filesystem::path(folder.path) / ".deskpet.lock").string();
    return refuse(
        argc, argv, "cannot lock the data folder with " + path + " (" + lockProblem + ")",
        QString::fromStdString("データフォルダのロックファイル「" + path + "」を使えません（" +
                               lockProblem + "）。データには触れずに終了します。"));
  }
  // Asked to save and quit with none running: nothing to do, and no start.
  if (pet::qt::asksOnly(argc, argv)) {
    std::fprintf(stderr, "deskpet: no deskpet runs with this data folder.\n");
    return 0;
  }
  // Qt would abort with a message about reinstalling; the user needs to know
  // that the pets want a desktop, and where to find one without a screen.
  if (!userPlatform && !haveDisplay()) {
    std::fprintf(stderr,
                 "deskpet: no display found (DISPLAY and WAYLAND_DISPLAY are not set): the pets "
                 "live on a desktop; without one, play on a virtual display through VNC as the "
                 "README's \"The two commands\" says (scripts/run.sh).\n");
    return 1;
  }

  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
  }

  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setApplicationName(QStringLiteral("deskpet"));
  QApplication::setApplicationDisplayName(QStringLiteral("もこぽん"));

  DesktopPlatform platform(folderError ? nullptr : &dataFolder);
  pet::Form2 form(platform);
  platform.attach(&form);
  platform.setFilesUsable(!folderError);

  // Started at login as it was started now: the same program, the same pets.
  std::vector<std::string> command{QCoreApplication::applicationFilePath().toStdString()};
  if (folder.given) command.insert(command.end(), {"--data-dir", folder.path});
  const pet::qt::Autostart autostart(command);

  // The tick's work is set below, once everything it touches is there.
  std::function<void()> tick = [] {};
  pet::qt::Ticker ticker(platform, form, [&] { tick(); });

  Stats stats;
  platform.setOnEnd([&] {
    if (!stats.enabled) return;
    const double secs = std::chrono::duration<double>(Clock::now() - stats.start).count();
    const auto& c = platform.counters();
    std::fprintf(stderr,
                 "deskpet-stats ticks %ld seconds %.3f rate %.2f wakes/s %.2f frameRate %d "
                 "presents %ld rects %ld pixels/present %.0f shapes %ld shapeRects/shape %.0f "
                 "pointerQueries %ld\n",
                 stats.ticks, secs, secs > 0 ? double(stats.ticks) / secs : 0.0,
                 secs > 0 ? double(ticker.wakes()) / secs : 0.0, int(form.state().frameRate),
                 c.presents, c.rects, c.presents ? double(c.pixels) / double(c.presents) : 0.0,
                 c.shapes, c.shapes ? double(c.shapeRects) / double(c.shapes) : 0.0,
                 platform.pointerQueries());
  });

  // A quit request saves on the next tick. Before the data file is loaded
  // (run states 0 and 8) a save would write empty slots over it, so the
  // request waits until then.
  bool quitPending = false;
  auto applyQuit = [&] {
    if (quitPending && form.holdsUsersPets()) form.requestQuit();
  };
  auto requestQuit = [&] {
    ticker.wake();
    quitPending = true;
    applyQuit();
  };

  if (signalPipe[0] >= 0) {
    auto* n = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(n, &QSocketNotifier::activated, [&] {
      char buf[64];
      while (::read(signalPipe[0], buf, sizeof buf) > 0) {
      }
      requestQuit();
    });
  }
  platform.setOnClose(requestQuit);
#ifndef QT_NO_SESSIONMANAGER
  QObject::connect(&app, &QGuiApplication::commitDataRequest,
                   [&](QSessionManager&) { requestQuit(); });
#endif
  // The event loop is ending with no tick to come: save now.
  QObject::connect(&app, &QCoreApplication::aboutToQuit, [&] {
    requestQuit();
    form.Timer1_Timer();
  });

  // The user's choices beside the pets; a damaged file is the defaults.
  auto readSettings = [&] {
    return pet::parseSettings(
        (folderError ? std::nullopt
                     : pet::posix::readFile(".", pet::kSettingsFile, pet::kSettingsLimit))
            .value_or(""));
  };
  // A change is written over what the file holds now: the other choices
  // stay, whichever program (this one or the Windows one on a shared
  // folder) made them.
  auto changeSettings = [&](auto change) {
    pet::Settings s = readSettings();
    change(s);
    return platform.writeFileAtomic(pet::kSettingsFile, pet::settingsText(s));
  };
  const pet::Settings settings = readSettings();
  platform.setEveryMonitor(settings.everyMonitor);
  form.Form_Load();

  // A new resolution, another monitor made primary, a monitor plugged in or
  // out, a new scale: the overlay takes the new play area (once the burst of
  // signals is over).
  QTimer screenSettle;
  screenSettle.setSingleShot(true);
  screenSettle.setInterval(100);
  QObject::connect(&screenSettle, &QTimer::timeout, [&] {
    ticker.wake();
    platform.readScreens();
    form.screenChanged();
  });
  auto watchScreen = [&](QScreen* s) {
    QObject::connect(s, &QScreen::geometryChanged, &screenSettle, qOverload<>(&QTimer::start));
    QObject::connect(s, &QScreen::logicalDotsPerInchChanged, &screenSettle,
                     qOverload<>(&QTimer::start));
  };
  for (QScreen* s : QGuiApplication::screens()) watchScreen(s);
  QObject::connect(&app, &QGuiApplication::screenAdded, [&](QScreen* s) {
    watchScreen(s);
    screenSettle.start();
  });
  QObject::connect(&app, &QGuiApplication::screenRemoved, &screenSettle,
                   qOverload<>(&QTimer::start));
  QObject::connect(&app, &QGuiApplication::primaryScreenChanged, &screenSettle,
                   qOverload<>(&QTimer::start));

  // Tray icon, once a tray is there; a double-click on a pet opens the slot
  // list with or without it.
  pet::qt::Tray tray(
      platform, form, autostart, folder.path,
      {[&] { ticker.wake(); },
       [&](bool on) { return changeSettings([on](pet::Settings& s) { s.everyMonitor = on; }); }});
  // Another start of the program on this folder: its request, as from the tray.
  pet::qt::RequestListener requests([&](pet::qt::Request r) {
    switch (r) {
      case pet::qt::Request::OpenList:
      case pet::qt::Request::ShowInfo:
        if (!form.panelRequestsWait())
          tray.requestPanel(r == pet::qt::Request::OpenList ? pet::kSlotListRequest
                                                            : pet::kInformationRequest);
        break;
      case pet::qt::Request::Quit:
        requestQuit();
        break;
    }
  });
  auto listen = [&] {
    std::string why;
    if (!requests.listen(&why))
      std::fprintf(stderr, "deskpet: a second start cannot reach this one (%s)\n", why.c_str());
  };
  if (pet::FolderKeeper* keeper = platform.keeper()) {
    listen();
    // A folder made again is a new one to a second start.
    keeper->onRemade = listen;
    // The folder is another program's now: this one's pets are kept aside and
    // the user is told where; it ends once the notice has been read.
    keeper->onTaken = [&] { QTimer::singleShot(10000, &app, requestQuit); };
  }
  tray.check();

  // A problem with the data file is the user's to know; news (pets that
  // evolved) is told too.
  platform.setOnProblem([&](std::string_view t) { tray.notice(t, true); });
  platform.setOnAnnounce([&](std::string_view t) { tray.notice(t, false); });
  if (folderError)
    platform.reportProblem("データフォルダ「" + folder.path + "」を作れません（" + *folderError +
                           "）。ペットは保存されません。");
  else if (::access(".", W_OK) != 0)
    platform.reportProblem("データフォルダ「" + folder.path +
                           "」に書き込めません。ペットは保存されません。");
  // Once: without its extension GNOME keeps the pointer from the pets over
  // most windows, and the user may not know there is a remedy. Asked a few
  // seconds on: started with the session, the program may be up before the
  // shell has enabled its extensions.
  QTimer::singleShot(5000, &app, [&] {
    if (!platform.lacksShellExtension() || settings.shellExtensionTold || folderError) return;
    tray.tellExtensionHint();
    changeSettings([](pet::Settings& s) { s.shellExtensionTold = true; });
  });

  tick = [&] {
    ++stats.ticks;
    applyQuit();
    form.Fpss_Timer();
    form.Timer1_Timer();
    platform.afterTick();
    if (stats.ticks % kTrayCheckTicks == 0) tray.check();
    tray.update();
  };
  saveAtExit = [&] {
    // Straight to the save: a tick would draw on a display that is gone.
    if (form.ended() || !form.holdsUsersPets()) return;
    form.requestQuit();
    form.Timer1_Timer();
  };
  std::atexit(onExit);
  qtMessages = qInstallMessageHandler(onQtMessage);

  // The rate is the ticker's: counted from its first tick.
  stats.start = Clock::now();
  ticker.start();
  const int status = app.exec();
  saveAtExit = nullptr;
  return status;
}
