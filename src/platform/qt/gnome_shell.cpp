/*
 * Follows the owner of the program's session-bus name and believes it only when that owner is also
 * the connection holding org.gnome.Shell. The constructor's watcher reports owner changes. start()
 * registers the object, points the watcher at the session bus, then takes any owner already
 * present. came() records an accepted owner, clears both flags, asks it to Watch and reports
 * presence; went() undoes this.
 */
#include "platform/qt/gnome_shell.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <cstdio>

namespace pet::qt {

namespace {
constexpr const char* kName = "org.deskpet.Shell";
}  // namespace

int gnomeShellMajorVersion() {
  QDBusMessage get = QDBusMessage::createMethodCall(
      QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  get.setArguments({QStringLiteral("org.gnome.Shell"), QStringLiteral("ShellVersion")});
  // Waits at most 2000 ms; a timeout or error reply gives 0 below.
  const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, 2000);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return 0;
  const QString version =
      qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toString();
  // "48.7" gives section "48", so 48; text that is not a number gives 0.
  return version.section(QLatin1Char('.'), 0, 0).toInt();
}

GnomeShell::GnomeShell() {
  watcher_.setWatchedServices({QString::fromLatin1(kName)});
  watcher_.setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
  QObject::connect(&watcher_, &QDBusServiceWatcher::serviceOwnerChanged,
                   [this](const QString&, const QString&, const QString& owner) {
                     // An empty new owner means the name was released.
                     if (owner.isEmpty())
                       went();
                     else
                       came(owner);
                   });
}

bool GnomeShell::start(QString* why) {
  if (!registerObject(why)) return false;
  QDBusConnection bus = QDBusConnection::sessionBus();
  watcher_.setConnection(bus);
  QDBusConnectionInterface* names = bus.interface();
  // The watcher reports only changes, so an owner already there at start is taken here.
  if (names && names->isServiceRegistered(QString::fromLatin1(kName)))
    came(names->serviceOwner(QString::fromLatin1(kName)));
  return true;
}

void GnomeShell::came(const QString& owner) {
  // The same owner again is ignored, so Watch is not asked twice.
  if (owner == teller_) return;
  // The extension runs inside GNOME Shell, on the shell's own connection: a
  // holder of the name that is not the shell's is another program, and its
  // word about the pointer and full screen is not taken.
  QDBusConnectionInterface* names = QDBusConnection::sessionBus().interface();
  const QString shell =
      names ? names->serviceOwner(QStringLiteral("org.gnome.Shell")).value() : QString();
  if (owner != shell) {
    std::fprintf(stderr,
                 "deskpet: %s is held by %s, which is not GNOME Shell (%s): what it says is "
                 "not believed.\n",
                 kName, owner.toLocal8Bit().constData(),
                 shell.isEmpty() ? "not running" : shell.toLocal8Bit().constData());
    // Drops any earlier accepted owner; presence false is reported only if one was held.
    went();
    return;
  }
  teller_ = owner;
  fullScreen_ = ownActive_ = false;
  // Asked of that owner alone: its answers come as calls from it.
  QDBusMessage watch =
      QDBusMessage::createMethodCall(owner, QStringLiteral("/org/deskpet/Shell"),
                                     QString::fromLatin1(kName), QStringLiteral("Watch"));
  QDBusConnection::sessionBus().call(watch, QDBus::NoBlock);
  if (onPresence_) onPresence_(true);
}

void GnomeShell::went() {
  // Returns early so presence false is reported once per loss.
  if (teller_.isEmpty()) return;
  teller_.clear();
  fullScreen_ = ownActive_ = false;
  if (onPresence_) onPresence_(false);
}

}  // namespace pet::qt
