#include "editor/ui/page_icon_painter.h"

#include <cmath>

#include "kits/fenwyk/fw_icon_picture.h"

namespace vellumo {

std::optional<QString> PageIconPainter::emojiOf(const QString& value) {
  static const QString prefix = QStringLiteral("emoji:");
  if (!value.startsWith(prefix) || value.size() == prefix.size()) return std::nullopt;
  return value.mid(prefix.size());
}

std::optional<kits::FwIcons> PageIconPainter::kitIconOf(const QString& value) {
  static const QString prefix = QStringLiteral("fw:");
  if (!value.startsWith(prefix)) return std::nullopt;
  return kits::FwIconSet::fromName(value.mid(prefix.size()));
}

void PageIconPainter::paint(QPainter& painter, const QRectF& square, const QString& value,
                            std::optional<kits::FwIcons> fallback, const QColor& iconColor) {
  const auto drawIcon = [&](kits::FwIcons icon) {
    kits::FwIconPicture picture{.icon = icon,
                                .width = square.width(),
                                .height = square.height(),
                                .color = kits::FwColor::fromArgb32(iconColor.rgba())};
    picture.paint(painter, square);
  };
  if (const auto icon = kitIconOf(value)) {
    drawIcon(*icon);
  } else if (const auto emoji = emojiOf(value)) {
    painter.save();
    QFont font = painter.font();
    font.setPixelSize(std::max(1, int(std::lround(square.height() * kEmojiShare))));
    painter.setFont(font);
    painter.setPen(iconColor);
    painter.drawText(square, Qt::AlignCenter, *emoji);
    painter.restore();
  } else if (fallback) {
    drawIcon(*fallback);
  }
}

}  // namespace vellumo
