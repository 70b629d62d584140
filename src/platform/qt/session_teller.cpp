#include "platform/qt/session_teller.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>

namespace pet::qt {

SessionTeller::~SessionTeller() {
  if (registered_) QDBusConnection::sessionBus().unregisterObject(QString::fromLatin1(kObjectPath));
}

bool SessionTeller::registerObject(QString* why) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    *why = QStringLiteral("no session bus");
    return false;
  }
  if (!bus.registerObject(QString::fromLatin1(kObjectPath), this,
                          QDBusConnection::ExportScriptableSlots)) {
    *why = QStringLiteral("cannot take the bus path ") + QString::fromLatin1(kObjectPath);
    return false;
  }
  registered_ = true;
  return true;
}

bool SessionTeller::fromTeller() const {
  return calledFromDBus() && !teller_.isEmpty() && message().service() == teller_;
}

void SessionTeller::pointer(const QString& text) {
  if (!fromTeller()) return;
  const QStringList parts = text.split(QLatin1Char(' '));
  bool okX = false, okY = false;
  if (parts.size() != 2) return;
  const QPoint p(parts[0].toInt(&okX), parts[1].toInt(&okY));
  // Text that is not two numbers, or a place off the desktop: not a move.
  heard_ = true;
  if (!okX || !okY || (!desktop_.isEmpty() && !desktop_.contains(p))) return;
  if (onPointer_) onPointer_(p);
}

void SessionTeller::active(const QString& text) {
  if (!fromTeller()) return;
  const QStringList parts = text.split(QLatin1Char(' '));
  if (parts.size() != 3) return;
  heard_ = true;
  const bool ours = parts[2] == QLatin1String("1");
  fullScreen_ = parts[1] == QLatin1String("1");
  ownActive_ = ours;
  // The compositor may make the overlay active by itself as a panel appears,
  // before the program asks: the window to give the keyboard back to is the
  // last other one that had it.
  if (!ours && isWindowId(parts[0])) lastOther_ = parts[0];
}

void SessionTeller::failed(const QString& text) {
  if (!fromTeller()) return;
  // What a script says of its error goes to a log line: one line, not too long.
  QString why = text.simplified();
  if (why.size() > 200) why = why.left(200) + QStringLiteral("...");
  fail(why);
}

void SessionTeller::fail(const QString& why) {
  if (teller_.isEmpty()) return;
  teller_.clear();
  fullScreen_ = false;
  if (onFailed_) onFailed_(why);
}

bool SessionTeller::isWindowId(const QString& id) {
  // Ids go into a script later: only what window ids are made of.
  if (id.isEmpty()) return false;
  for (QChar ch : id)
    if (!(ch.isLetterOrNumber() || ch == QLatin1Char('{') || ch == QLatin1Char('}') ||
          ch == QLatin1Char('-')))
      return false;
  return true;
}

}  // namespace pet::qt
