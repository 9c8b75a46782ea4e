// SearchMatch and SearchSnippet: where a query matches a text, and the cut
// of a hit's text shown under a result.
//
// Offsets count UTF-16 code units of the source text. A range is
// (start inclusive, end exclusive).
#pragma once

#include <QtCore/QString>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vellumo {

class SearchQuery;

using MatchRange = std::pair<int, int>;

struct SearchMatch {
  // Every occurrence of every token in the folded source, left to right
  // without overlap per token, mapped back to the source, sorted and merged
  // (ranges that overlap or touch become one).
  static std::vector<MatchRange> ranges(const QString& source, const SearchQuery& query);

  // The window around a match: from 60 units before its start to 120 after
  // its end, clipped to the text and widened so that no surrogate pair is
  // cut. Returns the cut and its start offset.
  static std::pair<QString, int> window(const QString& text, int start, int end);

  // Context kept before and after a match in a snippet.
  static constexpr int kBefore = 60;
  static constexpr int kAfter = 120;
};

struct SearchSnippet {
  QString text;                         // the cut of the hit's text
  int start = 0;                        // where the cut starts in the full text
  std::vector<MatchRange> ranges;       // matches inside the cut, relative to it
  std::optional<std::string> blockUid;  // the hit's block, or a mention's linking block
  std::optional<QString> linkedTitle;   // for a mention: the title of the mentioned page

  // The window around the first match of `query` in `source` (the start of
  // the text when nothing matches), with the ranges that lie wholly inside.
  static SearchSnippet build(const QString& source, const SearchQuery& query, std::optional<std::string> blockUid);

  friend bool operator==(const SearchSnippet&, const SearchSnippet&) = default;
};

struct SearchSql {
  // n question marks joined by ", " (for an IN list).
  static std::string placeholders(std::size_t n);
};

}  // namespace vellumo
