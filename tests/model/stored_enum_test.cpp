/*
 * Checks a table that gives each enumerator a name in code and a stored text, which may differ.
 * The reading and round-trip tests share kShades, whose order is also asserted at compile time.
 * The last test builds tables that break that order.
 */
#include "model/stored_enum.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace vellumo {
namespace {

enum class Shade { light, mid, dark, none };

constexpr StoredEnum<Shade, 4> kShades{{{
    {Shade::light, "light"},
    {Shade::mid, "mid", "middle"},
    {Shade::dark, "dark"},
    {Shade::none, "none", ""},
}}};
static_assert(kShades.inOrder());

TEST(StoredEnumTest, ReadsOnlyTheExactStoredText) {
  const struct {
    std::optional<std::string_view> text;
    std::optional<Shade> read;
  } cases[] = {
      {"light", Shade::light},
      {"middle", Shade::mid},  // the stored text, not the name in code
      {"mid", std::nullopt},
      {"Dark", std::nullopt},  // case-sensitive
      {"dark ", std::nullopt},
      {"", std::nullopt},  // the empty stored text of a never-stored value
      {std::nullopt, std::nullopt},
      {"none", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kShades.fromStored(c.text), c.read) << (c.text ? std::string(*c.text) : "(none)");
  }
}

TEST(StoredEnumTest, GivesEachValuesNameAndStoredTextAndRoundTrips) {
  EXPECT_EQ(kShades.name(Shade::mid), "mid");
  EXPECT_EQ(kShades.stored(Shade::mid), "middle");
  EXPECT_EQ(kShades.stored(Shade::none), "");
  // Shade::none is left out because its stored text is empty, and an empty text reads back as no
  // value.
  for (Shade shade : {Shade::light, Shade::mid, Shade::dark}) {
    EXPECT_EQ(kShades.fromStored(kShades.stored(shade)), shade);
  }
}

TEST(StoredEnumTest, ATableOutOfEnumerationOrderIsRefused) {
  const StoredEnum<Shade, 2> swapped{{{{Shade::mid, "mid"}, {Shade::light, "light"}}}};
  EXPECT_FALSE(swapped.inOrder());
  // Each entry must sit at its enumerator's own index. Here dark, which is 2, stands in slot 1, so
  // ascending order alone is not enough.
  const StoredEnum<Shade, 2> gap{{{{Shade::light, "light"}, {Shade::dark, "dark"}}}};
  EXPECT_FALSE(gap.inOrder());
  EXPECT_TRUE(kShades.inOrder());
}

}  // namespace
}  // namespace vellumo
