/*
 * Holds the toasts oldest first, and their running timers in a map under the same ids. A toast
 * leaves by eviction in show(), by its timer or by dismiss(), and its timer entry goes with it.
 */
#include "kits/tessary/ty_toast_list.h"

#include <algorithm>

namespace vellumo::kits {

QString textForm(TyToastKind kind) {
  switch (kind) {
    case TyToastKind::info: return QStringLiteral("TyToastKind.info");
    case TyToastKind::success: return QStringLiteral("TyToastKind.success");
    case TyToastKind::error: return QStringLiteral("TyToastKind.error");
  }
  return {};
}

int TyToastList::show(const QString& text, TyToastKind kind, std::function<void()> action) {
  // Ids are not reused, so a late call for a toast that has gone cannot hit a newer one.
  const int id = nextId_++;
  toasts_.push_back({id, text, std::move(action), kind});
  while (int(toasts_.size()) > kMaxVisible) {
    timers_by_id_.erase(toasts_.front().id);
    toasts_.erase(toasts_.begin());
  }
  startTimer(id);
  publish();
  return id;
}

void TyToastList::dismiss(int id) {
  std::erase_if(toasts_, [&](const TyToast& t) { return t.id == id; });
  timers_by_id_.erase(id);
  publish();
}

void TyToastList::undo(int id) {
  const auto it = std::find_if(toasts_.begin(), toasts_.end(), [&](const TyToast& t) { return t.id == id; });
  if (it == toasts_.end()) return;
  // Copied out because dismiss() destroys the toast. The action runs after the list is published
  // without it, and a second undo of the same id finds nothing.
  const auto action = it->action;
  dismiss(id);
  if (action) action();
}

void TyToastList::setHovered(int id, bool hovered) {
  if (std::none_of(toasts_.begin(), toasts_.end(), [&](const TyToast& t) { return t.id == id; })) return;
  if (hovered) timers_by_id_.erase(id);
  else startTimer(id);
}

void TyToastList::startTimer(int id) {
  // Storing under the same id replaces the handle of an earlier timer.
  timers_by_id_[id] = timers_.start(kLifetime, [this, id] { dismiss(id); });
}

void TyToastList::publish() {
  if (onChanged_) onChanged_(toasts_);
}

}  // namespace vellumo::kits
