#include "diagnostics/ui/telemetry_notice.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>

#include "diagnostics/telemetry_notice_model.h"
#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/fenwyk/ui/fw_icon.h"
#include "kits/runtime/kit_scope.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_flow_row.h"
#include "l10n/app_localizations.h"
#include "l10n/tessary_localizations.h"

namespace vellumo {
namespace {

constexpr int kPadding = 12, kSpacing = 8, kRadius = 8;

}  // namespace

TelemetryNotice::TelemetryNotice(TelemetryNoticeModel& model, std::function<void()> openPrivacySettings,
                                 QWidget* parent)
    : QWidget(parent), model_(model), openPrivacySettings_(std::move(openPrivacySettings)) {
  setObjectName(QStringLiteral("telemetry-notice"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  grid_ = new QGridLayout(this);
  grid_->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  grid_->setHorizontalSpacing(kSpacing);
  grid_->setVerticalSpacing(kSpacing);
  icon_ = new kits::FwIcon(kits::FwIcons::info, 16, this);
  text_ = new QLabel(this);
  text_->setWordWrap(true);
  text_->setTextFormat(Qt::PlainText);
  buttons_ = new kits::TyFlowRow(kSpacing, QMargins(), this);
  settings_ = new kits::TyButton(QString(), kits::TyButtonKind::text);
  settings_->setObjectName(QStringLiteral("telemetry-notice-settings"));
  settings_->setOnPressed([this] {
    model_.dismiss();
    if (openPrivacySettings_) openPrivacySettings_();
  });
  ok_ = new kits::TyButton(QString(), kits::TyButtonKind::secondary);
  ok_->setObjectName(QStringLiteral("telemetry-notice-ok"));
  ok_->setOnPressed([this] { model_.dismiss(); });
  buttons_->add(settings_);
  buttons_->add(ok_);
  arrange(true);
  restyle();
  retranslate();
  connect(&model_, &TelemetryNoticeModel::changed, this, [this] { refresh(); });
  kits::KitScope<kits::AppTheme>::watch(this, this, [this](const kits::AppTheme&) { restyle(); });
  refresh();
  scope_.start(model_.ensureChecked(), "telemetry");
}

TelemetryNotice::~TelemetryNotice() = default;

void TelemetryNotice::refresh() { setVisible(model_.visible()); }

void TelemetryNotice::arrange(bool oneRow) {
  oneRow_ = oneRow;
  grid_->removeWidget(icon_);
  grid_->removeWidget(text_);
  grid_->removeWidget(buttons_);
  grid_->addWidget(icon_, 0, 0, Qt::AlignTop);
  grid_->addWidget(text_, 0, 1);
  if (oneRow) {
    grid_->addWidget(buttons_, 0, 2, Qt::AlignVCenter);
  } else {
    grid_->addWidget(buttons_, 1, 0, 1, 2);
  }
  grid_->setColumnStretch(1, 1);
  grid_->setColumnStretch(2, 0);
}

int TelemetryNotice::heightForWidth(int width) const {
  const bool oneRow = width >= kOneRowWidth;
  const int inner = width - 2 * kPadding;
  const int textWidth = inner - icon_->sizeHint().width() - kSpacing -
                        (oneRow ? buttons_->sizeHint().width() + kSpacing : 0);
  const int textHeight = text_->heightForWidth(std::max(1, textWidth));
  if (oneRow) return 2 * kPadding + std::max(textHeight, buttons_->sizeHint().height());
  return 2 * kPadding + textHeight + kSpacing + buttons_->heightForWidth(inner);
}

void TelemetryNotice::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool oneRow = event->size().width() >= kOneRowWidth;
  if (oneRow != oneRow_) {
    arrange(oneRow);
    updateGeometry();
  }
}

void TelemetryNotice::restyle() {
  const kits::FwTheme theme = kits::FwTheme::of(this);
  const auto style = kits::TyText::body(this);
  text_->setFont(style.font());
  QPalette palette = text_->palette();
  palette.setColor(QPalette::WindowText, style.color.toQColor());
  text_->setPalette(palette);
  icon_->setColor(theme.accent);
  update();
}

void TelemetryNotice::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange) retranslate();
  if (event->type() == QEvent::ParentChange) restyle();
}

void TelemetryNotice::retranslate() {
  const auto texts = AppLocalizations::maybeOf(this);
  const auto kit = TessaryLocalizations::maybeOf(this);
  if (!texts || !kit) return;
  setAccessibleName(texts->crashNoticeTitle());
  text_->setText(texts->crashNoticeBody());
  settings_->setLabel(texts->crashNoticePrivacySettings());
  ok_->setLabel(kit->ok());
}

void TelemetryNotice::paintEvent(QPaintEvent*) {
  const kits::FwTheme theme = kits::FwTheme::of(this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(theme.cardBorder.toQColor(), 1));
  painter.setBrush(theme.cardBackground.toQColor());
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

}  // namespace vellumo
