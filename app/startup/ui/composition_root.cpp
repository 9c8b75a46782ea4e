#include "startup/ui/composition_root.h"
#include "platform/subscription_owner.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QMainWindow>
#include <QVBoxLayout>

#include "diagnostics/telemetry.h"
#include "platform/service_locator.h"
#include "colors/color_settings.h"
#include "settings/app_settings_model.h"
#include "settings/lock/app_lock_activity.h"
#include "settings/lock/app_lock_idle_timer.h"
#include "settings/ui/lock/app_lock_gate.h"
#include "settings/ui/lock/app_activity_watcher.h"
#include "startup/ui/logo_glyph.h"
#include "settings/lock/app_lock_controller.h"
#include "settings/settings_store.h"
#include "startup/ui/app_root_appearance.h"
#include "platform/external_links.h"
#include "startup/ui/app_root_view.h"
#include "ui_services/notice.h"
#include "startup/account_registration.h"
#include "startup/app_composition.h"
#include "startup/workspace_swap.h"
#include "startup/workspace_swap_runner.h"
#include "startup/ui/data_tools_registration.h"
#include "startup/ui/restore_composition.h"
#include "startup/ui/screen_services.h"
#include "startup/ui/root_text_theme.h"
#include "startup/ui/root_window_services.h"
#include "startup/ui/start_phase_screens.h"
#include "kits/fenwyk/ui/fw_kit_root.h"
#include "shell/desktop_layout_controller.h"
#include "shell/window_close_guard.h"
#include "shell/window_prefs_store.h"

namespace vellumo {
namespace {

// Tells once anything of one screen has been painted: the screen itself may
// be covered by opaque children and get no paint event of its own.
class ScreenFrameWatch final : public QObject {
 public:
  static void install(QWidget& screen, std::function<void()> drawn) {
    QCoreApplication::instance()->installEventFilter(new ScreenFrameWatch(screen, std::move(drawn)));
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint || !drawn_ || !screen_) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || (widget != screen_ && !screen_->isAncestorOf(widget))) return false;
    QTimer::singleShot(0, this, [this, drawn = std::exchange(drawn_, nullptr)] {
      drawn();
      deleteLater();
    });
    return false;
  }

 private:
  ScreenFrameWatch(QWidget& screen, std::function<void()> drawn)
      : QObject(&screen), screen_(&screen), drawn_(std::move(drawn)) {}
  QPointer<QWidget> screen_;
  std::function<void()> drawn_;
};

// Qt draws at the display's own scale already, and the desktops here tell
// widgets of no text scale of their own.
constexpr double kPlatformTextScale = 1.0;

}  // namespace

CompositionRoot::CompositionRoot(QGuiApplication& app, StartupSequence::Environment environment)
    : app_(app),
      services_(*environment.services),
      clock_(environment.clock),
      timers_(environment.timers),
      workspaceFrame_(environment.workspaceFrame),
      sequence_(std::move(environment)) {}

CompositionRoot::~CompositionRoot() {
  scope_.end();
  swapFollower_.reset();
  screens_.reset();
  windowServices_.reset();
  fontWatch_.reset();
  telemetryWatch_.reset();
  appearance_.reset();
  // The account's background work ends while the database is still open.
  AccountRegistration::close(services_);
  pieces_ = {};
  services_.clear();
}

void CompositionRoot::start(QMainWindow& window) { scope_.start(run(window), "prepare"); }

void CompositionRoot::showAppRoot(QMainWindow& window) {
  // The host's root view holds the app root, which fills it.
  QWidget* host = window.centralWidget();
  if (!host) {
    host = new QWidget;
    window.setCentralWidget(host);
  }
  auto* layout = host->layout() ? host->layout() : new QVBoxLayout(host);
  layout->setContentsMargins(0, 0, 0, 0);
  AppRootView::Services rootServices{services_.get<NoticeSink>(), services_.get<ExternalLinks>()};
  // No swap has run before the restore's pieces are there.
  rootServices.takeSwapOutcome = [this]() -> std::optional<SwapOutcome> {
    if (!pieces_.restore.swapRunner) return std::nullopt;
    return pieces_.restore.swapRunner()->takeOutcome();
  };
  auto* root = new AppRootView(std::move(rootServices), host);
  root_ = root;
  layout->addWidget(root);
}

// The settings state starts once the window is dressed from the app seeds;
// from then on each loaded state restyles it.
void CompositionRoot::followSettings(QMainWindow& window) {
  auto model = services_.get<WindowSettingsState>()->model;
  appearance_ = std::make_unique<AppRootAppearance>(
      AppRootAppearance::Parts{model, services_.get<SettingsStore>(), clock_, timers_}, *sequence_.kitRoot(), window);
  appearance_->start(sequence_.seeds());
}

// The application's standard controls take body medium of the text theme
// in the chosen family at the text scale, set again only when that font
// changes (a new application font restyles every widget).
void CompositionRoot::followTextTheme(QMainWindow& window) {
  auto* app = qobject_cast<QApplication*>(&app_);
  if (!app) return;
  RootToolkitStyle::install(*app);
  applyTextTheme_ = [this, app, context = &window] {
    const QFont font = RootTextTheme::style(RootTextRole::bodyMedium, context).font();
    if (appFont_ && *appFont_ == font) return;
    appFont_ = font;
    RootTextTheme::applyDefaultFont(*app, context);
  };
  applyTextTheme_();
  fontWatch_ = appearance_->model().subscribe([this](const AppSettingsState&) { applyTextTheme_(); });
}

