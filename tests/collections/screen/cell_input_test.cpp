// Numbers and addresses as table cells take them: typed input, the
// editor's first text in languages with either decimal mark, and which
// stored addresses may open.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "collections/screen/cell_input.h"
#include "collections/screen/number_input.h"
#include "model/blocks/inline_content.h"

namespace vellumo {
namespace {

TEST(NumberInput, ReadsWhatPeopleTypeAndRefusesTheRest) {
  struct Case {
    const char* text;
    std::optional<double> number;
  };
  // Comma and full stop both work as the decimal mark and plain spaces are dropped, so " 1 234,5 "
  // is 1234.5 and "- 3" is -3. A no-break space, a second comma or trailing letters refuse the
  // whole text. 1e999 is beyond the range of a double and is refused instead of becoming infinity.
  const Case cases[] = {
      {" 1 234,5 ", 1234.5}, {"1e3", 1000},      {"-0,25", -0.25},     {"+7", 7},  {".5", 0.5},
      {"", std::nullopt},    {"   ", std::nullopt}, {"12abc", std::nullopt}, {"1\u00a0234", std::nullopt},
      {"1e999", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt}, {"1,2,3", std::nullopt},
      {"0x10", std::nullopt}, {"- 3", -3},
  };
  for (const auto& c : cases) EXPECT_EQ(parseNumberInput(c.text), c.number) << c.text;
}

TEST(NumberInput, EditTextReadsBackAsTheSameNumber) {
  struct Case {
    double number;
    const char* locale;
    const char* text;
  };
  // The mark follows the language, so 2.5 is "2,5" in German. Very large and very small numbers
  // switch to an exponent, while 1e15 is still written out, with ".0" at its end.
  const Case cases[] = {
      {42, "en", "42"},   {-3, "en", "-3"}, {0, "en", "0"}, {2.5, "en", "2.5"}, {2.5, "de", "2,5"},
      {7, "de", "7"},     {1e15, "en", "1000000000000000.0"}, {1e-7, "en", "1e-7"}, {1.5e21, "en", "1.5e+21"},
      {0.1, "fr", "0,1"}, {123456789.25, "en", "123456789.25"},
  };
  for (const auto& c : cases) {
    const std::string text = numberEditText(c.number, c.locale);
    EXPECT_EQ(text, c.text) << c.number << " " << c.locale;
    // Opening an editor and confirming its text unchanged must not alter the number, so the
    // comparison is exact.
    EXPECT_EQ(parseNumberInput(text), c.number) << text;
  }
}

TEST(CellInput, TypedTextBecomesTheValueOfItsTypeOrKeepsTheEditorOpen) {
  const auto number = [](double n) { return std::optional<PropertyValue>(PropertyValue(NumberValue{n})); };
  const auto url = [](const char* u) { return std::optional<PropertyValue>(PropertyValue(UrlValue{u})); };
  struct Case {
    PropertyType type;
    const char* text;
    CellInput input;
  };
  // The first member of the result says whether the text is accepted. {true, nullopt} is an
  // accepted empty text, which clears the value; {false, nullopt} is a refusal, which keeps the
  // editor open. Both lack a value, so the flag has to be looked at first.
  const Case cases[] = {
      {PropertyType::number, "1 234,5", {true, number(1234.5)}},
      {PropertyType::number, "abc", {false, std::nullopt}},
      {PropertyType::number, "  ", {true, std::nullopt}},
      {PropertyType::url, "example.com/a", {true, url("https://example.com/a")}},
      {PropertyType::url, "word", {false, std::nullopt}},
      {PropertyType::url, "javascript:alert(1)", {false, std::nullopt}},
      {PropertyType::url, "", {true, std::nullopt}},
      {PropertyType::text, "", {true, std::nullopt}},
      {PropertyType::checkbox, "yes", {false, std::nullopt}},
  };
  for (const auto& c : cases) EXPECT_EQ(parseCellInput(c.type, c.text), c.input) << c.text;
  // Blanks around a text belong to it, unlike those around a number.
  const auto text = parseCellInput(PropertyType::text, " as typed ");
  ASSERT_TRUE(text.value);
  EXPECT_EQ(InlineContent::toPlainText(text.value->as<TextValue>()->runs), " as typed ");
}

TEST(CellInput, OnlyWebAndMailAddressesOpen) {
  EXPECT_EQ(openableLink("https://example.com"), "https://example.com");
  EXPECT_EQ(openableLink("example.com"), "https://example.com");
  EXPECT_EQ(openableLink("mailto:ann@example.com"), "mailto:ann@example.com");
  // Schemes other than web and mail are refused, and so are blanks and a web address with no host.
  for (const char* hostile : {"file:///etc/passwd", "javascript:alert(1)", "vscode://open?x", "smb://server/share",
                              "  ", "http://", "data:text/html,hi"}) {
    EXPECT_EQ(openableLink(hostile), std::nullopt) << hostile;
  }
}

TEST(CellInput, EditTextAndEditability) {
  EXPECT_EQ(cellEditText(PropertyType::number, PropertyValue(NumberValue{2.5}), "de"), "2,5");
  EXPECT_EQ(cellEditText(PropertyType::url, PropertyValue(UrlValue{"https://a.b"}), "en"), "https://a.b");
  // A value of another type than the property's gives an empty editor text.
  EXPECT_EQ(cellEditText(PropertyType::number, PropertyValue(UrlValue{"x"}), "en"), "");
  EXPECT_EQ(cellEditText(PropertyType::text, std::nullopt, "en"), "");
  for (const PropertyType type : {PropertyType::createdTime, PropertyType::editedTime, PropertyType::unsupported}) {
    PropertyDef p;
    // value_or covers a type that has no key to store.
    p.type = std::string(type.key().value_or("nonsense"));
    EXPECT_FALSE(isUserEditable(p)) << p.type;
  }
  for (const PropertyType type : {PropertyType::text, PropertyType::number, PropertyType::select, PropertyType::multiSelect,
                          PropertyType::status, PropertyType::date, PropertyType::checkbox, PropertyType::url,
                          PropertyType::relation}) {
    PropertyDef p;
    // Dereferencing the key needs each type in this list to have one.
    p.type = std::string(*type.key());
    EXPECT_TRUE(isUserEditable(p)) << p.type;
  }
}

}  // namespace
}  // namespace vellumo
