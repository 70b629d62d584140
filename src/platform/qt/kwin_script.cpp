#include "platform/qt/kwin_script.h"

#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace pet::qt {

namespace {

constexpr const char* kKWin = "org.kde.KWin";
constexpr const char* kScripting = "org.kde.kwin.Scripting";
// How long a call to KWin may take at the end, before the program ends anyway.
constexpr int kEndTimeoutMs = 500;
// How long the script may take to say its first word once started.
constexpr int kFirstWordMs = 5000;

// What KWin 5 calls clients KWin 6 calls windows: the scripts use whichever
// names the KWin they run in has. Prepended to every script. The helpers
// have names of their own: named like KWin 6's (`windowList`), they ran KWin
// 5.27's script engine out of stack.
const char* const kNames = R"JS(const deskpetOld = typeof workspace.clientList === "function";
const deskpetActivated = deskpetOld ? workspace.clientActivated : workspace.windowActivated;
function deskpetWindows() { return deskpetOld ? workspace.clientList() : workspace.windowList(); }
function deskpetActive() { return deskpetOld ? workspace.activeClient : workspace.activeWindow; }
function deskpetActivate(c) {
  if (deskpetOld) workspace.activeClient = c; else workspace.activeWindow = c;
}
)JS";

// Every value goes as text: KWin passes a script's numbers as whichever
// D-Bus type their value suggests, and one text is one signature. An error
// goes to the program, which then does without the script.
const char* const kScript = R"JS((function () {
  const service = "%1", path = "%2", iface = "org.deskpet.Session", pid = %3;
  try {
    let watched = null;
    function tell() {
      const c = watched;
      callDBus(service, path, iface, "active",
               (c ? String(c.internalId) : "") + " " + (c && c.fullScreen ? 1 : 0) + " " +
               (c && c.pid === pid ? 1 : 0));
    }
    function activated(c) {
      if (watched) watched.fullScreenChanged.disconnect(tell);
      watched = c;
      if (c) c.fullScreenChanged.connect(tell);
      tell();
    }
    deskpetActivated.connect(activated);
    workspace.cursorPosChanged.connect(function () {
      const p = workspace.cursorPos;
      callDBus(service, path, iface, "pointer", p.x + " " + p.y);
    });
    activated(deskpetActive());
  } catch (e) {
    callDBus(service, path, iface, "failed", String(e));
  }
})();
)JS";

QDBusMessage scripting(const char* method, const QVariantList& args) {
  QDBusMessage m =
      QDBusMessage::createMethodCall(QString::fromLatin1(kKWin), QStringLiteral("/Scripting"),
                                     QString::fromLatin1(kScripting), QString::fromLatin1(method));
  m.setArguments(args);
  return m;
}

QString runtimeFile(const QString& name) {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dir.isEmpty()) dir = QDir::tempPath();
  return dir + QLatin1Char('/') + name;
}

bool writeText(const QString& path, const QString& text) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const QByteArray bytes = text.toUtf8();
  return f.write(bytes) == bytes.size();
}

}  // namespace

KWinScript::KWinScript() {
  // One name per data folder (one program runs per folder): a script left
  // behind by a program that was killed is unloaded by the next one.
  name_ = QStringLiteral("deskpet-%1").arg(qHash(QDir::currentPath()), 0, 16);
  path_ = runtimeFile(name_ + QStringLiteral(".js"));
}

KWinScript::~KWinScript() {
  if (!loaded_) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  for (int n = std::max(1, onceCount_ - 1); n <= onceCount_; ++n) {
    bus.call(scripting("unloadScript", {onceName(n)}), QDBus::NoBlock);
    QFile::remove(runtimeFile(onceName(n) + QStringLiteral(".js")));
  }
  bus.call(scripting("unloadScript", {name_}), QDBus::Block, kEndTimeoutMs);
  QFile::remove(path_);
}

