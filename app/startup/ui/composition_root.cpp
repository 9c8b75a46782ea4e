#include "startup/ui/composition_root.h"

#include "platform/service_locator.h"
#include "startup/app_composition.h"

namespace vellumo {

CompositionRoot::CompositionRoot(QGuiApplication& app, StartupSequence::Environment environment)
    : app_(app), services_(*environment.services), sequence_(std::move(environment)) {}

CompositionRoot::~CompositionRoot() {
  scope_.end();
  services_.clear();
}

void CompositionRoot::start(QMainWindow& window) { scope_.start(run(window), "prepare"); }

QCoro::Task<void> CompositionRoot::run(QMainWindow& window) {
  co_await scope_.await([&] { return sequence_.run(window); });
  composition_ = std::make_unique<AppComposition>(services_);
  composition_->listenToLifecycle(app_);
  // The database opens after the first frame is on its way, never before.
  co_await scope_.await([&] { return composition_->prepareDatabase(); });
}

}  // namespace vellumo
