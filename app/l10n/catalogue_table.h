// CatalogueTable: the embedded texts of one catalogue locale, as the
// catalogue generator lays them out, and the helpers its accessors call.
//
// Generated code only: screens use the typed accessors of the generated
// catalogue classes (app_localizations.h, tessary_localizations.h, ...).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include <QString>

#include "l10n/plural_rules.h"

namespace vellumo::l10n_detail {

// A UTF-8 text inside the catalogue's blob; length 0 marks an absent form
// (no stored text is empty).
struct Span {
  std::uint32_t offset;
  std::uint32_t length;
};

// The forms of one plural text, indexed by PluralForm.
struct PluralSpans {
  Span forms[6];
};

struct CatalogueTable {
  const char* localeName;   // "pt_BR", ...
  const char* blob;         // every text of the catalogue, shared by its locales
  const Span* plain;        // one per plain key, in key order
  const PluralSpans* plural;  // one per plural key, in key order
};

// A named value for a placeholder of a text.
struct Argument {
  std::u16string_view name;
  QString value;
};

std::string_view plainText(const CatalogueTable& table, std::size_t index);
// The form of plural key `index` that `count` takes in the table's locale.
std::string_view pluralText(const CatalogueTable& table, std::size_t index, std::int64_t count);

QString toQString(std::string_view utf8);
// The text with each "{name}" of a given argument replaced by its value, in
// one pass: a value is never searched for placeholders itself, and a brace
// that names no argument stays as it is.
QString fill(std::string_view utf8, std::initializer_list<Argument> arguments);

}  // namespace vellumo::l10n_detail
