/*
 * Checks how a property value is turned into a value of another type, with none as the answer
 * where no conversion applies. A ValueConversion is built from the existing options and looks
 * names up among them. Text that matches no live option gets a provisional key such as new:0,
 * which the object remembers, so later calls on the same object depend on earlier ones. newOptions
 * then lists the collected names with their keys.
 */
#include "model/collections/value_conversion.h"

#include <gtest/gtest.h>

#include "model/blocks/inline_content.h"

namespace vellumo {
namespace {

// The presence of a deletion time is what marks an option as deleted; the 5 ms have no meaning of
// their own.
PropertyOption conversionOption(std::string uid, std::string name, bool deleted = false) {
  PropertyOption o;
  o.uid = std::move(uid);
  o.propertyUid = "p1";
  o.name = std::move(name);
  if (deleted) o.deletedAt = PropertyOption::Time{std::chrono::milliseconds(5)};
  return o;
}

PropertyValue textOf(const std::string& plain) { return TextValue{InlineContent::fromText(plain)}; }

// Every (kind, type) pair: the pairs with a conversion and a sample of
// those without.
TEST(ValueConversionTest, ConvertsEveryPairOfTheMatrix) {
  using T = PropertyType;
  const std::optional<PropertyValue> none;
  // Text is read as a number in two tries: " 1 234,5 " loses its blanks, fails as "1234,5" and
  // succeeds as "1234.5". "1,234.5" fails as it stands and again as "1.234.5". 1e999 is beyond
  // double and gives none instead of infinity. For a multi-select the text is split at commas,
  // blank parts are skipped and repeats merged, so "Red, , blue,red" gives two options.
  const struct {
    PropertyValue from;
    PropertyType to;
    std::optional<PropertyValue> expected;
  } cases[] = {
      // text to number: blanks out, then "," read as "." when needed.
      {textOf(" 1 234,5 "), T::number, NumberValue{1234.5}},
      {textOf("1,234.5"), T::number, none},  // neither reading is a number
      {textOf("-2.5e3"), T::number, NumberValue{-2500}},
      {textOf("+7"), T::number, NumberValue{7}},
      {textOf("abc"), T::number, none},
      {textOf("   "), T::number, none},
      {textOf("nan"), T::number, none},
      {textOf("inf"), T::number, none},
      {textOf("1e999"), T::number, none},
      {textOf("1\u00a0234"), T::number, none},  // only U+0020 is a blank here
      // text to url, select, multi-select.
      {textOf("  https://example.com  "), T::url, UrlValue{"https://example.com"}},
      {textOf("  "), T::url, none},
      {textOf(" red "), T::select, SelectValue{"o-red"}},  // a live option, whatever the case
      {textOf("Grün"), T::select, SelectValue{"o-gruen"}},
      {textOf("GRUN"), T::select, SelectValue{"o-gruen"}},  // and the accents
      {textOf("Old"), T::select, SelectValue{"new:0"}},    // deleted options are not reused
      {textOf(""), T::select, none},
      {textOf("Red, , blue,red"), T::multiSelect, MultiSelectValue({"o-red", "o-blue"})},
      {textOf(" , "), T::multiSelect, none},
      {textOf("text"), T::checkbox, none},
      {textOf("2024-01-01"), T::date, none},
      // number to text and checkbox.
      {NumberValue{3}, T::text, textOf("3")},
      {NumberValue{2.5}, T::text, textOf("2.5")},
      {NumberValue{-0.1}, T::text, textOf("-0.1")},
      {NumberValue{1e20}, T::text, textOf("100000000000000000000")},
      {NumberValue{0}, T::checkbox, CheckboxValue{false}},
      {NumberValue{1}, T::checkbox, CheckboxValue{true}},
      {NumberValue{2}, T::checkbox, none},
      {NumberValue{1}, T::url, none},
      {NumberValue{1}, T::select, none},
      // url, checkbox.
      {UrlValue{"https://a.b"}, T::text, textOf("https://a.b")},
      {UrlValue{"https://a.b"}, T::number, none},
      {CheckboxValue{true}, T::number, NumberValue{1}},
      {CheckboxValue{false}, T::number, NumberValue{0}},
      {CheckboxValue{true}, T::text, none},
      // options.
      {SelectValue{"o-red"}, T::multiSelect, MultiSelectValue({"o-red"})},
      {SelectValue{"o-red"}, T::text, textOf("Red")},
      {SelectValue{"o-old"}, T::text, textOf("Old")},  // deleted options still name their ids
      {SelectValue{"o-unknown"}, T::text, none},
      {SelectValue{"o-red"}, T::status, none},
      {StatusValue{"o-red"}, T::select, none},
      {StatusValue{"o-blue"}, T::text, textOf("blue")},
      {MultiSelectValue({"o-blue"}), T::select, SelectValue{"o-blue"}},
      {MultiSelectValue({"o-blue", "o-red"}), T::select, none},
      {MultiSelectValue({"o-blue", "o-unknown", "o-red"}), T::text, textOf("blue, Red")},
      {MultiSelectValue({"o-unknown"}), T::text, none},
      // dates and relations convert to nothing.
      {DateValue::today(), T::text, none},
      {DateValue::absolute(*DateText::parse("2024-01-01", false)), T::number, none},
      {RelationValue{}, T::text, none},
  };
  // Names are matched after folding case and accents, so "GRUN" finds "grün". The deleted "Old"
  // can still be turned into text but is not found by name. "o-unknown" is missing on purpose: it
  // is skipped when names are joined, giving "blue, Red", and alone it gives none. A multi-select
  // becomes a select only when it holds exactly one option.
  const std::vector<PropertyOption> options = {conversionOption("o-red", "Red"), conversionOption("o-blue", "blue"),
                                               conversionOption("o-gruen", "grün"), conversionOption("o-old", "Old", true)};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from.toJsonText() + " to " + c.to.toString());
    // The numbering of new options lives in the object. A fresh one for each case makes new:0 hold
    // whatever cases ran before.
    ValueConversion conversion(options);
    EXPECT_EQ(conversion.convert(c.from, c.to), c.expected);
  }
}

