// ActiveMapNotifier: which map's controller the workspace shows now, so that
// the inspector's map panel (preview and filters) acts on that map. Map
// screens attach their controller when shown and detach it when they go;
// any number of changes within one turn of the event loop tell the
// listeners once, after that turn. Lives as long as the workspace.
#pragma once

#include <QtCore/QObject>

#include <functional>
#include <map>
#include <memory>

namespace vellumo {

class GraphController;

class ActiveMapNotifier final : public QObject {
 public:
  explicit ActiveMapNotifier(QObject* parent = nullptr) : QObject(parent) {}
  ~ActiveMapNotifier() override { dispose(); }

  GraphController* controller() const { return controller_; }
  void attach(GraphController* controller);
  // Only the current controller is detached; another changes nothing.
  void detach(GraphController* controller);
  // Calls `listener` after each turn in which the controller changed; the
  // returned id ends the listening through `unlisten`.
  int listen(std::function<void()> listener);
  void unlisten(int id) { listeners_.erase(id); }
  void dispose();
  bool notifyScheduled() const { return notifyScheduled_; }

 private:
  void notifyAfterFrame();

  GraphController* controller_ = nullptr;
  bool disposed_ = false;
  bool notifyScheduled_ = false;
  int nextId_ = 1;
  std::map<int, std::function<void()>> listeners_;
};

}  // namespace vellumo
