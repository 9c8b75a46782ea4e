// SearchText: the folded form in which search stores and compares text.
//
// Folding lower-cases a text, drops the combining diacritical marks
// (U+0300 to U+036F) and replaces the accented Latin letters of a fixed
// table by their base letters (ß by "ss", æ by "ae", œ by "oe"). It works
// character by character with no Unicode normalisation, keeps white space
// and never fails. Every indexed title, block text and value and every
// query is folded the same way, so the two always agree.
//
// Safe to call from any thread: the table is built once, and each thread
// keeps its own cache of folded characters (at most 4096 entries).
#pragma once

#include <QtCore/QString>

#include <string>
#include <string_view>

#include "model/search_text/folded_text.h"

namespace vellumo {

class SearchText {
 public:
  // The folded text with the source offset of each folded unit.
  static FoldedText fold(const QString& text);
  // The folded text alone. It does not trim; callers that want trimmed text
  // trim before folding.
  static QString normalize(const QString& text);
  // The same for UTF-8 texts, as the store holds them.
  static std::string normalize(std::string_view utf8);
  // Folds a short text (fold calls it with one character at a time).
  static QString foldChars(const QString& text);

  // The most characters one thread's cache holds; characters met after it
  // is full are folded each time.
  static constexpr std::size_t kCacheLimit = 4096;
};

}  // namespace vellumo