TEST(ValueConversionTest, NewOptionsAreKeyedInTheOrderFirstMetAndFoldedAlike) {
  ValueConversion conversion({conversionOption("o-red", "Red")});
  EXPECT_EQ(conversion.convert(textOf("Blue"), PropertyType::select), PropertyValue(SelectValue{"new:0"}));
  // Green is unknown and gets the next key, BLUE folds to the pending Blue and reuses new:0, and
  // red finds the live option and uses up no key. The result keeps the order of the text, not that
  // of the keys.
  EXPECT_EQ(conversion.convert(textOf(" Green , BLUE, red"), PropertyType::multiSelect),
            PropertyValue(MultiSelectValue({"new:1", "new:0", "o-red"})));
  EXPECT_EQ(conversion.convert(textOf("BLÜE"), PropertyType::select), PropertyValue(SelectValue{"new:0"}));
  // The name is stored trimmed and in the spelling first met, so it stays "Blue" after BLUE and
  // BLÜE.
  EXPECT_EQ(conversion.newOptions(),
            (std::vector<ValueConversion::NewOption>{{"new:0", "Blue"}, {"new:1", "Green"}}));
}

TEST(ValueConversionTest, NumbersAsTextReadBackAsTheSameNumber) {
  // The comparison is exact on purpose. 1.0 / 3 has no finite decimal form, so the text must carry
  // enough digits to give back the same double, and 5e-324 and 1.7976931348623157e308 are the
  // smallest and largest positive values a double can hold.
  for (const double n : {0.1, 1.0 / 3, -123456.789, 5e-324, 1.7976931348623157e308, 123456789012.0}) {
    const std::string written = ValueConversion::numberText(n);
    EXPECT_EQ(ValueConversion::parseNumberText(written), n) << written;
  }
  // Since -0.0 == 0.0, the loop above could not show whether the sign is dropped, so the text
  // itself is compared.
  EXPECT_EQ(ValueConversion::numberText(-0.0), "0");
}

}  // namespace
}  // namespace vellumo
