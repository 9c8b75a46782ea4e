#include "export/export_targets.h"

#include <algorithm>

namespace vellumo {

ExportTargets::Entry& ExportTargets::add() {
  if (size_ == entries_.size()) entries_.emplace_back();
  return entries_[size_++];
}

void ExportTargets::sort() {
  std::sort(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(size_),
            [](const Entry& a, const Entry& b) { return a.uid < b.uid; });
}

const ExportTargets::Entry* ExportTargets::find(std::string_view uid) const {
  const Entry* found =
      std::lower_bound(begin(), end(), uid, [](const Entry& entry, std::string_view key) { return entry.uid < key; });
  return found != end() && found->uid == uid ? found : nullptr;
}

}  // namespace vellumo
