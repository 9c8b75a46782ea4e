// Locale resolution: which catalogue locale serves a requested locale.
//
// Shared by the five text catalogues: the deprecated-code tables, the
// supported languages, the Brazilian Portuguese rule and the canonical
// locale name that plural texts and dates are formatted with.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "l10n/locale.h"

namespace vellumo {

// The 15 catalogue locales, in the order the app root offers them:
// de, en, eo, es, fi, fr, it, ja, nl, pl, pt, pt_BR, ru, tr, uk.
const std::vector<Locale>& supportedLocales();

// A deprecated language code replaced by its successor ("iw" -> "he");
// any other code unchanged.
std::string canonicalLanguage(std::string_view code);
// A deprecated region code replaced by its successor ("ZR" -> "CD").
std::string canonicalRegion(std::string_view code);

// True when the canonical language is one of the 14 catalogue languages
// (Brazilian Portuguese is covered by "pt"); the region never matters.
bool isSupportedLocale(const Locale& locale);

// The catalogue locale name for `locale` ("pt_BR" only for pt with the
// canonical region exactly "BR", otherwise the language code), or none.
std::optional<std::string> resolveLocaleName(const Locale& locale);

// The canonical form of a locale name: names shorter than 5 characters stay;
// longer ones split at the first "_" or "-", a region of at most 3 characters
// is upper-cased, and the parts are joined with "_".
std::string canonicalLocaleName(std::string_view name);

// A catalogue was asked for a locale it has no texts for. The wiring never
// asks for one, so this marks a fault in the catalogue set-up.
class UnsupportedLocaleError : public std::runtime_error {
 public:
  UnsupportedLocaleError(std::string_view catalogueClass, const Locale& locale);
  // The requested locale with deprecated codes replaced, as the message shows it.
  const Locale& locale() const { return locale_; }

 private:
  Locale locale_;
};

}  // namespace vellumo
