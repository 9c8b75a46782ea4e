// SingleInstance: one running program per user and data folder.
//
// A second start hands its command line (files and links to open) to the
// running program over a local socket that only this user can reach, and
// exits. The running program announces what it received.
#pragma once

#include <memory>

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

namespace vellumo {

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // A forwarded message larger than this is outside input gone wrong: it is
  // dropped rather than read without end.
  static constexpr qint64 kMaxMessageBytes = 1 << 20;

  // `name` identifies the instance; socketName() derives a per-user socket.
  explicit SingleInstance(const QString& name, QObject* parent = nullptr);
  ~SingleInstance() override;

  // The socket name for the data folder `supportFolder` of this user.
  static QString socketName(const QString& supportFolder);

  // True when a running instance took the arguments: this process should end.
  bool forwardToRunning(const QStringList& arguments, const QString& workingDirectory, int timeoutMs = 2000);
  // Listens for later starts. False when the socket cannot be set up (the
  // program then runs without forwarding).
  bool listen();

 Q_SIGNALS:
  void argumentsReceived(const QStringList& arguments, const QString& workingDirectory);

 private:
  void accept();

  QString name_;
  std::unique_ptr<QLocalServer> server_;
};

}  // namespace vellumo
