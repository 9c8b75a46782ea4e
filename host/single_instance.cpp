/*
 * Carries a command line between two processes as one compact JSON object per connection. The
 * sender closes the connection to mark the end of the message, so the receiver gathers bytes until
 * the disconnect and only then parses them. Nothing is sent back: the sender knows that its bytes
 * were written, not that they were understood.
 */
#include "single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

namespace vellumo {

SingleInstance::SingleInstance(const QString& name, QObject* parent) : QObject(parent), name_(name) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketName(const QString& supportFolder) {
  // The zero byte keeps path and user id apart: without it, "/a1" with id 2 and "/a" with id 12
  // would hash alike.
  const QByteArray identity = QDir(supportFolder).absolutePath().toUtf8() + '\0' + QByteArray::number(getuid());
  // Socket paths have a short length limit, so 16 hex digits stand in for the folder path.
  const QString digest = QString::fromLatin1(QCryptographicHash::hash(identity, QCryptographicHash::Sha256).toHex().left(16));
  // The runtime folder belongs to the user alone; the temporary folder is the
  // fallback, where the socket's own permissions keep others out.
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  return QDir(folder).filePath("vellumo-" + digest);
}

bool SingleInstance::forwardToRunning(const QStringList& arguments, const QString& workingDirectory,
                                      int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(name_);
  // The timeout applies to each wait separately, so a call can take up to three times as long.
  if (!socket.waitForConnected(timeoutMs)) return false;
  QJsonObject message;
  message["cwd"] = workingDirectory;
  message["args"] = QJsonArray::fromStringList(arguments);
  socket.write(QJsonDocument(message).toJson(QJsonDocument::Compact));
  if (!socket.waitForBytesWritten(timeoutMs)) return false;
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(timeoutMs);
  return true;
}

bool SingleInstance::listen() {
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(name_)) {
    // A socket left behind by a program that crashed: nobody answered on it
    // (forwardToRunning came first), so it can go.
    QLocalServer::removeServer(name_);
    if (!server_->listen(name_)) {
      server_.reset();
      return false;
    }
  }
  connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::accept);
  return true;
}

void SingleInstance::accept() {
  // One signal may stand for several waiting connections, so the queue is drained.
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] {
      buffer->append(socket->readAll());
      // Cleared first because abort() can run the disconnected handler, which drops an empty
      // buffer.
      if (buffer->size() > kMaxMessageBytes) {
        buffer->clear();
        socket->abort();
      }
    });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket, buffer] {
      // Picks up bytes not yet read, which can push the size past the limit, so it is tested
      // again.
      buffer->append(socket->readAll());
      socket->deleteLater();
      if (buffer->isEmpty() || buffer->size() > kMaxMessageBytes) return;
      const QJsonDocument document = QJsonDocument::fromJson(*buffer);
      if (!document.isObject()) return;
      const QJsonObject message = document.object();
      QStringList arguments;
      for (const auto& value : message["args"].toArray()) {
        if (value.isString()) arguments.append(value.toString());
      }
      // A missing "cwd" arrives as an empty string.
      Q_EMIT argumentsReceived(arguments, message["cwd"].toString());
    });
  }
}

}  // namespace vellumo
