#include "kits/fenwyk/ui/fw_kit_root.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QResizeEvent>

#include <vector>

#include "kits/fenwyk/fw_kit_time.h"
#include "kits/fenwyk/fw_media_info.h"
#include "kits/runtime/ui/global_input_handlers.h"
#include "kits/runtime/ui/overlay_host.h"

namespace vellumo::kits {

FwKitRoot::FwKitRoot(QWidget* window, const Clock& clock, TimerSource& timers, ReducedMotionSource& motion)
    : QObject(window), window_(window), motion_(motion), animator_(window, clock, timers) {
  GlobalInputHandlers::ensureInstalled();
  FwKitTime::provide(window, clock, timers);
  OverlayHost::install(window);
  refreshMotion();
  KitScope<AppTheme>::watch(window, this, [this](const AppTheme& app) { window_->setPalette(app.palette()); });
}

void FwKitRoot::setAppTheme(const AppTheme& theme) { animator_.setTheme(theme); }

void FwKitRoot::setConfig(const FwConfig& config) { FwConfig::provide(window_, config); }

void FwKitRoot::refreshMotion() {
  motion_.refresh();
  provideMedia();
}

void FwKitRoot::provideMedia() { FwMediaInfo::provide(window_, {motion_.animationsDisabled(), textScale_}); }

void FwKitRoot::setTextScale(double scale) {
  if (scale == textScale_) return;
  textScale_ = scale;
  provideMedia();
  // Text painted or measured from a style is read again: sizes, layouts
  // and pictures of every widget, the windows it opened included. Widgets
  // that place their parts by hand do so on a resize: they hear of one at
  // their size now, and of the real one once their layouts have settled.
  std::vector<QPointer<QWidget>> widgets{window_};
  for (QWidget* widget : window_->findChildren<QWidget*>()) widgets.emplace_back(widget);
  for (const QPointer<QWidget>& widget : widgets) {
    if (!widget) continue;
    widget->updateGeometry();
    if (widget->isVisible()) {
      QResizeEvent placed(widget->size(), widget->size());
      QCoreApplication::sendEvent(widget, &placed);
    }
    if (widget->isWindow()) widget->update();
  }
}

}  // namespace vellumo::kits
