#include "kits/tessary/ui/ty_paint.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextLayout>

#include <unordered_map>

#include "kits/fenwyk/fw_icon_picture.h"
#include "kits/tessary/ui/ty_kit_time.h"

namespace vellumo::kits {

void TyPaint::text(QPainter& p, const QRectF& box, const QString& text, const FwTextStyle& style, Qt::Alignment align) {
  const QFont font = style.font();
  p.setFont(font);
  p.setPen(style.color.toQColor());
  // Eliding shapes the text again; a text that fits, as most do, is shown whole.
  const bool fits = !style.ellipsis || textWidth(text, style) <= box.width();
  const QString shown = fits ? text : QFontMetricsF(font).elidedText(text, Qt::ElideRight, box.width());
  p.drawText(box, int(align) | Qt::TextSingleLine, shown);
}

namespace {

// Lays `text` out in lines of `width`; the last allowed line is elided.
QStringList wrapLines(const QString& text, const QFont& font, double width, int maxLines) {
  QStringList lines;
  QTextLayout layout(text, font);
  layout.beginLayout();
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    if (int(lines.size()) == maxLines - 1) {
      const QString rest = text.mid(line.textStart());
      lines << QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
      break;
    }
    lines << text.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return lines;
}

// Measuring a text shapes it, which costs far more than looking the answer
// up; screens ask for the same texts in the same styles again and again
// (each row of a list, each opening of a dialog). Answers are kept per
// text, font and width, on the UI thread, up to a bound.
class Measures {
 public:
  template <typename Measure>
  double get(const QString& text, const FwTextStyle& style, double width, int maxLines, Measure measure) {
    QString key;
    key.reserve(text.size() + style.family.size() + 40);
    key += style.family;
    key += QLatin1Char('\x1f');
    key += QString::number(style.size) + QLatin1Char('/') + QString::number(style.weight) +
           (style.italic ? QLatin1Char('i') : QLatin1Char('n'));
    key += QLatin1Char('\x1f');
    key += QString::number(width) + QLatin1Char('/') + QString::number(maxLines);
    key += QLatin1Char('\x1f');
    key += text;
    if (const auto found = kept_.find(key); found != kept_.end()) return found->second;
    const double value = measure();
    if (kept_.size() >= kBound) kept_.clear();
    kept_.emplace(std::move(key), value);
    return value;
  }
  static Measures& shared() {
    static Measures measures;
    return measures;
  }

 private:
  static constexpr std::size_t kBound = 2048;
  std::unordered_map<QString, double> kept_;
};

// The width asked of a single line.
constexpr double kOneLine = -1;

}  // namespace

double TyPaint::wrapped(QPainter& p, const QRectF& box, const QString& text, const FwTextStyle& style, int maxLines) {
  const QFont font = style.font();
  const QFontMetricsF fm(font);
  p.setFont(font);
  p.setPen(style.color.toQColor());
  double y = box.top();
  for (const QString& line : wrapLines(text, font, box.width(), maxLines)) {
    p.drawText(QRectF(box.left(), y, box.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
    y += fm.height();
  }
  return y - box.top();
}

double TyPaint::wrappedHeight(const QString& text, const FwTextStyle& style, double width, int maxLines) {
  return Measures::shared().get(text, style, width, maxLines, [&] {
    const QFont font = style.font();
    return QFontMetricsF(font).height() * double(std::max<qsizetype>(1, wrapLines(text, font, width, maxLines).size()));
  });
}

double TyPaint::lineHeight(const FwTextStyle& style) { return QFontMetricsF(style.font()).height(); }

double TyPaint::textWidth(const QString& text, const FwTextStyle& style) {
  return Measures::shared().get(text, style, kOneLine, 1,
                                [&] { return QFontMetricsF(style.font()).horizontalAdvance(text); });
}

namespace {

FwIconPicture coloured(const QObject* context, FwIcons icon, const FwColor& color) {
  FwIconPicture picture = FwIconPicture::picture(context, icon);
  picture.color = color;
  return picture;
}

}  // namespace

void TyPaint::icon(QPainter& p, const QObject* context, FwIcons icon, const QRectF& box, const FwColor& color) {
  coloured(context, icon, color).paint(p, box, box.width());
}

void TyPaint::icon(QPainter& p, const QObject* context, FwIcons icon, const QRectF& box, const FwColor& color,
                   FwIconMemo& memo) {
  memo.paint(p, coloured(context, icon, color), box, box.width());
}

void TyPaint::roundedFill(QPainter& p, const QRectF& box, double radius, const FwColor& color) {
  if (color.a <= 0) return;
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(color.toQColor());
  p.drawRoundedRect(box, radius, radius);
}

void TyPaint::roundedStroke(QPainter& p, const QRectF& box, double radius, const FwColor& color, double width) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(color.toQColor(), width));
  p.setBrush(Qt::NoBrush);
  const double h = width / 2;
  p.drawRoundedRect(box.adjusted(h, h, -h, -h), std::max(0.0, radius - h), std::max(0.0, radius - h));
}

TyColorTween::TyColorTween(QWidget* widget) : widget_(widget) {}

void TyColorTween::setTarget(const FwColor& target, std::chrono::milliseconds duration) {
  if (started_ && target == to_) return;
  from_ = started_ ? value() : target;
  to_ = target;
  started_ = true;
  // Nothing to move (the first colour, or the one shown already): no
  // frames, each of which would repaint the whole widget.
  if (duration.count() <= 0 || from_ == to_) {
    animation_.reset();
    return;
  }
  if (!animation_) {
    animation_ = std::make_unique<KitAnimation>(TyKitTime::clock(), TyKitTime::timers());
    animation_->setOnTick([w = widget_](double) {
      if (w) w->update();
    });
  }
  animation_->start(duration, CubicBezier::linear());
}

FwColor TyColorTween::value() const {
  if (!animation_ || !animation_->isRunning()) return to_;
  return FwColor::lerp(from_, to_, animation_->value());
}

}  // namespace vellumo::kits