// All text below the root is scaled by the platform's text scale times the
// layout's text zoom, again at once whenever the zoom changes.
void CompositionRoot::followTextZoom() {
  DesktopLayoutController& layout = windowServices_->layout();
  const auto apply = [this, &layout] {
    sequence_.kitRoot()->setTextScale(kPlatformTextScale * layout.layout().textZoom);
    if (applyTextTheme_) applyTextTheme_();
  };
  keepUntilDestroyed(*root_, layout.subscribe([apply](const DesktopLayout&) { apply(); }));
  apply();
}

// Every settings state sets the crash reports' context afresh (a failure is
// handled and logged inside).
void CompositionRoot::followTelemetryContext() {
  std::weak_ptr<Telemetry> telemetry = services_.get<Telemetry>();
  telemetryWatch_ = appearance_->model().subscribe([this, telemetry](const AppSettingsState&) {
    if (auto alive = telemetry.lock()) scope_.start(alive->refreshContext(), "telemetry");
  });
}

void CompositionRoot::startWindowServices(QMainWindow& window) {
  pieces_.closeGuard = windowCloseGuardOver(window);
  windowServices_ = std::make_unique<RootWindowServices>(
      RootWindowServices::Parts{services_.get<WindowPrefsStore>(), pieces_.closeGuard, timers_,
                                sequence_.desktopLayout()},
      window, root_.data());
}

// A restore or an erase-all shows its screen while it runs; a new database
// brings the splash back, runs the preparation again and builds every screen
// below the root anew.
void CompositionRoot::followWorkspaceSwap() {
  swap_ = services_.get<WorkspaceSwap>();
  QPointer<AppRootView> root = appRoot();
  swapFollower_ = std::make_unique<WorkspaceSwapFollower>(
      *swap_, WorkspaceSwapFollower::Actions{
                  .showSwap =
                      [root](WorkspaceSwapKind kind) {
                        if (root) {
                          root->showSwap(kind == WorkspaceSwapKind::restore ? SwapScreen::Kind::restore
                                                                            : SwapScreen::Kind::erase);
                        }
                      },
                  .prepareAgain =
                      [this, root] {
                        if (!root) return;
                        root->setPhase(DesktopAppStatus::preparing);
                        root->showPhaseAgain();
                        scope_.start(prepare(), "prepare");
                      },
                  .showStatus =
                      [root] {
                        if (root) root->showPhaseAgain();
                      },
              });
}

DesktopLayoutController* CompositionRoot::desktopLayout() const {
  return windowServices_ ? &windowServices_->layout() : nullptr;
}

AppRootView* CompositionRoot::appRoot() const { return static_cast<AppRootView*>(root_.data()); }

QCoro::Task<void> CompositionRoot::run(QMainWindow& window) {
  co_await scope_.await([&] { return sequence_.run(window); });
  showAppRoot(window);
  startWindowServices(window);
  followSettings(window);
  followTextZoom();
  followTextTheme(window);
  followTelemetryContext();
  scope_.start(startLock(window), "lock");
  composition_ = std::make_unique<AppComposition>(services_);
  pieces_.restore = RestoreComposition::install(services_, window, *composition_);
  DataToolsRegistration::install(services_, pieces_.restore);
  QPointer<AppRootView> root = appRoot();
  screens_ = std::make_shared<StartPhaseScreens>(
      ScreenServices::startPhase(services_),
      StartPhaseScreens::Hooks{[this] { scope_.start(prepare(), "prepare"); },
                               [this] { return composition_->gateState().failure; },
                               // One layout for the life of the root: every workspace
                               // built below it, also after a swap, shows and changes it.
                               [this] { return desktopLayout(); }},
      pieces_);
  std::weak_ptr<StartPhaseScreens> screens = screens_;
  root->setFailureScreen([screens](QWidget* parent) -> QWidget* {
    auto made = screens.lock();
    return made ? made->failureScreen(parent) : nullptr;
  });
  root->setWorkspaceScreen([screens](QWidget* parent) -> QWidget* {
    auto made = screens.lock();
    return made ? made->workspaceScreen(parent) : nullptr;
  });
  composition_->setPhaseListener([this, root](DesktopAppStatus phase) {
    if (!root) return;
    root->setPhase(phase);
    QWidget* screen = root->currentScreen();
    if (phase == DesktopAppStatus::ready && workspaceFrame_ && screen) {
      ScreenFrameWatch::install(*screen, std::exchange(workspaceFrame_, nullptr));
    }
  });
  composition_->listenToLifecycle(app_);
  followWorkspaceSwap();
  co_await scope_.await([&] { return prepare(); });
}

// The lock's settings are read once; from then on the lock follows the
// program's trips to the background and its idle time.
QCoro::Task<void> CompositionRoot::startLock(QMainWindow& window) {
  std::shared_ptr<AppLockController> lock = services_.get<AppLockController>();
  std::shared_ptr<AppLockActivity> activity = services_.get<AppLockActivity>();
  co_await scope_.await([&] { return lock->loadAtStart(); });
  AppLockGate::install(&window, lock, {[](QWidget* parent) -> QWidget* { return new LogoGlyph(parent); }, {}});
  AppActivityWatcher::install(&window, services_.get<AppLockIdleTimer>());
  activity->start();
}

// The database opens after the first frame is on its way, never before; the
// failure screen's retry runs the gate again from its first stage.
QCoro::Task<void> CompositionRoot::prepare() {
  co_await scope_.await([&] { return composition_->prepareDatabase(); });
}

}  // namespace vellumo
