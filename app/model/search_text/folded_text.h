// FoldedText: a text in search's folded form, with the way back to the
// source text it was folded from.
//
// Every offset and length counts UTF-16 code units. offsets holds, for each
// unit of `text`, the offset in the source of the character that produced
// it; it never decreases, repeats where one character folded to several
// units (ß to "ss") and jumps where characters folded to nothing (combining
// marks).
#pragma once

#include <QtCore/QString>

#include <vector>

namespace vellumo {

struct FoldedText {
  QString text;
  std::vector<int> offsets;
  int sourceLength = 0;

  // The source offset where a match starting at folded index `i` begins:
  // the i-th offset; sourceLength at or past the end; the first offset (or
  // 0) below 0.
  int sourceStart(int i) const;
  // The source end (exclusive) of a match ending at folded index `i`
  // (exclusive). A match that ends inside one character's expansion, or
  // before combining marks that folded away, ends after all of them.
  int sourceEnd(int i) const;

  friend bool operator==(const FoldedText&, const FoldedText&) = default;
};

}  // namespace vellumo
