/*
 * Draws the crash report banner and keeps it in step with its model. geometryFor works out the
 * place of each part and the height for a width; the size hints and arrange share it, so the
 * height asked for and the places given agree. The buttons never hide the banner themselves: they
 * call the model's dismiss, and the subscription's refresh sets the visibility from the model.
 * Texts and looks come from the widget's surroundings, so they are read again on show and on a
 * change of parent, and each reading ends in arrange.
 */
#include "diagnostics/ui/telemetry_notice.h"

#include <algorithm>

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>

#include "diagnostics/telemetry_notice_model.h"
#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_text.h"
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
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  icon_ = new kits::FwIcon(kits::FwIcons::info, 16, this);
  text_ = new QLabel(this);
  text_->setWordWrap(true);
  // Plain text keeps QLabel from guessing: a translation that looks like markup is shown as
  // written.
  text_->setTextFormat(Qt::PlainText);
  buttons_ = new kits::TyFlowRow(kSpacing, QMargins(), this);
  settings_ = new kits::TyButton(QString(), kits::TyButtonKind::text);
  settings_->setObjectName(QStringLiteral("telemetry-notice-settings"));
  settings_->setOnPressed([this] {
    model_.dismiss();
    // The callback may be empty; the button then only dismisses.
    if (openPrivacySettings_) openPrivacySettings_();
  });
  ok_ = new kits::TyButton(QString(), kits::TyButtonKind::secondary);
  ok_->setObjectName(QStringLiteral("telemetry-notice-ok"));
  ok_->setOnPressed([this] { model_.dismiss(); });
  buttons_->add(settings_);
  buttons_->add(ok_);
  // Both calls end in arrange, which measures the icon, the text and the button row, so they come
  // after these are made.
  restyle();
  retranslate();
  // Subscribed before the check starts, so that a state the check brings reaches refresh; the
  // direct refresh below takes up the state the model has already.
  modelWatch_ = model_.subscribe([this](const TelemetryNoticeState&) { refresh(); });
  kits::FwText::follow(this, this, [this] { restyle(); });
  refresh();
  scope_.start(model_.ensureChecked(), "telemetry");
}

TelemetryNotice::~TelemetryNotice() = default;

void TelemetryNotice::refresh() { setVisible(model_.visible()); }

// Sizes only, nothing is moved, so heightForWidth can ask about any width. With an icon 16 wide
// the text starts at 12 + 16 + 8 = 36; at width 600 with buttons 200 wide it gets 600 - 36 - 8 -
// 200 - 12 = 344.
TelemetryNotice::Geometry TelemetryNotice::geometryFor(int width) const {
  Geometry g;
  g.oneRow = width >= kOneRowWidth;
  const QSize iconSize = icon_->sizeHint();
  const int textX = kPadding + iconSize.width() + kSpacing;
  const QSize buttons = buttons_->sizeHint();
  if (g.oneRow) {
    const int textWidth = std::max(1, width - textX - kSpacing - buttons.width() - kPadding);
    const int textHeight = text_->heightForWidth(textWidth);
    // The tallest part sets the row and the others are centred in it: text 40, buttons 32 and icon
    // 16 high give a row of 40, the buttons at 12 + 4 = 16, the icon at 12 + 12 = 24 and a height
    // of 64.
    const int rowHeight = std::max({textHeight, buttons.height(), iconSize.height()});
    g.text = QRect(textX, kPadding + (rowHeight - textHeight) / 2, textWidth, textHeight);
    g.icon = QRect(QPoint(kPadding, kPadding + (rowHeight - iconSize.height()) / 2), iconSize);
    g.buttons = QRect(width - kPadding - buttons.width(), kPadding + (rowHeight - buttons.height()) / 2,
                      buttons.width(), buttons.height());
    g.height = 2 * kPadding + rowHeight;
  } else {
    const int textWidth = std::max(1, width - textX - kPadding);
    const int textHeight = text_->heightForWidth(textWidth);
    g.text = QRect(textX, kPadding, textWidth, textHeight);
    g.icon = QRect(QPoint(kPadding, kPadding), iconSize);
    const int inner = std::max(1, width - 2 * kPadding);
    // Text 60 high puts the buttons at 12 + 60 + 8 = 80; if they need 32, the banner is 80 + 32 +
    // 12 = 124 high.
    const int top = kPadding + std::max(textHeight, iconSize.height()) + kSpacing;
    g.buttons = QRect(kPadding, top, inner, buttons_->heightForWidth(inner));
    g.height = top + g.buttons.height() + kPadding;
  }
  return g;
}

int TelemetryNotice::heightForWidth(int width) const { return geometryFor(width).height; }

// The height for the width the banner has now, so that layouts which do
// not ask heightForWidth still give it room for its lines.
QSize TelemetryNotice::sizeHint() const {
  return {kOneRowWidth, heightForWidth(width() > 0 ? width() : kOneRowWidth)};
}

// Width 0 lets a layout squeeze the banner below the one-row width; the height stays what the
// current width needs.
QSize TelemetryNotice::minimumSizeHint() const { return {0, sizeHint().height()}; }

void TelemetryNotice::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrange();
}

void TelemetryNotice::arrange() {
  const Geometry g = geometryFor(width());
  oneRow_ = g.oneRow;
  // The hints depend on the width, so the parent must hear of a new height. Telling it only on a
  // change ends the round of resize, arrange and layout once the height settles.
  if (g.height != hintedHeight_) {
    hintedHeight_ = g.height;
    updateGeometry();
  }
  icon_->setGeometry(g.icon);
  text_->setGeometry(g.text);
  buttons_->setGeometry(g.buttons);
}

void TelemetryNotice::restyle() {
  const kits::FwTheme theme = kits::FwTheme::of(this);
  const auto style = kits::TyText::body(this);
  text_->setFont(style.font());
  QPalette palette = text_->palette();
  palette.setColor(QPalette::WindowText, style.color.toQColor());
  text_->setPalette(palette);
  icon_->setColor(theme.accent);
  // A new font can change the text's height, so the layout is told and the parts are placed again;
  // update repaints the card in the theme's colours.
  updateGeometry();
  arrange();
  update();
}

// Texts and looks are read again when shown: the view may have been made
// before its ancestors joined the window.
void TelemetryNotice::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  retranslate();
  restyle();
}

void TelemetryNotice::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange) retranslate();
  if (event->type() == QEvent::ParentChange) restyle();
}

void TelemetryNotice::retranslate() {
  const auto texts = AppLocalizations::maybeOf(this);
  const auto kit = TessaryLocalizations::maybeOf(this);
  // Without both sets of texts nothing is changed; showEvent tries again.
  if (!texts || !kit) return;
  setAccessibleName(texts->crashNoticeTitle());
  text_->setText(texts->crashNoticeBody());
  settings_->setLabel(texts->crashNoticePrivacySettings());
  ok_->setLabel(kit->ok());
  updateGeometry();
  arrange();
}

void TelemetryNotice::paintEvent(QPaintEvent*) {
  const kits::FwTheme theme = kits::FwTheme::of(this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(theme.cardBorder.toQColor(), 1));
  painter.setBrush(theme.cardBackground.toQColor());
  // A pen 1 wide is centred on its path, so the half-pixel inset keeps the border inside the
  // widget: at width 600 it runs from 0.5 to 599.5.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

}  // namespace vellumo