bool KWinScript::start(QString* why) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!registerObject(why)) return false;
  QDBusConnectionInterface* names = bus.interface();
  if (!names || !names->isServiceRegistered(QString::fromLatin1(kKWin))) {
    *why = QStringLiteral("KWin is not on the session bus");
    return false;
  }
  const QString kwin = names->serviceOwner(QString::fromLatin1(kKWin));
  const QString text =
      QString::fromUtf8(kNames) + QString::fromUtf8(kScript)
                                      .arg(bus.baseService(), QString::fromLatin1(kObjectPath))
                                      .arg(qint64(::getpid()));
  if (!writeText(path_, text)) {
    *why = QStringLiteral("cannot write ") + path_;
    return false;
  }
  // A script of this name is left over from a program that was killed; its
  // name is free again once KWin has come round to deleting it.
  QDBusMessage loaded;
  if (bus.call(scripting("unloadScript", {name_})).arguments().value(0).toBool()) {
    for (int tries = 0; tries < 10; ++tries) {
      loaded = bus.call(scripting("isScriptLoaded", {name_}));
      if (!loaded.arguments().value(0).toBool()) break;
      QThread::msleep(20);
    }
  }
  loaded = bus.call(scripting("loadScript", {path_, name_}));
  if (loaded.type() != QDBusMessage::ReplyMessage || loaded.arguments().isEmpty() ||
      loaded.arguments().first().toInt() < 0) {
    *why = QStringLiteral("KWin did not load the script");
    if (loaded.type() == QDBusMessage::ErrorMessage)
      *why += QStringLiteral(": ") + loaded.errorMessage();
    return false;
  }
  loaded_ = true;
  teller_ = kwin;
  bus.call(scripting("start", {}));
  // The script tells the active window as soon as it runs: silence means it
  // died before it could say why (KWin logs the error, the program would not).
  QTimer::singleShot(kFirstWordMs, this, [this] {
    if (!heard_) fail(QStringLiteral("it said nothing in %1 s").arg(kFirstWordMs / 1000));
  });
  return true;
}

QString KWinScript::onceName(int n) const {
  return name_ + QStringLiteral("-once-%1").arg(n);
}

void KWinScript::runOnce(const QString& body) {
  if (!loaded_) return;
  // Each run has a name and a file of its own: KWin reads a script's file
  // only once it has started it, in a thread, and an unloaded script's name
  // stays taken until KWin's event loop comes round. The run before last is
  // long done: its name and file go now.
  const int n = ++onceCount_;
  const QString path = runtimeFile(onceName(n) + QStringLiteral(".js"));
  if (!writeText(path, QString::fromUtf8(kNames) + body)) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (n > 2) {
    bus.call(scripting("unloadScript", {onceName(n - 2)}), QDBus::NoBlock);
    QFile::remove(runtimeFile(onceName(n - 2) + QStringLiteral(".js")));
  }
  // Asked without waiting, in order: KWin takes them one after another.
  bus.call(scripting("loadScript", {path, onceName(n)}), QDBus::NoBlock);
  bus.call(scripting("start", {}), QDBus::NoBlock);
}

void KWinScript::activateOverlay() {
  runOnce(QStringLiteral("for (const c of deskpetWindows())\n"
                         "  if (c.pid === %1 && c.notification) { deskpetActivate(c); break; }\n")
              .arg(qint64(::getpid())));
}

void KWinScript::activatePrevious() {
  // Only while the overlay still has the keyboard: the user may have chosen
  // another window meanwhile. With no window to give it to, none has it.
  runOnce(QStringLiteral("let to = null;\n"
                         "for (const c of deskpetWindows())\n"
                         "  if (String(c.internalId) === \"%2\") to = c;\n"
                         "const a = deskpetActive();\n"
                         "if (a && a.pid === %1 && a.notification) deskpetActivate(to);\n")
              .arg(qint64(::getpid()))
              .arg(lastOther_));
}

}  // namespace pet::qt
