// Small painting helpers shared by the desktop controls: text in a kit
// style, icons, rounded fills, and the colour fill that eases between
// states.
#pragma once
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtGui/QFontMetricsF>
#include <QtWidgets/QWidget>
#include <chrono>
#include <memory>
#include <optional>

#include "kits/fenwyk/fw_color.h"
#include "kits/fenwyk/fw_icon_picture.h"
#include "kits/fenwyk/fw_icons.h"
#include "kits/fenwyk/fw_text_style.h"
#include "kits/runtime/kit_animation.h"

class QPainter;

namespace vellumo::kits {

struct TyPaint {
  // One line, elided at the end when the style says so.
  static void text(QPainter& p, const QRectF& box, const QString& text, const FwTextStyle& style,
                   Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
  // Up to `maxLines` wrapped lines, the last one elided. Returns the height used.
  static double wrapped(QPainter& p, const QRectF& box, const QString& text, const FwTextStyle& style, int maxLines);
  static double wrappedHeight(const QString& text, const FwTextStyle& style, double width, int maxLines);
  static double textWidth(const QString& text, const FwTextStyle& style);
  // The height of one line of text in `style`.
  static double lineHeight(const FwTextStyle& style);
  static void icon(QPainter& p, const QObject* context, FwIcons icon, const QRectF& box, const FwColor& color);
  // The same, through `memo`: rendered again only when it changed.
  static void icon(QPainter& p, const QObject* context, FwIcons icon, const QRectF& box, const FwColor& color,
                   FwIconMemo& memo);
  static void roundedFill(QPainter& p, const QRectF& box, double radius, const FwColor& color);
  static void roundedStroke(QPainter& p, const QRectF& box, double radius, const FwColor& color, double width);
};

// A fill colour that moves to each new target over a duration (0 under
// reduced motion, decided by the caller), repainting `widget` per frame.
class TyColorTween {
 public:
  explicit TyColorTween(QWidget* widget);
  // Starts moving from the colour shown now when `target` differs.
  void setTarget(const FwColor& target, std::chrono::milliseconds duration);
  FwColor value() const;

 private:
  QPointer<QWidget> widget_;
  std::unique_ptr<KitAnimation> animation_;
  FwColor from_, to_;
  bool started_ = false;
};

}  // namespace vellumo::kits
