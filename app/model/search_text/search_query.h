// SearchQuery: what the user typed, turned into the pieces the search
// statements need.
//
// The raw text is trimmed and folded (SearchText::normalize), then split on
// every run of white space, punctuation, symbols and control characters
// (Unicode classes), so
// "R&D notes+ideas" gives r, d, notes and ideas. Token lengths count code
// points. A piece made only of invisible format characters (U+200B and the
// like) is no token. A token is CJK when it holds at least one Han, Hiragana or
// Katakana character or the prolonged sound mark U+30FC.
//
//   wordTokens      the non-CJK tokens and the CJK tokens of 3+ code points
//   trigramTokens   the tokens of 3+ code points
//   shortCjkTokens  the CJK tokens of fewer than 3 code points, which no
//                   full-text table serves: they are matched as plain
//                   substrings (the index of short CJK pieces, or LIKE)
//
// Pure values; safe on any thread.
#pragma once

#include <QtCore/QString>

#include <optional>
#include <string>
#include <vector>

namespace vellumo {

class SearchQuery {
 public:
  explicit SearchQuery(const QString& raw);

  const QString& text() const { return text_; }
  const std::vector<QString>& tokens() const { return tokens_; }
  bool isEmpty() const { return tokens_.empty(); }

  std::vector<QString> wordTokens() const;
  std::vector<QString> trigramTokens() const;
  std::vector<QString> shortCjkTokens() const;

  // The FTS5 expression for search_words: every word token as a quoted
  // prefix phrase ("ann"* AND "lee"*); none without word tokens.
  std::optional<std::string> wordMatch() const;
  // The FTS5 expression for search_grams: every token quoted, joined by
  // AND; none as soon as one token is shorter than three code points (the
  // trigram table cannot answer it).
  std::optional<std::string> trigramMatch() const;

  // A token in FTS5 double quotes, its own double quotes doubled.
  static QString quote(const QString& token);
  // The LIKE argument for one token, for use with ESCAPE '\': "%" + the
  // token with \ % _ escaped + "%".
  static std::string likePattern(const QString& token);
  static bool isCjk(const QString& token);
  static int codePoints(const QString& token);

 private:
  QString text_;
  std::vector<QString> tokens_;
};

}  // namespace vellumo
