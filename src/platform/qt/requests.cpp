#include "platform/qt/requests.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLocalSocket>
#include <QTimer>
#include <cstring>

namespace pet::qt {

namespace {

constexpr int kMaxLine = 32;
// A second start sends its line at once. A flood of connections that send
// nothing, or half a line, must not use up the program's files or memory.
constexpr int kMaxOpen = 16;
constexpr int kLineDeadlineMs = 2000;

QString serverName() {
  struct stat st {};
  if (::stat(".", &st) != 0) return {};
  return QStringLiteral("deskpet-%1-%2")
      .arg(qulonglong(st.st_dev), 0, 16)
      .arg(qulonglong(st.st_ino), 0, 16);
}

// Whether the other end of `fd` runs as this user: a name in the abstract
// namespace can be taken or called by anyone on the machine.
bool sameUser(qintptr fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  return ::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

// Whether the sender has closed its end: it waits for the answer, so one that
// closed gave up (it timed out while this program was stopped, say), and its
// request must not be carried out after it told the user it failed.
bool senderGone(QLocalSocket* socket) {
  if (socket->state() != QLocalSocket::ConnectedState) return true;
  char c;
  return ::recv(int(socket->socketDescriptor()), &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

void drop(QLocalSocket* socket) {
  socket->abort();
  socket->deleteLater();
}

const char* word(Request r) {
  switch (r) {
    case Request::ShowInfo:
      return "show-info";
    case Request::Quit:
      return "quit";
    case Request::OpenList:
      break;
  }
  return "open-list";
}

}  // namespace

Request requestFromArgs(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--show-info") == 0) return Request::ShowInfo;
    if (std::strcmp(argv[i], "--quit") == 0) return Request::Quit;
  }
  return Request::OpenList;
}

bool asksOnly(int argc, char** argv) {
  return requestFromArgs(argc, argv) == Request::Quit;
}

bool sendRequest(Request request, int timeoutMs, std::string* why) {
  QLocalSocket socket;
  socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
  socket.connectToServer(serverName());
  if (!socket.waitForConnected(timeoutMs)) {
    *why = socket.errorString().toStdString();
    return false;
  }
  if (!sameUser(socket.socketDescriptor())) {
    *why = "another user's program holds the name";
    return false;
  }
  socket.write(word(request));
  socket.write("\n");
  if (!socket.waitForBytesWritten(timeoutMs) || !socket.waitForReadyRead(timeoutMs)) {
    *why = "no answer";
    return false;
  }
  if (socket.readLine(kMaxLine).trimmed() != "ok") {
    *why = "an unexpected answer";
    return false;
  }
  return true;
}

RequestListener::RequestListener(std::function<void(Request)> handler)
    : handler_(std::move(handler)) {
  server_.setSocketOptions(QLocalServer::AbstractNamespaceOption);
  QObject::connect(&server_, &QLocalServer::newConnection, this, [this] { take(); });
}

bool RequestListener::listen(std::string* why) {
  server_.close();
  if (server_.listen(serverName())) return true;
  *why = server_.errorString().toStdString();
  return false;
}

void RequestListener::take() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    if (open_ >= kMaxOpen || !sameUser(socket->socketDescriptor())) {
      drop(socket);
      continue;
    }
    ++open_;
    QObject::connect(socket, &QObject::destroyed, this, [this] { --open_; });
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(kLineDeadlineMs, socket, [socket] { drop(socket); });
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
      if (!socket->canReadLine()) {
        // A line longer than any request is not one.
        if (socket->bytesAvailable() > kMaxLine) drop(socket);
        return;
      }
      const QByteArray line = socket->readLine(kMaxLine).trimmed();
      Request r;
      if (line == "open-list")
        r = Request::OpenList;
      else if (line == "show-info")
        r = Request::ShowInfo;
      else if (line == "quit")
        r = Request::Quit;
      else {
        drop(socket);
        return;
      }
      if (senderGone(socket)) {
        drop(socket);
        return;
      }
      socket->write("ok\n");
      socket->flush();
      socket->disconnectFromServer();
      if (handler_) handler_(r);
    });
  }
}

}  // namespace pet::qt
