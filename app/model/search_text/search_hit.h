// SearchHit: one matching index row, as the search queries answer it.
// Compared by value over all four fields.
#pragma once

#include <string>

namespace vellumo {

struct SearchHit {
  std::string ref;   // "t:" / "b:" / "p:" reference of the row
  std::string kind;  // "t", "b" or "p"
  std::string pageUid;
  // The bm25 value of a word hit; |bm25| + 1000 for a trigram hit, so that
  // trigram hits rank after word hits; 0 for a short CJK hit.
  double rank = 0;

  bool isTitle() const;
  friend bool operator==(const SearchHit&, const SearchHit&) = default;
};

}  // namespace vellumo
