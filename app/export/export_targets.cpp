#include "export/export_targets.h"

#include <algorithm>

namespace vellumo {

ExportTargets::Entry& ExportTargets::add() {
  if (size_ == entries_.size()) entries_.emplace_back();
  return entries_[size_++];
}

void ExportTargets::sort() {
  order_.resize(size_);
  for (std::size_t i = 0; i < size_; ++i) order_[i] = static_cast<std::uint32_t>(i);
  // The pages come in runs already in uid order (those a cache kept, then
  // those read): their places are sorted, not the pages with their texts.
  const auto byUid = [this](std::uint32_t a, std::uint32_t b) { return entries_[a].uid < entries_[b].uid; };
  if (!std::is_sorted(order_.begin(), order_.end(), byUid)) std::sort(order_.begin(), order_.end(), byUid);
}

const ExportTargets::Entry* ExportTargets::find(std::string_view uid) const {
  const auto found = std::lower_bound(order_.begin(), order_.end(), uid, [this](std::uint32_t at, std::string_view key) {
    return entries_[at].uid < key;
  });
  return found != order_.end() && entries_[*found].uid == uid ? &entries_[*found] : nullptr;
}

}  // namespace vellumo
