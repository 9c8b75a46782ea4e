/*
 * Picks the plural form of a text for a count, using ICU's plural rules. choose tries the exact
 * forms for 0, 1 and 2 first and only then asks category, which fetches the locale's rules from
 * the cache in rulesFor and turns ICU's keyword into a PluralForm. categories and integerSamples
 * start from the same cached rules to list a locale's categories and sample numbers. The mutex
 * guards the cache; the rules themselves are used after it is released.
 */
#include "l10n/plural_rules.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

namespace vellumo {
namespace {

// Must keep the order of the PluralForm enumerators, since both name lookups convert between index
// and form by cast.
constexpr std::array<std::string_view, 6> kFormNames{"zero", "one", "two", "few", "many", "other"};

// The rules of one locale; built on first use, never freed.
const icu::PluralRules& rulesFor(const std::string& localeName) {
  static std::mutex mutex;
  static std::unordered_map<std::string, std::unique_ptr<icu::PluralRules>> cache;
  // Held during building too, so two threads cannot build the same locale at once. The returned
  // reference outlives the lock because entries are not removed and the unique_ptr keeps the
  // object in place.
  std::lock_guard lock(mutex);
  auto& slot = cache[localeName];
  if (!slot) {
    UErrorCode status = U_ZERO_ERROR;
    slot.reset(icu::PluralRules::forLocale(icu::Locale(localeName.c_str()), status));
    if (U_FAILURE(status) || !slot) {
      // ICU calls do nothing when handed a failed status, so it is cleared before the fallback.
      status = U_ZERO_ERROR;
      slot.reset(icu::PluralRules::createDefaultRules(status));
    }
    if (!slot) throw std::runtime_error("no plural rules for " + localeName);
  }
  return *slot;
}

PluralForm formOfKeyword(const icu::UnicodeString& keyword) {
  std::string name;
  keyword.toUTF8String(name);
  return pluralFormNamed(name).value_or(PluralForm::other);
}

bool isDefined(const DefinedForms& defined, PluralForm form) {
  return defined[static_cast<std::size_t>(form)];
}

}  // namespace

std::string_view pluralFormName(PluralForm form) { return kFormNames[static_cast<std::size_t>(form)]; }

std::optional<PluralForm> pluralFormNamed(std::string_view name) {
  for (std::size_t i = 0; i < kFormNames.size(); ++i) {
    if (kFormNames[i] == name) return static_cast<PluralForm>(i);
  }
  return std::nullopt;
}

PluralForm PluralRules::category(const std::string& localeName, std::int64_t count) {
  const icu::PluralRules& rules = rulesFor(localeName);
  // A whole double keeps no visible fraction digits, so large counts select
  // exactly like small ones.
  return formOfKeyword(count >= INT32_MIN && count <= INT32_MAX
                           ? rules.select(static_cast<int32_t>(count))
                           : rules.select(static_cast<double>(count)));
}

PluralForm PluralRules::choose(const std::string& localeName, std::int64_t count,
                               const DefinedForms& defined) {
  if (count == 0 && isDefined(defined, PluralForm::zero)) return PluralForm::zero;
  if (count == 1 && isDefined(defined, PluralForm::one)) return PluralForm::one;
  if (count == 2 && isDefined(defined, PluralForm::two)) return PluralForm::two;
  PluralForm form = category(localeName, count);
  // In Russian, 21 has category one and takes that form if defined; 5 has category many and drops
  // to other when the text lacks it.
  if (isDefined(defined, form)) return form;
  if (form == PluralForm::two && isDefined(defined, PluralForm::few)) return PluralForm::few;
  return PluralForm::other;
}

std::vector<PluralForm> PluralRules::categories(const std::string& localeName) {
  const icu::PluralRules& rules = rulesFor(localeName);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::StringEnumeration> keywords(rules.getKeywords(status));
  std::vector<PluralForm> result;
  bool hasOther = false;
  while (U_SUCCESS(status) && keywords) {
    const icu::UnicodeString* keyword = keywords->snext(status);
    if (!keyword) break;
    PluralForm form = formOfKeyword(*keyword);
    if (form == PluralForm::other) hasOther = true;
    else result.push_back(form);
  }
  std::sort(result.begin(), result.end());
  // Added after the sort and even when ICU lists nothing, so the result is never empty.
  if (hasOther || result.empty()) result.push_back(PluralForm::other);
  return result;
}

std::vector<std::int64_t> PluralRules::integerSamples(const std::string& localeName, PluralForm category) {
  // getSamples is not const; the checker's own copy keeps the shared rules untouched.
  std::unique_ptr<icu::PluralRules> rules(rulesFor(localeName).clone());
  constexpr int32_t kMaxSamples = 64;
  double samples[kMaxSamples];
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString keyword = icu::UnicodeString::fromUTF8(std::string(pluralFormName(category)));
  int32_t n = rules->getSamples(keyword, samples, kMaxSamples, status);
  std::vector<std::int64_t> result;
  if (U_FAILURE(status)) return result;
  for (int32_t i = 0; i < n; ++i) {
    double v = samples[i];
    // Fractional samples are dropped; below 1e15 a double holds whole numbers exactly, so the cast
    // loses nothing.
    if (std::floor(v) == v && v >= 0 && v < 1e15) result.push_back(static_cast<std::int64_t>(v));
  }
  std::sort(result.begin(), result.end());
  result.erase(std::unique(result.begin(), result.end()), result.end());
  return result;
}

}  // namespace vellumo
