/*
 * Looks up texts in a catalogue table and puts values into their placeholders. The lookups return
 * views straight into the blob, without a copy or a terminating null, so a view is valid only as
 * long as the blob.
 */
#include "l10n/catalogue_table.h"

namespace vellumo::l10n_detail {
namespace {

std::string_view view(const CatalogueTable& table, const Span& span) {
  return std::string_view(table.blob + span.offset, span.length);
}

}  // namespace

std::string_view plainText(const CatalogueTable& table, std::size_t index) {
  return view(table, table.plain[index]);
}

std::string_view pluralText(const CatalogueTable& table, std::size_t index, std::int64_t count) {
  const PluralSpans& spans = table.plural[index];
  DefinedForms defined{};
  // Absent forms are masked out first, so the choice is made knowing which forms have text.
  for (std::size_t i = 0; i < defined.size(); ++i) defined[i] = spans.forms[i].length > 0;
  PluralForm form = PluralRules::choose(table.localeName, count, defined);
  return view(table, spans.forms[static_cast<std::size_t>(form)]);
}

QString toQString(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QString fill(std::string_view utf8, std::initializer_list<Argument> arguments) {
  QString result;
  result.reserve(static_cast<qsizetype>(utf8.size()) + 16);
  std::size_t literalStart = 0;
  std::size_t pos = 0;
  while ((pos = utf8.find('{', pos)) != std::string_view::npos) {
    std::size_t close = utf8.find('}', pos + 1);
    if (close == std::string_view::npos) break;
    std::string_view name = utf8.substr(pos + 1, close - pos - 1);
    const Argument* match = nullptr;
    for (const Argument& argument : arguments) {
      // Compares one byte with one UTF-16 unit, so names are expected to be ASCII.
      if (argument.name.size() == name.size() &&
          std::equal(name.begin(), name.end(), argument.name.begin(),
                     [](char a, char16_t b) { return static_cast<char16_t>(static_cast<unsigned char>(a)) == b; })) {
        match = &argument;
        break;
      }
    }
    if (!match) {
      // Only this brace is stepped over, and literalStart stays put so it is still output. In "{a
      // {n}" the name "a {n" fails, then the search resumes and finds "{n}".
      ++pos;
      continue;
    }
    result += toQString(utf8.substr(literalStart, pos - literalStart));
    result += match->value;
    pos = close + 1;
    literalStart = pos;
  }
  result += toQString(utf8.substr(literalStart));
  return result;
}

}  // namespace vellumo::l10n_detail
