/*
 * Cuts a hint into text and chips in reading order. "Use ⋮ then Restore." with the word "Restore"
 * gives "Use ", the menu chip, " then ", the word chip and ".".
 */
#include "pages/empty_hint.h"

namespace vellumo {

std::vector<EmptyHintPiece> EmptyHint::split(const QString& hint, const QString& word) {
  std::vector<EmptyHintPiece> pieces;
  const auto text = [&pieces](const QString& part) {
    if (!part.isEmpty()) pieces.push_back({EmptyHintPart::text, part});
  };
  const qsizetype mark = hint.indexOf(kMenuMark);
  if (mark < 0) {
    text(hint);
    return pieces;
  }
  text(hint.left(mark));
  pieces.push_back({EmptyHintPart::menuChip, {}});
  const QString rest = hint.mid(mark + 1);
  // An empty word would match at position 0 and yield an empty chip, so it counts as not found.
  const qsizetype at = word.isEmpty() ? -1 : rest.indexOf(word);
  if (at < 0) {
    text(rest);
    return pieces;
  }
  text(rest.left(at));
  pieces.push_back({EmptyHintPart::wordChip, word});
  text(rest.mid(at + word.size()));
  return pieces;
}

}  // namespace vellumo
