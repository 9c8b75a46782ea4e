/*
 * Shows one screen at a time in a stacked layout, building each anew and discarding the one
 * before. A phase is recorded first and shown only when no swap screen covers the window;
 * showPhaseAgain() lifts that cover and shows the latest phase. The first showing of ready also
 * makes the root's state, which later workspaces reuse. A screen factory has to be set before its
 * phase is shown, or a plain SwapScreen stands in.
 */
#include "startup/ui/app_root_view.h"

#include <QtCore/QTimer>
#include <QtWidgets/QStackedLayout>

#include "startup/ui/app_root_dialogs.h"
#include "ui_services/action_host.h"
#include "ui_services/ui/swap_screen.h"

namespace vellumo {

AppRootView::AppRootView(Services services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), host_(std::make_unique<ActionHost>(*services_.notices)) {
  setObjectName(QStringLiteral("app-root"));
  // The getter answers null once the view is gone, where a captured this would dangle.
  QPointer<AppRootView> self = this;
  host_->setLiveContextGetter([self]() -> QObject* { return self.data(); });
  stack_ = new QStackedLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);
  auto* splash = new SwapScreen(std::nullopt, this);
  splash->setObjectName(QStringLiteral("startup-splash"));
  showScreen(splash);
}

AppRootView::~AppRootView() {
  // The state lets go of the editor slot before the views it calls go.
  state_.reset();
}

QWidget* AppRootView::currentScreen() const { return stack_->currentWidget(); }

void AppRootView::showScreen(QWidget* screen) {
  QWidget* previous = stack_->currentWidget();
  stack_->addWidget(screen);
  stack_->setCurrentWidget(screen);
  // Deletion waits for the event loop, so a screen can bring about its own replacement from one of
  // its handlers and still return into a live object.
  if (previous && previous != screen) previous->deleteLater();
}

void AppRootView::setPhase(DesktopAppStatus phase) {
  // A repeated failure passes: the failure screen is built again and can show a different reason.
  // A repeated preparing or ready would only discard a screen that already fits.
  if (phase == phase_ && phase != DesktopAppStatus::migrationFailed) return;
  phase_ = phase;
  if (!swapShown_) showPhase();
}

void AppRootView::showSwap(SwapScreen::Kind kind) {
  swapShown_ = true;
  auto* swap = new SwapScreen(kind, this);
  swap->setObjectName(QStringLiteral("workspace-swap"));
  showScreen(swap);
}

void AppRootView::showPhaseAgain() {
  swapShown_ = false;
  showPhase();
}

void AppRootView::showPhase() {
  const DesktopAppStatus phase = phase_;
  switch (phase) {
    case DesktopAppStatus::preparing: {
      auto* splash = new SwapScreen(std::nullopt, this);
      splash->setObjectName(QStringLiteral("startup-splash"));
      showScreen(splash);
      return;
    }
    case DesktopAppStatus::migrationFailed: {
      QWidget* failure = makeFailure_ ? makeFailure_(this) : nullptr;
      if (!failure) {
        failure = new SwapScreen(std::nullopt, this);
        failure->setObjectName(QStringLiteral("migration-failure"));
      }
      showScreen(failure);
      return;
    }
    case DesktopAppStatus::ready: break;
  }
  if (!state_) {
    AppRootState::Deps deps;
    // The state gets bare pointers here; services_ and host_ own the objects, so both must outlast
    // state_.
    deps.urls = services_.urls.get();
    deps.notices = host_.get();
    deps.links = services_.links;
    deps.takeSwapOutcome = services_.takeSwapOutcome;
    state_ = std::make_unique<AppRootState>(std::move(deps), *this, this);
  }
  // The checks run once each workspace's first frame is on its way: the
  // first one, and every one built anew after a swap.
  QTimer::singleShot(0, this, [this] {
    if (state_) state_->runFirstFrameChecks();
  });
  // The state exists by now, so the factory may already call state() or stateAbove() on its
  // parent.
  QWidget* workspace = makeWorkspace_ ? makeWorkspace_(this) : nullptr;
  if (!workspace) {
    workspace = new SwapScreen(std::nullopt, this);
    workspace->setObjectName(QStringLiteral("workspace-placeholder"));
  }
  showScreen(workspace);
}

AppRootState* AppRootView::stateAbove(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    // The nearest root ends the search, even when its state is still null.
    if (const auto* root = dynamic_cast<const AppRootView*>(w)) return root->state();
  }
  return nullptr;
}

void AppRootView::showAbout() { AppRootDialogs::about(this); }

void AppRootView::showReleaseNotes() { AppRootDialogs::releaseNotes(this); }

void AppRootView::showCredits() { AppRootDialogs::credits(this, *services_.urls); }

void AppRootView::focusPane(const std::string&) {
  // The workspace's panes arrive with the workspace screen.
}

}  // namespace vellumo
