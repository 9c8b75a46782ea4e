// VellumoApplication: the program's QApplication, which turns an exception
// thrown out of any event handler into a logged and reported UI error
// instead of the end of the program.
#pragma once

#include <QApplication>

namespace vellumo {

class VellumoApplication : public QApplication {
 public:
  VellumoApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace vellumo
