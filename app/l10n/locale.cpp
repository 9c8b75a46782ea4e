/*
 * Converts between text and a language and region pair; "pt-BR" parses to pt and BR but prints as
 * "pt_BR".
 */
#include "l10n/locale.h"

namespace vellumo {

Locale Locale::parse(std::string_view text) {
  std::size_t split = text.find_first_of("-_");
  if (split == std::string_view::npos) return Locale{std::string(text), {}};
  return Locale{std::string(text.substr(0, split)), std::string(text.substr(split + 1))};
}

std::string Locale::toString() const { return region.empty() ? language : language + "_" + region; }

}  // namespace vellumo
