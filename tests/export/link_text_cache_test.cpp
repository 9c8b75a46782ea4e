// The cache of link texts that a workspace export keeps by page uid.
#include <gtest/gtest.h>

#include <string>

#include "export/link_text_cache.h"

namespace vellumo {
namespace {

std::string textOf(int i) { return "[[Page " + std::to_string(i) + "|" + std::string(static_cast<std::size_t>(i % 40), '*') + "]]"; }

TEST(LinkTextCacheTest, FindsEveryTextKeptThroughItsGrowthAndNothingElse) {
  LinkTextCache cache;
  EXPECT_FALSE(cache.find("page-1"));
  // Far more than the first table holds, so that it grows several times
  // and the buffer moves under the texts given earlier.
  constexpr int kCount = 5000;
  for (int i = 0; i < kCount; ++i) {
    const std::string key = "page-" + std::to_string(i);
    ASSERT_FALSE(cache.find(key)) << key;
    EXPECT_EQ(cache.add(key, textOf(i)), textOf(i));
  }
  EXPECT_EQ(cache.size(), static_cast<std::size_t>(kCount));
  for (int i = 0; i < kCount; ++i) {
    const auto found = cache.find("page-" + std::to_string(i));
    ASSERT_TRUE(found) << i;
    EXPECT_EQ(*found, textOf(i));
  }
  // Keys that share a start or differ in case only are other keys.
  EXPECT_FALSE(cache.find("page-"));
  EXPECT_FALSE(cache.find("page-50000"));
  EXPECT_FALSE(cache.find("PAGE-1"));
  EXPECT_FALSE(cache.find(""));
}

TEST(LinkTextCacheTest, KeepsEmptyKeysAndTextsAndForgetsAllOnClear) {
  LinkTextCache cache;
  EXPECT_EQ(cache.add("", "empty key"), "empty key");
  EXPECT_EQ(cache.add("no text", ""), "");
  EXPECT_EQ(cache.find(""), std::optional<std::string_view>("empty key"));
  EXPECT_EQ(cache.find("no text"), std::optional<std::string_view>(""));
  cache.clear();
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_FALSE(cache.find(""));
  EXPECT_FALSE(cache.find("no text"));
  EXPECT_EQ(cache.add("no text", "again"), "again");
  EXPECT_EQ(cache.find("no text"), std::optional<std::string_view>("again"));
}

}  // namespace
}  // namespace vellumo
