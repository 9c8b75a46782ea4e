// PluralRules: the choice of a plural form for a count in a locale.
//
// A plural text defines "other" and any of "zero", "one", "two", "few" and
// "many". The zero, one and two forms are taken for a count of exactly 0, 1
// and 2 when the text defines them; otherwise the locale's CLDR plural
// category (ICU) picks the form, falling back from "two" to "few" to "other"
// and from every other category to "other". This is deliberately not ICU
// MessageFormat's rule: a Japanese "one" form must serve exactly 1 although
// Japanese has no "one" category.
//
// Thread-safe. ICU's rules are built once per locale name and kept for the
// life of the process, so a plural accessor in a long list costs a map look-up.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellumo {

enum class PluralForm : std::uint8_t { zero, one, two, few, many, other };

inline constexpr std::array<PluralForm, 6> kAllPluralForms{
    PluralForm::zero, PluralForm::one, PluralForm::two,
    PluralForm::few,  PluralForm::many, PluralForm::other};

// "zero", "one", ... as stored in the catalogue files.
std::string_view pluralFormName(PluralForm form);
std::optional<PluralForm> pluralFormNamed(std::string_view name);

// Which forms a text defines, indexed by PluralForm. "other" must be true.
using DefinedForms = std::array<bool, 6>;

class PluralRules {
 public:
  // The CLDR category of `count` in the locale ("pt_BR", "ru", ...). An
  // unknown locale name gets ICU's root rules (everything is "other").
  static PluralForm category(const std::string& localeName, std::int64_t count);

  // The form a text with the `defined` forms shows for `count`.
  static PluralForm choose(const std::string& localeName, std::int64_t count,
                           const DefinedForms& defined);

  // The locale's CLDR categories, "other" last.
  static std::vector<PluralForm> categories(const std::string& localeName);

  // Whole-number samples of one category from ICU's rules (a few per
  // category; empty when the category has none).
  static std::vector<std::int64_t> integerSamples(const std::string& localeName, PluralForm category);
};

}  // namespace vellumo
