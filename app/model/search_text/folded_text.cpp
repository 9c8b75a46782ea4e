/*
 * Maps positions in a folded text back to its source, clamping indexes that lie outside it.
 */
#include "model/search_text/folded_text.h"

namespace vellumo {

int FoldedText::sourceStart(int i) const {
  const auto count = static_cast<int>(offsets.size());
  if (i < 0) return offsets.empty() ? 0 : offsets.front();
  if (i >= count) return sourceLength;
  return offsets[static_cast<std::size_t>(i)];
}

int FoldedText::sourceEnd(int i) const {
  const auto count = static_cast<int>(offsets.size());
  if (i < 1) return sourceStart(0);
  if (i >= count) return sourceLength;
  const int last = offsets[static_cast<std::size_t>(i - 1)];
  // Units from one character share an offset, so look for the next different one: with offsets 0,
  // 1, 1, 2 and i = 2 the end is 2.
  for (auto j = static_cast<std::size_t>(i); j < offsets.size(); ++j) {
    if (offsets[j] != last) return offsets[j];
  }
  return sourceLength;
}

}  // namespace vellumo
