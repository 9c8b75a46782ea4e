// QueryCharacters: which characters separate the words of a search query
// and which make a word CJK, shared by the query (which splits what the
// user typed) and the store (which indexes the short CJK pieces of stored
// texts that full-text matching cannot serve).
//
// A query word is a run of characters that are not white space,
// punctuation, symbols or control characters (Unicode classes); it is CJK
// when it holds a Han, Hiragana or Katakana character or the prolonged
// sound mark U+30FC. Pure functions; safe on any thread.
#pragma once

#include <QtCore/QRegularExpression>

#include <string>

namespace vellumo::QueryCharacters {

// One or more separating characters.
const QRegularExpression& separators();
// One CJK character.
const QRegularExpression& cjkCharacter();

// Every piece of one or two code points of `text` (UTF-8) that a short CJK
// query word can be: a CJK character alone, or two neighbouring code
// points inside one word of which at least one is CJK. Each piece once,
// in the order first met, joined by single spaces; the empty text when
// `text` has no CJK character.
std::string shortCjkGrams(const std::string& text);

}  // namespace vellumo::QueryCharacters
