// Locale: a language code and an optional region code, exactly as given.
//
// Nothing is normalised here: "pt" with the region "br" in lower case is a
// different locale from pt-BR, and only the resolution rules of
// locale_resolution.h decide what a locale means. (QLocale would upper-case
// the region and merge the two.)
#pragma once

#include <string>
#include <string_view>

namespace vellumo {

struct Locale {
  std::string language;
  std::string region;  // empty when none

  // "de", "pt-BR" or "pt_BR": split at the first "-" or "_".
  static Locale parse(std::string_view text);
  // language, or language + "_" + region.
  std::string toString() const;

  bool operator==(const Locale&) const = default;
};

}  // namespace vellumo
