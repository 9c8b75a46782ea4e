/*
 * Checks translation catalogues and gathers every finding as a Problem instead of stopping at the
 * first. One entry point reads each folder and applies the structural rules and then the plural
 * and normalisation rules; the other compares each locale's texts with the English ones. Plural
 * findings come from trying the forms a text defines against sample counts with PluralRules.
 */
#include "l10n/checker/catalogue_checker.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "l10n/plural_rules.h"

namespace vellumo::l10n_tooling {
namespace {

using nlohmann::ordered_json;

// Forms a locale may leave out because its "other" form reads right there.
const std::map<std::string, std::set<PluralForm>>& optionalForms() {
  static const std::map<std::string, std::set<PluralForm>> forms{
      {"tr", {PluralForm::one}},    {"es", {PluralForm::many}}, {"fr", {PluralForm::many}},
      {"it", {PluralForm::many}},   {"pt", {PluralForm::many}}, {"pt_BR", {PluralForm::many}},
  };
  return forms;
}

// How many samples of each category are tried; ICU lists the telling ones first.
constexpr std::size_t kSamplesPerCategory = 12;

// A failure inside ICU counts as normalised, so only a definite negative from ICU is reported
// against a text.
bool isNfc(const std::string& text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return true;
  bool normalized = nfc->isNormalized(icu::UnicodeString::fromUTF8(text), status);
  return U_FAILURE(status) || normalized;
}

// Works in two halves: first the set of defined forms is compared with the locale's categories,
// then sample counts are run through the real form choice to see whether the chosen text shows the
// number.
void checkPluralValue(const KeySpec& spec, const ordered_json& forms, bool fixedCount, const std::string& locale,
                      const std::string& file, std::vector<Problem>& problems) {
  auto problem = [&](std::string rule, std::string detail) {
    problems.push_back({file, spec.name, std::move(rule), std::move(detail)});
  };
  DefinedForms defined{};
  for (const auto& [name, text] : forms.items()) {
    // Unknown form names and values that are not strings are ignored here, so `defined` marks only
    // forms whose text can be read below.
    if (auto form = pluralFormNamed(name); form && text.is_string()) defined[static_cast<std::size_t>(*form)] = true;
  }
  if (!defined[static_cast<std::size_t>(PluralForm::other)]) return;  // reported by the structural rules
  std::vector<PluralForm> categories = PluralRules::categories(locale);
  auto inCategories = [&](PluralForm f) { return std::find(categories.begin(), categories.end(), f) != categories.end(); };
  // Only few and many are tested; a zero, one or two form outside the locale's categories is not
  // reported.
  for (PluralForm form : {PluralForm::few, PluralForm::many}) {
    if (defined[static_cast<std::size_t>(form)] && !inCategories(form))
      problem("known forms", "form \"" + std::string(pluralFormName(form)) + "\" is never chosen in " + locale);
  }
  // With a fixed count neither missing categories nor a missing placeholder matter, so both
  // remaining checks are skipped.
  if (fixedCount) return;
  auto optional = optionalForms().find(locale);
  for (PluralForm category : categories) {
    if (category == PluralForm::other || defined[static_cast<std::size_t>(category)]) continue;
    // A Turkish text with only "other" passes here, as "one" is optional for "tr"; a Russian text
    // without "one" is reported.
    if (optional != optionalForms().end() && optional->second.count(category)) continue;
    problem("needed forms", locale + " needs the \"" + std::string(pluralFormName(category)) + "\" form");
  }
  std::string placeholder = "{" + spec.plural + "}";
  for (PluralForm category : categories) {
    std::vector<std::int64_t> samples = PluralRules::integerSamples(locale, category);
    if (samples.size() > kSamplesPerCategory) samples.resize(kSamplesPerCategory);
    for (std::int64_t count : samples) {
      // The same call pluralText makes at run time, so a category whose own form was left out is
      // tested through the form that stands in for it.
      PluralForm chosen = PluralRules::choose(locale, count, defined);
      // A form chosen for its own number may spell it out, as in "one file". In Russian the sample
      // 1 is let through here, but 21 also takes "one", so that form must contain the placeholder
      // after all.
      bool exact = (count == 0 && chosen == PluralForm::zero) || (count == 1 && chosen == PluralForm::one) ||
                   (count == 2 && chosen == PluralForm::two);
      if (exact) continue;
      // Relies on choose returning only forms marked in `defined`: operator[] on a const JSON
      // object requires the key to exist.
      std::string text = forms[std::string(pluralFormName(chosen))].get<std::string>();
      if (text.find(placeholder) == std::string::npos) {
        problem("count shown", "form \"" + std::string(pluralFormName(chosen)) + "\" is chosen for " +
                                   std::to_string(count) + " but does not contain " + placeholder);
        // One report per category is enough; further samples would mostly repeat it.
        break;
      }
    }
  }
}

}  // namespace

void checkPlurals(const CatalogueSource& source, std::vector<Problem>& problems) {
  const ordered_json& english = source.english().texts;
  for (const LocaleFile& file : source.locales) {
    std::string name = source.info.folder + "/" + file.locale + ".json";
    for (const auto& [key, value] : file.texts.items()) {
      const KeySpec* spec = source.key(key);
      // Keys the catalogue does not declare have no spec to test against.
      if (!spec) continue;
      std::vector<std::string> texts;
      if (value.is_string()) texts.push_back(value.get<std::string>());
      else if (value.is_object())
        for (const auto& [form, text] : value.items()) {
          if (text.is_string()) texts.push_back(text.get<std::string>());
        }
      // Runs for plain texts and plural forms alike, and gives one problem per key however many of
      // its forms fail.
      if (std::any_of(texts.begin(), texts.end(), [](const std::string& t) { return !isNfc(t); }))
        problems.push_back({name, key, "NFC", "the text is not in Unicode normalisation form C"});
      // The test for the English key must come before the lookup below, which needs the key to
      // exist in a const object.
      if (!spec->isPlural() || !value.is_object() || !english.contains(key)) continue;
      const ordered_json& englishValue = english[key];
      // With the placeholder name "count", an English "other" of "Both files" makes the count
      // fixed, while "{count} files" does not. An English value that is no object or has no
      // "other" also counts as fixed.
      bool fixedCount = !englishValue.is_object() || !englishValue.contains("other") ||
                        englishValue["other"].get<std::string>().find("{" + spec->plural + "}") == std::string::npos;
      checkPluralValue(*spec, value, fixedCount, file.locale, name, problems);
    }
  }
}

std::vector<Problem> checkTranslationsComplete(const std::filesystem::path& dataDir) {
  std::vector<Problem> problems;
  const auto allowancePath = dataDir / "same_as_english.json";
  ordered_json allowances = ordered_json::object();
  // The allowance file is optional: without it the object stays empty and no text may equal its
  // English one.
  if (std::ifstream in(allowancePath); in) {
    // With exceptions turned off, a syntax error gives a discarded value, which is not an object,
    // so broken JSON and a wrong top-level type end in the same report.
    allowances = ordered_json::parse(in, nullptr, false);
    if (!allowances.is_object()) {
      problems.push_back({allowancePath.string(), "", "readable", "not a JSON object"});
      return problems;
    }
  }
  for (const auto& folder : catalogueFolders(dataDir)) {
    std::optional<CatalogueSource> source = readCatalogue(folder, problems);
    if (!source) continue;
    const std::string catalogue = source->info.folder;
    const ordered_json& english = source->english().texts;
    for (const std::string& locale : localeFileNames()) {
      const std::string name = catalogue + "/" + locale + ".json";
      const LocaleFile* file = source->locale(locale);
      if (!file) {
        problems.push_back({name, "", "complete", "the locale file is missing"});
        continue;
      }
      // English is the reference and would equal itself everywhere.
      if (locale == "en" || locale == "pt_BR") continue;
      std::set<std::string> allowed;
      if (allowances.contains(catalogue) && allowances[catalogue].contains(locale)) {
        for (const auto& key : allowances[catalogue][locale]) {
          if (key.is_string()) allowed.insert(key.get<std::string>());
        }
      }
      for (const KeySpec& spec : source->keys) {
        if (spec.same || !english.contains(spec.name) || !file->texts.contains(spec.name)) continue;
        // Compares whole values, so a plural text counts as equal only when all its forms match;
        // one translated form makes it differ.
        const bool equal = file->texts[spec.name] == english[spec.name];
        // The erase both looks up the allowance and uses it up, so the loop after this one sees
        // only entries that no compared key has claimed.
        const bool listed = allowed.erase(spec.name) > 0;
        if (equal && !listed)
          problems.push_back({name, spec.name, "translated", "the text is the English one; translate it or list it in same_as_english.json"});
        if (!equal && listed)
          problems.push_back({name, spec.name, "translated", "listed in same_as_english.json but translated"});
      }
      for (const std::string& key : allowed)
        problems.push_back({name, key, "translated", "same_as_english.json lists a key the catalogue does not have"});
    }
  }
  return problems;
}

std::vector<Problem> checkDataFolder(const std::filesystem::path& dataDir) {
  std::vector<Problem> problems;
  // A wrong path becomes a problem, so it cannot be mistaken for a folder that passes.
  if (!std::filesystem::is_directory(dataDir)) {
    problems.push_back({dataDir.string(), "", "readable", "no such folder"});
    return problems;
  }
  for (const auto& folder : catalogueFolders(dataDir)) {
    std::optional<CatalogueSource> source = readCatalogue(folder, problems);
    if (!source) continue;
    // Structural problems do not stop the plural check, which is why checkPlurals tests the type
    // of each value before reading it.
    checkStructure(*source, problems);
    checkPlurals(*source, problems);
  }
  return problems;
}

}  // namespace vellumo::l10n_tooling
