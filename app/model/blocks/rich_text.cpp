/*
 * Collects the page uids that a text's mention runs name.
 */
#include "model/blocks/rich_text.h"

#include <algorithm>

namespace vellumo {

std::vector<std::string> RichText::pageLinkTargets(const BlockText& text) {
  std::vector<std::string> targets;
  for (const auto& run : text.runs()) {
    const auto* mention = std::get_if<MentionRun>(&run);
    // Searching the result itself drops repeats while keeping the order of first appearance.
    if (mention && std::find(targets.begin(), targets.end(), mention->pageUid) == targets.end()) {
      targets.push_back(mention->pageUid);
    }
  }
  return targets;
}

}  // namespace vellumo
