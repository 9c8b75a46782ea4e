/*
 * Counts linking pages through a set, so backlinks from pages A, A and B give 2.
 */
#include "shell/inspector/inspector_state.h"

#include <set>
#include <string>

namespace vellumo {

std::int64_t InspectorState::mentioningPages() const {
  std::set<std::string> sources;
  for (const Backlink& link : backlinks) sources.insert(link.sourcePageUid);
  return static_cast<std::int64_t>(sources.size());
}

}  // namespace vellumo
