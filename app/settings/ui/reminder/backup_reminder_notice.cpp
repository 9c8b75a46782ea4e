#include "settings/ui/reminder/backup_reminder_notice.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

#include "kits/fenwyk/fw_text.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/fenwyk/ui/fw_icon.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_button.h"
#include "l10n/app_localizations.h"
#include "settings/reminder/backup_reminder_store.h"
#include "ui_services/ui/styled_label.h"

namespace vellumo {
namespace {

constexpr int kRadius = 8;
// The space above the box is the notice's own: hidden, it leaves none.
constexpr int kSpaceAbove = 16;

}  // namespace

BackupReminderNotice::BackupReminderNotice(BackupReminderNoticeDeps deps, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)) {
  setObjectName(QStringLiteral("backup-reminder-notice"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, kSpaceAbove + 8, 12, 8);
  row->setSpacing(8);
  auto* icon = new kits::FwIcon(kits::FwIcons::archive, 16, this);
  row->addWidget(icon);
  message_ = new StyledLabel(QString(), [](const QObject* c) { return kits::TyText::body(c); }, this);
  message_->setObjectName(QStringLiteral("backup-reminder-message"));
  message_->setWordWrap(true);
  message_->setTextFormat(Qt::PlainText);
  row->addWidget(message_, 1);
  snooze_ = new kits::TyButton(QString(), kits::TyButtonKind::text, this);
  snooze_->setObjectName(QStringLiteral("backup-reminder-snooze"));
  snooze_->setOnPressed([this] {
    scope_.start([](BackupReminderNotice* self, std::shared_ptr<BackupReminderStore> store) -> QCoro::Task<void> {
      // The notice may go while the snooze is written: only the scope's
      // await says whether it is still there to ask again.
      co_await self->scope_.await([&] { return store->snooze(); });
      co_await self->compute();
    }(this, deps_.store), "backup");
  });
  row->addWidget(snooze_);
  backup_ = new kits::TyButton(QString(), kits::TyButtonKind::secondary, this);
  backup_->setObjectName(QStringLiteral("backup-reminder-backup"));
  if (deps_.backup) backup_->setOnPressed([this] { deps_.backup(this); });
  row->addWidget(backup_);
  kits::FwText::follow(this, this, [this] {
    message_->restyle();
    update();
  });
  backups_ = deps_.store->subscribe([this](int) { recompute(); });
  retranslate();
  // No room until a reminder is due; hidden, it asks at once instead of
  // when shown.
  setVisible(false);
  recompute();
}

BackupReminderNotice::~BackupReminderNotice() {
  backups_ = Subscription();
  scope_.end();
}

void BackupReminderNotice::recompute() { scope_.start(compute(), "backup"); }

QCoro::Task<void> BackupReminderNotice::compute() {
  // The scope ends with the notice: a late answer never reaches it.
  std::optional<ReminderDue> due = co_await scope_.await([&] { return deps_.reminder->due(); });
  due_ = due;
  retranslate();
  setVisible(due_.has_value());
}

void BackupReminderNotice::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  retranslate();
}

void BackupReminderNotice::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Made before it joins the tab: the texts come with the parent.
  if (event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange) retranslate();
  if (event->type() == QEvent::ParentChange) message_->restyle();
}

void BackupReminderNotice::retranslate() {
  const auto texts = AppLocalizations::maybeOf(this);
  if (!texts) return;
  if (due_) message_->setText(due_->neverBackedUp ? texts->backupReminderNever() : texts->backupReminderDays(due_->days));
  snooze_->setLabel(texts->backupReminderNotNow());
  backup_->setLabel(texts->backUpAction());
}

void BackupReminderNotice::paintEvent(QPaintEvent*) {
  const kits::FwTheme theme = kits::FwTheme::of(this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(theme.cardBorder.toQColor(), 1));
  painter.setBrush(theme.cardBackground.toQColor());
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, kSpaceAbove + 0.5, -0.5, -0.5), kRadius, kRadius);
}

}  // namespace vellumo
