/*
 * Builds a notice row from a wrapping label and an optional button, and paints the rounded
 * background and the icon itself. The layout merely leaves room for the icon, so the margins in
 * the constructor and the square in paintEvent have to change together.
 */
#include "pages/ui/page_banner_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "kits/fenwyk/fw_icon_picture.h"
#include "kits/fenwyk/fw_text.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/ui/ty_button.h"

namespace vellumo {

PageBannerView::PageBannerView(const QString& key, kits::FwIcons icon, const QString& text, const QString& actionKey,
                               const QString& actionText, std::function<void()> action, QWidget* parent)
    : QWidget(parent), icon_(icon) {
  setObjectName(key);
  setAccessibleName(text);
  auto* row = new QHBoxLayout(this);
  // The left margin spans the painted icon and its gap: 12 + 16 + 8 puts the text 36 px from the
  // edge.
  row->setContentsMargins(kInsetX + kIconSize + kGap, kInsetY, kInsetX, kInsetY);
  row->setSpacing(kGap);
  auto* label = new QLabel(text, this);
  label->setWordWrap(true);
  const kits::FwTextStyle style = kits::FwText::body(this);
  label->setFont(style.font());
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, style.color.toQColor());
  label->setPalette(palette);
  row->addWidget(label, 1);
  // With an empty actionKey, actionText and action are ignored.
  if (!actionKey.isEmpty()) {
    auto* button = new kits::TyButton(actionText, kits::TyButtonKind::secondary, this);
    button->setObjectName(actionKey);
    button->setOnPressed(std::move(action));
    row->addWidget(button, 0, Qt::AlignVCenter);
  }
}

void PageBannerView::paintEvent(QPaintEvent*) {
  const kits::FwTheme theme = kits::FwTheme::of(this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath box;
  box.addRoundedRect(QRectF(rect()), kRadius, kRadius);
  painter.fillPath(box, theme.fieldFill.toQColor());
  // Centred on the current height, which grows as the text wraps: in a row 40 px high the icon
  // starts at y = 12, in one of 60 px at y = 22.
  const QRectF square(kInsetX, (height() - kIconSize) / 2.0, kIconSize, kIconSize);
  kits::FwIconPicture{.icon = icon_, .width = double(kIconSize), .height = double(kIconSize), .color = theme.icon}
      .paint(painter, square);
}

}  // namespace vellumo
