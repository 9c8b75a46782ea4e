/*
 * Checks how a count selects a plural form and how the chosen text is filled in.
 * PluralRules::choose combines the language's CLDR category with the forms a message really
 * defines, so the same count can give different forms for different messages. The text tests build
 * a small table in memory, let pluralText pick the form for a count, and pass the result to fill,
 * which replaces the named placeholders. The last test covers fill alone, including braces it must
 * leave untouched.
 */
#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "l10n/catalogue_table.h"
#include "l10n/plural_rules.h"

namespace vellumo {
namespace {

using F = PluralForm;

// Builds the set of forms a message defines, indexed by the enum's value. "other" is set even for
// an empty list, because it is the form choose ends at when nothing closer is defined.
DefinedForms forms(std::initializer_list<PluralForm> list) {
  DefinedForms defined{};
  defined[static_cast<std::size_t>(PluralForm::other)] = true;
  for (PluralForm form : list) defined[static_cast<std::size_t>(form)] = true;
  return defined;
}

struct ChoiceCase {
  const char* locale;
  std::int64_t count;
  DefinedForms defined;
  PluralForm expected;
};

TEST(PluralRules, ExactFormsFirstThenTheCldrCategoryThenOther) {
  const auto slavic = forms({F::one, F::few, F::many});
  // Polish and Russian share the same forms but part ways at 21: Russian uses "one" for it, Polish
  // "many". In both, the teens break the last-digit pattern: 22 is "few" in Polish but 12 is
  // "many", and 101 is "one" in Russian but 111 is "many".
  const ChoiceCase cases[] = {
      {"pl", 1, slavic, F::one},   {"pl", 2, slavic, F::few},   {"pl", 5, slavic, F::many},
      {"pl", 22, slavic, F::few},  {"pl", 12, slavic, F::many}, {"pl", 0, slavic, F::many},
      {"pl", 21, slavic, F::many},
      {"ru", 21, slavic, F::one},  {"ru", 11, slavic, F::many}, {"ru", 3, slavic, F::few},
      {"ru", 101, slavic, F::one}, {"ru", 111, slavic, F::many},
      {"uk", 4, slavic, F::few},   {"uk", 31, slavic, F::one},  {"uk", 25, slavic, F::many},
      // French "one" covers 0; a zero form wins for exactly 0 only.
      {"fr", 0, forms({F::one}), F::one},
      {"fr", 0, forms({F::zero, F::one}), F::zero},
      {"fr", 1, forms({F::one}), F::one},
      {"fr", 2, forms({F::one}), F::other},
      {"fr", 1000000, forms({F::one}), F::other},  // "many" without its own form
      {"pt", 0, forms({F::one}), F::one},
      {"pt_BR", 0, forms({F::one}), F::one},
      // Japanese has no "one" category, yet a "one" form serves exactly 1.
      {"ja", 1, forms({F::one}), F::one},
      {"ja", 1, forms({}), F::other},
      {"ja", 21, forms({F::one}), F::other},
      {"ja", 0, forms({F::zero}), F::zero},
      {"en", 0, forms({F::one}), F::other},
      {"en", 1, forms({}), F::other},
      {"tr", 1, forms({}), F::other},
      // "two" falls back to "few" before "other".
      {"ar", 2, forms({F::few}), F::few},
      {"ar", 2, forms({F::two, F::few}), F::two},
      {"en", 5000000000LL, forms({F::one}), F::other},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PluralRules::choose(c.locale, c.count, c.defined), c.expected)
        << c.locale << " " << c.count;
  }
}

TEST(PluralRules, CategoriesAndSamplesComeFromIcu) {
  EXPECT_EQ(PluralRules::categories("ja"), (std::vector<PluralForm>{F::other}));
  EXPECT_EQ(PluralRules::categories("de"), (std::vector<PluralForm>{F::one, F::other}));
  EXPECT_EQ(PluralRules::categories("ru"), (std::vector<PluralForm>{F::one, F::few, F::many, F::other}));
  auto ruOne = PluralRules::integerSamples("ru", F::one);
  // 21 among the samples shows that Russian "one" isn't limited to the number 1, just as 0 shows
  // it for French below.
  EXPECT_NE(std::find(ruOne.begin(), ruOne.end(), 21), ruOne.end());
  auto frOne = PluralRules::integerSamples("fr", F::one);
  EXPECT_NE(std::find(frOne.begin(), frOne.end(), 0), frOne.end());
}

// Tables in the generator's layout, with the Part's Polish and Russian
// forms of "changes to send".
class PluralTextTest : public ::testing::Test {
 protected:
  using Forms = std::map<PluralForm, std::string>;

