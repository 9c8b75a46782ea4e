/*
 * Gives a widget a delayed tooltip drawn as an overlay entry. A TyTooltip is a child of its widget
 * and filters its events: Enter starts the delay, the timer calls showTip(), and leaving,
 * pressing, typing or hiding calls hideTip(). At most one of delay_ and tip_ is set at rest, and
 * Enter does nothing while either is. The popup copies the message and shortcut when it is built,
 * so a later setMessage() shows from the next tip on.
 */
#include "kits/tessary/ui/ty_tooltip.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

#include "kits/fenwyk/fw_theme.h"
#include "kits/runtime/ui/overlay_host.h"
#include "kits/tessary/ty_platform.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_kit_time.h"
#include "kits/tessary/ui/ty_paint.h"

namespace vellumo::kits {
namespace {

constexpr double kTipPadX = 8, kPadY = 4, kOffset = 6;
constexpr const char* kTipName = "ty-tooltip";

class TipView final : public QWidget {
 public:
  TipView(QString message, QString shortcut, std::function<void()> onTap)
      : message_(std::move(message)), shortcut_(std::move(shortcut)), onTap_(std::move(onTap)) {
    setObjectName(QString::fromLatin1(kTipName));
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
  }
  QString fullText() const { return shortcut_.isEmpty() ? message_ : message_ + QStringLiteral("  ") + shortcut_; }
  QSize sizeHint() const override {
    const FwTextStyle s = TyText::caption(this);
    const double w = TyPaint::textWidth(fullText(), s) + 2 * kTipPadX;
    // Both sides round up so that a fractional size does not cut the text: a text 70.3 wide needs
    // 86.3 with its padding and gets 87.
    return QSize(int(std::ceil(w)), int(std::ceil(QFontMetricsF(s.font()).height() + 2 * kPadY)));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const FwTheme t = FwTheme::of(this);
    TyPaint::roundedFill(p, QRectF(rect()), 4, t.tooltipBackground);
    const FwColor ink = FwTheme::readableOn(t.tooltipBackground, t);
    FwTextStyle s = TyText::caption(this).withColor(ink).withEllipsis(false);
    const QRectF box = QRectF(rect()).adjusted(kTipPadX, 0, -kTipPadX, 0);
    TyPaint::text(p, box, message_, s);
    if (!shortcut_.isEmpty()) {
      // The shortcut starts after the message and the same two spaces that fullText() measures, so
      // the two pieces fill exactly the width that sizeHint() asked for.
      const double x = TyPaint::textWidth(message_ + QStringLiteral("  "), s);
      const FwColor secondary = FwColor::lerp(ink, t.tooltipBackground, 0.35);
      TyPaint::text(p, box.adjusted(x, 0, 0, 0), shortcut_, s.withColor(secondary));
    }
  }
  void mousePressEvent(QMouseEvent*) override {
    // The callback is hideTip(), which takes this view off the host, so nothing here should use
    // the view afterwards.
    if (onTap_) onTap_();
  }

 private:
  QString message_, shortcut_;
  std::function<void()> onTap_;
};

}  // namespace

TyTooltip::TyTooltip(QWidget* widget, const QString& message, std::optional<TyShortcut> shortcut, bool exclude)
    : QObject(widget), message_(message), shortcut_(shortcut) {
  // This name is the key by which of() finds the tooltip again, so the two must match.
  setObjectName(QStringLiteral("ty-tooltip-owner"));
  widget->installEventFilter(this);
  widget->setAttribute(Qt::WA_Hover);
  if (!exclude) widget->setAccessibleDescription(text());
}

TyTooltip* TyTooltip::attach(QWidget* widget, const QString& message, std::optional<TyShortcut> shortcut,
                             bool excludeFromSemantics) {
  if (auto* existing = of(widget)) {
    existing->setMessage(message, shortcut);
    return existing;
  }
  return new TyTooltip(widget, message, shortcut, excludeFromSemantics);
}

TyTooltip* TyTooltip::of(const QWidget* widget) {
  // Only direct children count; a deeper search could return the tooltip of a widget nested inside
  // this one.
  return widget->findChild<TyTooltip*>(QStringLiteral("ty-tooltip-owner"), Qt::FindDirectChildrenOnly);
}

QWidget* TyTooltip::widget() const { return static_cast<QWidget*>(parent()); }

void TyTooltip::setMessage(const QString& message, std::optional<TyShortcut> shortcut) {
  message_ = message;
  shortcut_ = shortcut;
}

QString TyTooltip::shortcutLabel() const {
  return shortcut_ ? TyShortcutLabel::format(*shortcut_, TyPlatform::of(widget())) : QString();
}

QString TyTooltip::text() const {
  const QString label = shortcutLabel();
  return label.isEmpty() ? message_ : message_ + QStringLiteral("  ") + label;
}

void TyTooltip::hideTip() {
  delay_.reset();
  if (!tip_) return;
  QWidget* tip = tip_;
  // Cleared before the removal, so a leave event raised by it finds no tip and returns early.
  tip_.clear();
  OverlayHost::of(widget())->removeOverlay(tip);
}

void TyTooltip::showTip() {
  // Lets go of the timer that has fired; if delay_ stayed set, later Enter events would start no
  // new delay.
  delay_.reset();
  QWidget* w = widget();
  if (tip_ || message_.isEmpty() || !w->isVisible()) return;
  auto* host = OverlayHost::of(w);
  auto* tip = new TipView(message_, shortcutLabel(), [this] { hideTip(); });
  tip->setParent(host);
  const QSize size = tip->sizeHint();
  const QRect anchor(w->mapTo(w->window(), QPoint(0, 0)), w->size());
  int y = anchor.bottom() + 1 + int(kOffset);
  // QRect::bottom() is the last row inside, hence the 1 added above. A widget at top 100 with
  // height 30 puts the tip at 136; if the tip is 22 high and the host 150, it would end at 158, so
  // it moves above, to 72.
  if (y + size.height() > host->height()) y = anchor.top() - int(kOffset) - size.height();
  int x = anchor.center().x() - size.width() / 2;
  // The inner max keeps the upper bound from falling below 4, which std::clamp requires; a tip
  // wider than the host then starts at 4.
  x = std::clamp(x, 4, std::max(4, host->width() - size.width() - 4));
  tip->setGeometry(QRect(QPoint(x, std::max(0, y)), size));
  // Set before the insertion, so an Enter event raised during it starts no second delay.
  tip_ = tip;
  // Showing the overlay moves the widget under the pointer for a moment;
  // the leave that causes is not the user's.
  inShow_ = true;
  host->insertOverlay(w, tip);
  inShow_ = false;
}

bool TyTooltip::eventFilter(QObject* watched, QEvent* event) {
  if (watched != parent()) return false;
  switch (event->type()) {
    case QEvent::Enter:
      if (!tip_ && !delay_) delay_ = TyKitTime::timers().start(std::chrono::milliseconds(kDelayMs), [this] { showTip(); });
      break;
    case QEvent::Leave:
      if (!inShow_) hideTip();
      break;
    case QEvent::MouseButtonPress:
    case QEvent::Hide:
    case QEvent::KeyPress:
      hideTip();
      break;
    case QEvent::ToolTip:
      return true;  // the toolkit's own tip never shows over ours
    default:
      break;
  }
  // Events other than the toolkit's tip request still reach the widget; hiding the tip is only a
  // side effect.
  return false;
}

}  // namespace vellumo::kits
