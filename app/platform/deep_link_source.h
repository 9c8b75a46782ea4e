// DeepLinkSource: the links of the "vellumo" scheme that the system hands the
// program: the one that started it, and those that arrive while it runs.
//
// The host delivers every URL it is given; the application library asks for
// the initial link once and listens for later ones.
#pragma once

#include <optional>

#include <QObject>
#include <QString>
#include <QStringList>

namespace vellumo {

class DeepLinkSource : public QObject {
  Q_OBJECT

 public:
  static DeepLinkSource& instance();

  // The first link handed over before anyone listens becomes the initial
  // link; further early links wait; once listening, links are announced
  // through linkArrived.
  void deliver(const QString& link);
  std::optional<QString> initialLink() const { return initial_; }
  // Called once the application listens to linkArrived: announces the links
  // that waited, then every new one.
  void markListening();

 Q_SIGNALS:
  void linkArrived(const QString& link);

 private:
  std::optional<QString> initial_;
  QStringList waiting_;
  bool listening_ = false;
};

}  // namespace vellumo
