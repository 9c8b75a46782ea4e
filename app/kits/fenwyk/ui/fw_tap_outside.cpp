/*
 * Watches presses across the whole application while armed and calls onOutside for those that
 * begin outside the region. eventFilter() identifies a press by type, time and position and
 * remembers the widget that first received it, so the copies Qt passes up to its parents are not
 * judged again.
 */
#include "kits/fenwyk/ui/fw_tap_outside.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QEventPoint>
#include <QtGui/QPointerEvent>
#include <QtWidgets/QWidget>

namespace vellumo::kits {
namespace {

bool isPress(const QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TabletPress:
    case QEvent::TouchBegin: return true;
    default: return false;
  }
}

}  // namespace

FwTapOutside::FwTapOutside(QWidget* region, std::function<bool(const QWidget*)> inside, std::function<void()> onOutside)
    : QObject(region), region_(region), inside_(std::move(inside)), onOutside_(std::move(onOutside)) {}

FwTapOutside::~FwTapOutside() { arm(false); }

void FwTapOutside::arm(bool armed) {
  if (armed == armed_ || !QCoreApplication::instance()) return;
  armed_ = armed;
  if (armed) QCoreApplication::instance()->installEventFilter(this);
  else QCoreApplication::instance()->removeEventFilter(this);
}

bool FwTapOutside::isInside(const QWidget* target) const {
  return target == region_ || region_->isAncestorOf(target) || (inside_ && inside_(target));
}

bool FwTapOutside::eventFilter(QObject* watched, QEvent* event) {
  // The windows see each press before their widgets do; the widgets decide.
  if (!armed_ || !region_ || !isPress(event) || !watched->isWidgetType()) return false;
  // The types isPress() accepts all belong to pointer events, which makes this cast valid.
  auto* pointer = static_cast<QPointerEvent*>(event);
  if (pointer->pointCount() == 0) return false;
  auto* target = static_cast<QWidget*>(watched);
  const Press press{event->type(), pointer->timestamp(), pointer->point(0).globalPosition()};
  // A press its target ignored goes on to the parents as a copy: it was
  // judged where it began.
  const bool passedOn = last_.target && target->isAncestorOf(last_.target) && press == last_.press;
  // The first target stays recorded while copies climb: a press ignored inside the region also
  // reaches the window around it, which on its own would count as outside.
  if (!passedOn) last_ = {target, press};
  if (passedOn || isInside(target) || !onOutside_) return false;
  // The copy keeps the function alive while it runs, whatever the callback does to its owner.
  auto onOutside = onOutside_;
  onOutside();
  return false;
}

}  // namespace vellumo::kits
