// EmptyHint: how the trash's and the archive's empty hint is drawn. The
// hint is cut at the menu mark "⋮", which is drawn as a chip with the
// vertical-ellipsis icon; after it, the first occurrence of the action's
// word is drawn as a chip with the action's icon. A hint without the mark,
// or a rest without the word, stays plain text.
#pragma once

#include <QString>

#include <vector>

namespace vellumo {

enum class EmptyHintPart { text, menuChip, wordChip };

struct EmptyHintPiece {
  EmptyHintPart part = EmptyHintPart::text;
  QString text;  // empty for the menu chip
  friend bool operator==(const EmptyHintPiece&, const EmptyHintPiece&) = default;
};

struct EmptyHint {
  static constexpr QChar kMenuMark = QChar(0x22EE);

  // The pieces in order; empty texts are left out.
  static std::vector<EmptyHintPiece> split(const QString& hint, const QString& word);
};

}  // namespace vellumo
