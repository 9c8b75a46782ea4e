#include "startup/ui/composition_root.h"

#include "platform/service_locator.h"
#include "startup/app_composition.h"
#include "startup/ui/start_phase_view.h"

#include <QMainWindow>

namespace vellumo {

CompositionRoot::CompositionRoot(QGuiApplication& app, StartupSequence::Environment environment)
    : app_(app), services_(*environment.services), timers_(environment.timers), sequence_(std::move(environment)) {}

CompositionRoot::~CompositionRoot() {
  scope_.end();
  phaseView_.reset();
  services_.clear();
}

void CompositionRoot::start(QMainWindow& window) { scope_.start(run(window), "prepare"); }

QCoro::Task<void> CompositionRoot::run(QMainWindow& window) {
  co_await scope_.await([&] { return sequence_.run(window); });
  composition_ = std::make_unique<AppComposition>(services_);
  composition_->listenToLifecycle(app_);
  // The database opens after the first frame is on its way, never before;
  // the window's root then shows the phase the gate reached.
  phaseView_ = std::make_unique<StartPhaseView>(
      *window.centralWidget(), services_, *timers_,
      StartPhaseView::Hooks{[this] { return composition_->prepareDatabase(); },
                            [this]() -> const StartupGateState& { return composition_->gateState(); }});
  co_await scope_.await([&] { return phaseView_->run(); });
}

}  // namespace vellumo
