#include "platform/object_scope.h"

#include <vector>

namespace vellumo::object_scope {
namespace {

std::vector<void (*)(const QObject*, QObject*)>& captures() {
  static std::vector<void (*)(const QObject*, QObject*)> all;
  return all;
}

// Tells one watcher that its context widget got another parent.
class ReparentFilter final : public QObject {
 public:
  ReparentFilter(QObject* owner, std::function<void()> onMoved) : QObject(owner), onMoved_(std::move(onMoved)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ParentChange) onMoved_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> onMoved_;
};

}  // namespace

void captureAll(const QObject* from, QObject* to) {
  for (auto capture : captures()) capture(from, to);
}

void registerCapture(void (*capture)(const QObject* from, QObject* to)) { captures().push_back(capture); }

bool isSelfOrDescendant(const QObject* node, const QObject* ancestor) {
  for (const QObject* o = node; o; o = o->parent()) {
    if (o == ancestor) return true;
  }
  return false;
}

void onReparent(const QObject* context, QObject* owner, std::function<void()> onMoved) {
  if (!context->isWidgetType()) return;
  // Filters are installed on the object itself; the filter goes with its owner.
  const_cast<QObject*>(context)->installEventFilter(new ReparentFilter(owner, std::move(onMoved)));
}

}  // namespace vellumo::object_scope
