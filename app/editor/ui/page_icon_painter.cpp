#include "editor/ui/page_icon_painter.h"

#include <cmath>

#include <QPixmap>
#include <QPixmapCache>

#include "kits/fenwyk/fw_icon_picture.h"

namespace vellumo {
namespace {

// Where on a whole pixel an emoji drawn at `at` begins, in eighths.
QPoint eighthsOf(const QPointF& at) {
  return {int(std::lround((at.x() - std::floor(at.x())) * 8)), int(std::lround((at.y() - std::floor(at.y())) * 8))};
}

// An emoji's text costs a search through the fallback fonts each time it is
// drawn (tens of millions of instructions): it is drawn once into a picture
// per look and place within a pixel, and the picture is drawn after that.
// Scaled or turned painters, and screens of more than one pixel per point,
// draw the text itself.
void paintEmoji(QPainter& painter, const QRectF& square, const QString& emoji, const QColor& color) {
  QFont font = painter.font();
  font.setPixelSize(std::max(1, int(std::lround(square.height() * PageIconPainter::kEmojiShare))));
  const QTransform world = painter.worldTransform();
  const bool plain = world.type() <= QTransform::TxTranslate && painter.device() != nullptr &&
                     painter.device()->devicePixelRatioF() == 1.0;
  if (!plain) {
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(square, Qt::AlignCenter, emoji);
    painter.restore();
    return;
  }
  const QPointF at = world.map(square.topLeft());
  const QPoint eighths = eighthsOf(at);
  const QPointF within(eighths.x() / 8.0, eighths.y() / 8.0);
  const QPoint whole(int(std::floor(at.x())), int(std::floor(at.y())));
  const QSize size(int(std::ceil(within.x() + square.width())), int(std::ceil(within.y() + square.height())));
  if (size.isEmpty()) return;
  const QString key = QStringLiteral("vellumo-emoji:%1:%2:%3:%4x%5:%6,%7")
                          .arg(emoji, font.key())
                          .arg(color.rgba())
                          .arg(size.width())
                          .arg(size.height())
                          .arg(eighths.x())
                          .arg(eighths.y());
  QPixmap picture;
  if (!QPixmapCache::find(key, &picture)) {
    picture = QPixmap(size);
    picture.fill(Qt::transparent);
    QPainter own(&picture);
    own.setRenderHints(painter.renderHints());
    own.setFont(font);
    own.setPen(color);
    own.drawText(QRectF(within, square.size()), Qt::AlignCenter, emoji);
    own.end();
    QPixmapCache::insert(key, picture);
  }
  painter.save();
  painter.setWorldTransform(QTransform());
  painter.drawPixmap(whole, picture);
  painter.restore();
}

}  // namespace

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
    paintEmoji(painter, square, *emoji, iconColor);
  } else if (fallback) {
    drawIcon(*fallback);
  }
}

}  // namespace vellumo
