// The short CJK pieces of stored texts: every piece a short CJK query word
// can be, each once, and nothing across a separator or without CJK.
#include <gtest/gtest.h>

#include "model/query_characters.h"

namespace vellumo {
namespace {

TEST(QueryCharactersTest, ShortCjkGramsHoldEveryPieceAShortQueryWordCanBe) {
  struct Case {
    const char* name;
    std::string text;
    std::string grams;
  };
  const std::vector<Case> cases = {
      {"no CJK at all", "garden plans, Größe и проект", ""},
      {"Hangul is not CJK here", "한국어", ""},
      {"one Han character", "東", "東"},
      {"each character and each pair", "東京都", "東 東京 京 京都 都"},
      {"a repeated piece once", "東京東京", "東 東京 京 京東"},
      {"Latin and digits beside CJK pair with it", "A東1", "A東 東 東1"},
      {"separators end a word", "東、京 都!", "東 京 都"},
      {"kana and the prolonged sound mark", "カー", "カ カー ー"},
      {"a character outside the BMP is one code point", "𠀋x", "𠀋 𠀋x"},
      {"a zero-width space stays inside a word", "東\u200b", "東 東\u200b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QueryCharacters::shortCjkGrams(c.text), c.grams) << c.name;
  }
}

}  // namespace
}  // namespace vellumo
