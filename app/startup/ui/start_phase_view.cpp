/*
 * Turns the state of a start-up gate run into the one widget under the window's root. run() awaits
 * the gate and passes its state to show(), which picks a failure screen, the workspace area or
 * nothing, and replace() swaps that in as `current_`. The failure screen's retry leads back into
 * run(), so the same path serves the first start and later attempts.
 */
#include "startup/ui/start_phase_view.h"

#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include "diagnostics/telemetry_notice_model.h"
#include "diagnostics/ui/telemetry_notice.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/ui/ty_toaster.h"
#include "platform/service_locator.h"
#include "startup/database_bound_services.h"
#include "store/ui/migration_failure_screen.h"

namespace vellumo {
namespace {

// The workspace area until the workspace screens exist: the kit's background
// with the notice banner at the top.
class WorkspaceArea final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), kits::FwTheme::of(this).background.toQColor());
  }
};

}  // namespace

StartPhaseView::StartPhaseView(QWidget& root, ServiceLocator& services, TimerSource& timers, Hooks hooks)
    : root_(root), services_(services), hooks_(std::move(hooks)), toaster_(std::make_unique<kits::TyToaster>(timers)) {
  // replace() adds views through the root's layout, so one must exist before the first phase is
  // shown; a layout the root already has is kept.
  if (!root_.layout()) {
    auto* layout = new QVBoxLayout(&root_);
    layout->setContentsMargins(0, 0, 0, 0);
  }
}

StartPhaseView::~StartPhaseView() { scope_.end(); }

QCoro::Task<void> StartPhaseView::run() {
  co_await scope_.await([&] { return hooks_.prepare(); });
  show(hooks_.state());
}

void StartPhaseView::show(const StartupGateState& state) {
  switch (state.phase) {
    case StartPhase::preparing: replace(nullptr); break;
    case StartPhase::migrationFailed: showFailure(state.failure); break;
    case StartPhase::ready: showWorkspace(); break;
  }
}

void StartPhaseView::showFailure(DatabaseOpenFailure failure) {
  MigrationFailureScreen::Actions actions;
  actions.onRetry = [this] { retry(); };
  // This captures the locator and not the view. `bound` stays in the coroutine's frame, so the
  // services are held until the reopening has finished.
  actions.reopenServices = [&services = services_]() -> QCoro::Task<void> {
    auto bound = services.get<DatabaseBoundServices>();
    auto reopening = bound->reinitialise(DatabaseBoundServices::Reason::migrationRetry);
    co_await std::move(reopening);
  };
  actions.notify = [this](const QString& text, kits::TyToastKind kind) { toaster_->show(current_, text, kind); };
  replace(new MigrationFailureScreen(failure, std::move(actions)));
}

void StartPhaseView::showWorkspace() {
  auto* area = new WorkspaceArea;
  area->setObjectName(QStringLiteral("workspace-placeholder"));
  auto* column = new QVBoxLayout(area);
  column->setContentsMargins(16, 16, 16, 16);
  auto model = services_.get<TelemetryNoticeModel>();
  // The settings dialog comes with the workspace; until then the privacy
  // button only dismisses.
  column->addWidget(new TelemetryNotice(*model, {}, area));
  column->addStretch(1);
  replace(area);
}

void StartPhaseView::replace(QWidget* view) {
  // A retry arrives from a callback of the failure screen that is being replaced. Deleting it at
  // once would destroy it inside its own call, so deletion waits for the event loop.
  if (current_) current_->deleteLater();
  current_ = view;
  if (view) root_.layout()->addWidget(view);
}

void StartPhaseView::retry() {
  // The gate runs from its first stage again, with the start-up view shown.
  replace(nullptr);
  scope_.start(run(), "prepare");
}

}  // namespace vellumo
