// PageIconPainter: draws a page or callout icon value in a square.
//
// "fw:" + the exact name of a kit icon draws that icon; "emoji:" + text
// draws the text at 0.85 of the size, centred, not scaled with the text
// size; anything else draws the fallback icon, or nothing without one.
#pragma once

#include <optional>

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QString>

#include "kits/fenwyk/fw_icons.h"

namespace vellumo {

struct PageIconPainter {
  static constexpr double kEmojiShare = 0.85;

  static void paint(QPainter& painter, const QRectF& square, const QString& value,
                    std::optional<kits::FwIcons> fallback, const QColor& iconColor);
  static std::optional<QString> emojiOf(const QString& value);
  static std::optional<kits::FwIcons> kitIconOf(const QString& value);
};

}  // namespace vellumo