  // Appends each form's text to the shared blob_ and records where it starts and how long it is.
  // Lengths are in bytes, not characters: "1 zmiana do wysłania" has 20 characters but takes 21
  // bytes in UTF-8. Forms not given keep a zero-length span.
  l10n_detail::CatalogueTable table(const char* locale, const Forms& forms) {
    l10n_detail::PluralSpans spans{};
    for (const auto& [form, text] : forms) {
      spans.forms[static_cast<std::size_t>(form)] = {static_cast<std::uint32_t>(blob_.size()),
                                                     static_cast<std::uint32_t>(text.size())};
      blob_ += text;
    }
    // The returned table holds a raw pointer to these spans. Each set is allocated separately so
    // that the pointer stays valid when a later call makes the vector grow.
    spans_.push_back(std::make_unique<l10n_detail::PluralSpans>(spans));
    return {locale, nullptr, nullptr, spans_.back().get()};
  }

  QString text(l10n_detail::CatalogueTable table, std::int64_t count) {
    // The blob pointer is set only now, because building another table may have reallocated blob_.
    // The table is passed by value, so the caller's copy never holds a pointer that could go
    // stale.
    table.blob = blob_.c_str();
    return l10n_detail::fill(l10n_detail::pluralText(table, 0, count), {{u"count", QString::number(count)}});
  }

 private:
  std::string blob_;
  std::vector<std::unique_ptr<l10n_detail::PluralSpans>> spans_;
};

TEST_F(PluralTextTest, SlavicCountsReadRight) {
  // The Polish "one" text can spell out the 1, since that form serves no other whole number. The
  // Russian one below needs {count}, because it also serves 21.
  auto pl = table("pl", {{F::one, "1 zmiana do wysłania"},
                         {F::few, "{count} zmiany do wysłania"},
                         {F::many, "{count} zmian do wysłania"},
                         {F::other, "{count} zmiany do wysłania"}});
  auto ru = table("ru", {{F::one, "{count} изменение к отправке"},
                         {F::few, "{count} изменения к отправке"},
                         {F::many, "{count} изменений к отправке"},
                         {F::other, "{count} изменения к отправке"}});
  EXPECT_EQ(text(pl, 1), QString::fromUtf8("1 zmiana do wysłania"));
  EXPECT_EQ(text(pl, 5), QString::fromUtf8("5 zmian do wysłania"));
  EXPECT_EQ(text(pl, 22), QString::fromUtf8("22 zmiany do wysłania"));
  EXPECT_EQ(text(ru, 21), QString::fromUtf8("21 изменение к отправке"));
  EXPECT_EQ(text(ru, 11), QString::fromUtf8("11 изменений к отправке"));
}

TEST(TextFill, InsertsArgumentsOnceAndKeepsOtherBraces) {
  using l10n_detail::fill;
  EXPECT_EQ(fill("{a} and {b}", {{u"a", "x"}, {u"b", "y"}}), "x and y");
  // Arguments are matched by name, so their order in the list doesn't matter.
  EXPECT_EQ(fill("{b} before {a}", {{u"a", "1"}, {u"b", "2"}}), "2 before 1");
  // A value is never searched for placeholders itself.
  EXPECT_EQ(fill("Preview {title}", {{u"title", "{title}"}}), "Preview {title}");
  // A placeholder with no matching argument and a brace that is never closed both stay in the text
  // as written.
  EXPECT_EQ(fill("{x} {unknown} {", {{u"x", "v"}}), "v {unknown} {");
  EXPECT_EQ(fill("{count}/300", {{u"count", QString::number(12)}}), "12/300");
  // A NUL character is a legal value and must not cut the text short. The count below also makes
  // sure it is inserted exactly once.
  QString withNul = fill("The {map} shows", {{u"map", QString(QChar(0))}});
  EXPECT_EQ(withNul, QString("The ") + QChar(0) + " shows");
  EXPECT_EQ(withNul.count(QChar(0)), 1);
}

}  // namespace
}  // namespace vellumo
