#include "startup/ui/compose_table_warmup.h"

#include <QGuiApplication>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QTimer>
#include <private/qguiapplication_p.h>
#include <qpa/qplatforminputcontext.h>
#include <qpa/qplatformintegration.h>

namespace vellumo {
namespace {

// The name Qt's compose input context gives itself.
constexpr const char* kComposeContext = "QComposeInputContext";

bool takesText(QObject* focus) {
  if (focus == nullptr) return false;
  QInputMethodQueryEvent query(Qt::ImEnabled);
  QCoreApplication::sendEvent(focus, &query);
  return query.value(Qt::ImEnabled).toBool();
}

// Whether the context is settled: warmed, or not one to warm.
bool warm(const ComposeTableWarmup::ContextOf& contextOf) {
  QPlatformInputContext* context = contextOf();
  if (context == nullptr || context->objectName() != QLatin1String(kComposeContext)) return true;
  if (!takesText(QGuiApplication::focusObject())) return false;
  // No key: no keysym, so it starts no sequence and ends none.
  const QKeyEvent nothing(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, 0, 0, 0);
  context->filterEvent(&nothing);
  return true;
}

}  // namespace

void ComposeTableWarmup::start(QObject* owner) {
  start(owner, [] {
    QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration();
    return integration != nullptr ? integration->inputContext() : nullptr;
  });
}

void ComposeTableWarmup::start(QObject* owner, ContextOf context) {
  // On a later turn, so that whatever asked for it (a frame) is done first.
  QTimer::singleShot(0, owner, [owner, context = std::move(context)] {
    if (warm(context)) return;
    // Not yet a field to type in: the first focus on one.
    auto* watch = new QObject(owner);
    QObject::connect(qGuiApp, &QGuiApplication::focusObjectChanged, watch, [watch, context](QObject*) {
      // The focus event is still being delivered: the field answers once it is in.
      QTimer::singleShot(0, watch, [watch, context] {
        if (warm(context)) watch->deleteLater();
      });
    });
  });
}

}  // namespace vellumo
