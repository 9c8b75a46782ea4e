/*
 * Lays out and paints a button whose label is a child text block, while the fill, icon and focus
 * ring are painted here. look() derives colours and padding from the current theme at each call,
 * and restyle hands the label its style, as the block draws itself. heightForWidth, sizeHint and
 * place use the same insets and must change together, or the label gets a different width from the
 * one it was measured for.
 */
#include "kits/fenwyk/ui/fw_button.h"

#include <QtGui/QPainter>

#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_icon_picture.h"
#include "kits/fenwyk/fw_text.h"
#include "kits/fenwyk/ui/fw_paint.h"
#include "kits/fenwyk/ui/fw_text_block.h"
#include "kits/runtime/ui/kit_accessible.h"

namespace vellumo::kits {
namespace {
constexpr double kIcon = 20;
constexpr double kIconGap = 8;
constexpr double kDisabledOpacity = 0.4;
}  // namespace

FwButtonLook FwButtonLook::of(const FwTheme& theme, bool primary, bool hasIcon) {
  return {primary ? theme.accent : theme.buttonBackground, primary ? theme.onAccent : theme.text, primary ? 600 : 400,
          hasIcon ? 16.0 : 16.5};
}

FwButton::FwButton(const QString& label, std::optional<FwIcons> icon, std::function<void()> onPressed, bool primary,
                   QWidget* parent)
    : FwPressable(parent), icon_(icon), primary_(primary), label_(new FwTextBlock(label, std::nullopt, this)) {
  // Presses on the text must reach the button, not stop at the label.
  label_->setAttribute(Qt::WA_TransparentForMouseEvents);
  setAccessibleRole(this, QAccessible::Button);
  setAccessibleLabel(this, label);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setOnPressed(std::move(onPressed));
  FwText::follow(this, this, [this] { restyle(); });
  FwConfig::watch(this, this, [this](const FwConfig&) { restyle(); });
}

void FwButton::onPressedChanged() {
  setEnabled(isActive());
  restyle();
}

FwButtonLook FwButton::look() const { return FwButtonLook::of(FwTheme::of(this), primary_, icon_.has_value()); }

void FwButton::restyle() {
  const FwButtonLook l = look();
  FwTextStyle style = primary_ ? FwText::title(this).withWeight(600) : FwText::title(this);
  // The label is a separate widget, out of reach of the painter's opacity in paintEvent, so the
  // fade goes into its alpha: 1.0 becomes 0.4.
  label_->setStyle(style.withColor(isActive() ? l.label : l.label.withAlpha(l.label.a * kDisabledOpacity)));
  updateGeometry();
  update();
}

int FwButton::heightForWidth(int width) const {
  const double pad = look().padding;
  const double labelWidth = width - 2 * pad - (icon_ ? kIcon + kIconGap : 0);
  const int textHeight = label_->heightForWidth(std::max(1, int(labelWidth)));
  return int(std::ceil(std::max<double>(textHeight, icon_ ? kIcon : 0) + 2 * pad));
}

QSize FwButton::sizeHint() const {
  const double pad = look().padding;
  const QSize text = label_->sizeHint();
  const int w = int(std::ceil(text.width() + 2 * pad + (icon_ ? kIcon + kIconGap : 0)));
  return {w, heightForWidth(w)};
}

void FwButton::place() {
  const double pad = look().padding;
  const double left = pad + (icon_ ? kIcon + kIconGap : 0);
  const int width = std::max(1, int(this->width() - left - pad));
  // Measured at the real width, so a wrapped label is centred as a block.
  const int h = label_->heightForWidth(width);
  label_->setGeometry(int(left), int((height() - h) / 2.0), width, h);
}

void FwButton::resizeEvent(QResizeEvent*) { place(); }

void FwButton::paintEvent(QPaintEvent*) {
  const FwButtonLook l = look();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Without a callback the button fades the way disabled widgets do (the
  // label fades through its colour).
  if (!isActive()) p.setOpacity(kDisabledOpacity);
  fwFillRounded(p, rect(), 10, l.fill);
  if (isPressed()) fwFillRounded(p, rect(), 10, l.label.withAlpha(0.1));
  if (icon_) {
    const FwIconPicture pic = FwIconPicture::recolor(l.label, FwIconPicture::picture(this, *icon_),
                                                     FwConfig::of(this).adaptiveIcons, FwConfig::of(this).iconRendering);
    // Starts at the padding of 16, so with 20 for the icon and 8 for the gap the label begins at
    // 44.
    pic.paint(p, QRectF(l.padding, (height() - kIcon) / 2, kIcon, kIcon), kIcon);
  }
  if (fwShowsFocusRing(this)) fwStrokeRounded(p, rect(), 10, 2, FwTheme::of(this).accent.withAlpha(0.5));
}

}  // namespace vellumo::kits
