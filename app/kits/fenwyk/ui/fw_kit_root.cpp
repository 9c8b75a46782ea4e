#include "kits/fenwyk/ui/fw_kit_root.h"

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
  FwMediaInfo::provide(window_, {motion_.animationsDisabled()});
}

}  // namespace vellumo::kits
