#include "startup/ui/migration_failure_screen.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "log/diagnostic_log.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/runtime/kit_scope.h"
#include "kits/fenwyk/app_theme.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_empty_state.h"
#include "l10n/app_localizations.h"

namespace vellumo {
namespace {

struct FailureTexts {
  QString title, message;
};

FailureTexts textsFor(DatabaseOpenFailure failure, const AppLocalizations& t) {
  switch (failure) {
    case DatabaseOpenFailure::none:
    case DatabaseOpenFailure::migration: return {t.dataUpdateFailedTitle(), t.dataUpdateFailedBody()};
    case DatabaseOpenFailure::newerVersion: return {t.dataOpenFailedTitle(), t.dataNewerVersionBody()};
    case DatabaseOpenFailure::damaged: return {t.dataOpenFailedTitle(), t.dataDamagedBody()};
    case DatabaseOpenFailure::cannotOpen: return {t.dataOpenFailedTitle(), t.dataCannotOpenBody()};
    case DatabaseOpenFailure::noSpace: return {t.dataOpenFailedTitle(), t.dataNoSpaceBody()};
    case DatabaseOpenFailure::readOnly: return {t.dataOpenFailedTitle(), t.dataReadOnlyBody()};
  }
  return {t.dataUpdateFailedTitle(), t.dataUpdateFailedBody()};
}

}  // namespace

MigrationFailureScreen::MigrationFailureScreen(DatabaseOpenFailure failure, Actions actions, QWidget* parent)
    : QWidget(parent), failure_(failure), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("migration-failure"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  panel_ = new kits::TyEmptyState(QString(), this);
  panel_->setIcon(kits::FwIcons::warning);
  retry_ = new kits::TyButton(QString(), kits::TyButtonKind::primary);
  retry_->setObjectName(QStringLiteral("migration-retry"));
  export_ = new kits::TyButton(QString(), kits::TyButtonKind::secondary);
  export_->setObjectName(QStringLiteral("migration-export"));
  panel_->setActions({retry_, export_});
  layout->addWidget(panel_);
  setBusy(false);
  retranslate();
  kits::KitScope<kits::AppTheme>::watch(this, this, [this](const kits::AppTheme&) { update(); });
}

MigrationFailureScreen::~MigrationFailureScreen() = default;

void MigrationFailureScreen::retry() {
  if (busy_) return;
  scope_.start(runRetry(), "migration");
}

void MigrationFailureScreen::exportCopy() {
  if (busy_) return;
  scope_.start(runExport(), "safety_copy");
}

QCoro::Task<void> MigrationFailureScreen::runRetry() {
  setBusy(true);
  if (actions_.reopenServices) {
    try {
      co_await scope_.await([&] { return actions_.reopenServices(); });
    } catch (const ScopeEnded&) {
      throw;
    } catch (...) {
      DiagnosticLog::record("migration", std::current_exception());
    }
  }
  // Reached only while the screen is still shown.
  setBusy(false);
  if (actions_.onRetry) actions_.onRetry();
}

QCoro::Task<void> MigrationFailureScreen::runExport() {
  if (actions_.exportCopy) {
    co_await scope_.await([&] { return actions_.exportCopy(this); });
    co_return;
  }
  DiagnosticLog::warn("safety_copy", "export-unavailable");
  if (actions_.notify) actions_.notify(AppLocalizations::of(this).safetyCopyFailed(), kits::TyToastKind::error);
}

void MigrationFailureScreen::setBusy(bool busy) {
  busy_ = busy;
  // A region without a callback is disabled.
  retry_->setOnPressed(busy ? std::function<void()>() : [this] { retry(); });
  export_->setOnPressed(busy ? std::function<void()>() : [this] { exportCopy(); });
}

void MigrationFailureScreen::retranslate() {
  const auto texts = AppLocalizations::maybeOf(this);
  if (!texts) return;
  const FailureTexts shown = textsFor(failure_, *texts);
  panel_->setTitle(shown.title);
  panel_->setMessage(shown.message);
  retry_->setLabel(texts->dataUpdateRetry());
  export_->setLabel(texts->exportSafetyCopy());
}

void MigrationFailureScreen::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange) retranslate();
}

void MigrationFailureScreen::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kits::FwTheme::of(this).background.toQColor());
}

}  // namespace vellumo
