/*
 * Maps the group rules onto Qt focus policies and an event filter. RovingStops keeps items_
 * parallel to the flags in rule_, so an index from the rule picks the widget directly. Key presses
 * and focus changes update the rule first; applyStops() then rewrites the policies so that Tab
 * reaches the current item alone.
 */
#include "kits/runtime/ui/focus_helpers.h"

#include <QtGui/QKeyEvent>

namespace vellumo::kits {

void setSkipTraversal(QWidget* widget, bool skip) {
  widget->setFocusPolicy(skip ? Qt::ClickFocus : Qt::StrongFocus);
}

bool skipsTraversal(const QWidget* widget) { return !(widget->focusPolicy() & Qt::TabFocus); }

void TraversalGroup::add(QWidget* widget) {
  // Dropping deleted members first keeps members_.back() a live widget, which setTabOrder() needs.
  std::erase_if(members_, [](const QPointer<QWidget>& p) { return p.isNull(); });
  if (!members_.empty()) QWidget::setTabOrder(members_.back(), widget);
  members_.push_back(QPointer<QWidget>(widget));
}

std::vector<QWidget*> TraversalGroup::members() const {
  std::vector<QWidget*> out;
  for (auto& m : members_)
    if (m) out.push_back(m);
  return out;
}

RovingStops::RovingStops(Qt::Orientation orientation, bool wrap, QObject* parent)
    : QObject(parent), orientation_(orientation), rule_(wrap) {}

void RovingStops::setItems(std::vector<QWidget*> items) {
  for (auto& old : items_)
    if (old) old->removeEventFilter(this);
  items_.clear();
  std::vector<bool> enabled;
  for (QWidget* w : items) {
    items_.push_back(QPointer<QWidget>(w));
    enabled.push_back(w->isEnabled());
    w->installEventFilter(this);
  }
  rule_.setItems(std::move(enabled));
  applyStops();
}

QWidget* RovingStops::currentItem() const {
  auto c = rule_.current();
  return c ? items_[*c].data() : nullptr;
}

void RovingStops::applyStops() {
  const auto current = rule_.current();
  // Without a current item every item is skipped, so the group has no Tab stop.
  for (int i = 0; i < int(items_.size()); ++i)
    if (items_[i]) setSkipTraversal(items_[i], !current || *current != i);
}

bool RovingStops::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    for (int i = 0; i < int(items_.size()); ++i)
      if (items_[i] == watched) rule_.setCurrent(i);
    // Focus gained by a click or from code moves the Tab stop too, so Tab later returns to that
    // item.
    applyStops();
    return false;
  }
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  const bool horizontal = orientation_ == Qt::Horizontal;
  std::optional<int> target;
  if (key == (horizontal ? Qt::Key_Right : Qt::Key_Down)) target = rule_.move(1);
  else if (key == (horizontal ? Qt::Key_Left : Qt::Key_Up)) target = rule_.move(-1);
  else if (key == Qt::Key_Home) target = rule_.first();
  else if (key == Qt::Key_End) target = rule_.last();
  else return false;
  applyStops();
  if (target && items_[*target]) items_[*target]->setFocus(Qt::TabFocusReason);
  // A handled key is consumed even when the index stays put, as at the end of a group that does
  // not wrap.
  return true;
}

}  // namespace vellumo::kits
