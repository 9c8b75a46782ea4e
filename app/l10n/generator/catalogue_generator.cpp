#include "l10n/generator/catalogue_generator.h"

#include <algorithm>
#include <array>
#include <map>
#include <sstream>
#include <stdexcept>

namespace vellumo::l10n_tooling {
namespace {

using nlohmann::ordered_json;

constexpr std::string_view kFormNames[] = {"zero", "one", "two", "few", "many", "other"};

// C++ keywords and the Qt macros that cannot name a function.
const std::set<std::string>& reservedWords() {
  static const std::set<std::string> words{
      "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case",
      "catch", "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept", "const",
      "consteval", "constexpr", "constinit", "const_cast", "continue", "co_await", "co_return",
      "co_yield", "decltype", "default", "delete", "do", "double", "dynamic_cast", "else", "enum",
      "explicit", "export", "extern", "false", "float", "for", "friend", "goto", "if", "inline", "int",
      "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq", "nullptr", "operator", "or",
      "or_eq", "private", "protected", "public", "register", "reinterpret_cast", "requires", "return",
      "short", "signed", "sizeof", "static", "static_assert", "static_cast", "struct", "switch",
      "template", "this", "thread_local", "throw", "true", "try", "typedef", "typeid", "typename",
      "union", "unsigned", "using", "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq",
      "emit", "signals", "slots", "foreach", "forever"};
  return words;
}

const std::set<std::string>& memberNames() {
  static const std::set<std::string> names{"load", "isSupported", "maybeOf", "of", "localeName",
                                           "kClassName", "table_"};
  return names;
}

// A C++ narrow literal of UTF-8 bytes: ASCII as is, everything else as
// three-digit octal escapes, which never swallow a following character.
std::string literal(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7f && c != '?') {
      out += static_cast<char>(c);
    } else {
      char buffer[5];
      std::snprintf(buffer, sizeof buffer, "\\%03o", c);
      out += buffer;
    }
  }
  return out + "\"";
}

// A comment line must not end in a backslash or hold a "*/".
std::string commentText(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  for (std::size_t pos; (pos = text.find("*/")) != std::string::npos;) text.replace(pos, 2, "* /");
  return text;
}

class Blob {
 public:
  // Offset and length of `text`, stored once however often it is asked for.
  std::pair<std::size_t, std::size_t> add(const std::string& text) {
    auto [it, inserted] = offsets_.try_emplace(text, data_.size());
    if (inserted) {
      data_ += text;
      pieces_.push_back(text);
    }
    return {it->second, text.size()};
  }
  std::string literalLines() const {
    std::string out;
    for (const std::string& piece : pieces_) out += "    " + literal(piece) + "\n";
    return out.empty() ? "    \"\"\n" : out;
  }

 private:
  std::string data_;
  std::vector<std::string> pieces_;
  std::map<std::string, std::size_t> offsets_;
};

std::string signature(const KeySpec& spec) {
  std::string out;
  for (const ParamSpec& param : spec.params) {
    if (!out.empty()) out += ", ";
    out += param.isInt ? "qint64 " : "const QString& ";
    out += accessorName(param.name);
  }
  return out;
}

std::string arguments(const KeySpec& spec) {
  std::string out;
  for (const ParamSpec& param : spec.params) {
    if (!out.empty()) out += ", ";
    std::string name = accessorName(param.name);
    out += "{u\"" + param.name + "\", " + (param.isInt ? "QString::number(" + name + ")" : name) + "}";
  }
  return out;
}

std::string englishComment(const ordered_json& value) {
  if (value.is_string()) return value.get<std::string>();
  std::string out;
  for (const auto& [form, text] : value.items()) {
    if (!out.empty()) out += "; ";
    out += form + ": " + text.get<std::string>();
  }
  return out;
}

}  // namespace

const ordered_json& embeddedValue(const CatalogueSource& source, const std::string& locale, const std::string& key) {
  for (const std::string& name : {locale, std::string(locale == "pt_BR" ? "pt" : "")}) {
    if (name.empty()) continue;
    if (const LocaleFile* file = source.locale(name); file && file->texts.contains(key)) return file->texts[key];
  }
  return source.english().texts[key];
}

std::string accessorName(const std::string& key) {
  bool identifier = !key.empty() && !(key[0] >= '0' && key[0] <= '9') &&
                    std::all_of(key.begin(), key.end(), [](char c) {
                      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
                    });
  if (!identifier) throw std::invalid_argument("\"" + key + "\" cannot name an accessor");
  if (memberNames().count(key)) throw std::invalid_argument("\"" + key + "\" would hide a member of the catalogue class");
  return reservedWords().count(key) ? key + "_" : key;
}

GeneratedFiles generateCatalogue(const CatalogueSource& source) {
  const CatalogueInfo& info = source.info;
  const std::string& cls = info.className;
  const ordered_json& english = source.english().texts;

  std::vector<const KeySpec*> plainKeys, pluralKeys;
  for (const KeySpec& spec : source.keys) (spec.isPlural() ? pluralKeys : plainKeys).push_back(&spec);

  auto valueFor = [&](const std::string& locale, const std::string& key) -> const ordered_json& {
    return embeddedValue(source, locale, key);
  };

  Blob blob;
  std::ostringstream tables;
  for (const std::string& locale : localeFileNames()) {
    tables << "constexpr Span kPlain_" << locale << "[] = {\n";
    for (const KeySpec* spec : plainKeys) {
      auto [offset, length] = blob.add(valueFor(locale, spec->name).get<std::string>());
      tables << "    {" << offset << ", " << length << "},\n";
    }
    tables << "};\n";
    if (!pluralKeys.empty()) {
      tables << "constexpr PluralSpans kPlural_" << locale << "[] = {\n";
      for (const KeySpec* spec : pluralKeys) {
        const ordered_json& forms = valueFor(locale, spec->name);
        tables << "    {{";
        for (std::string_view form : kFormNames) {
          std::pair<std::size_t, std::size_t> span{0, 0};
          if (forms.contains(std::string(form))) span = blob.add(forms[std::string(form)].get<std::string>());
          tables << "{" << span.first << ", " << span.second << "}" << (form == "other" ? "" : ", ");
        }
        tables << "}},\n";
      }
      tables << "};\n";
    }
  }

  std::ostringstream h;
  h << "// " << cls << ": the " << info.folder << " text catalogue, one accessor per key.\n"
    << "// Generated at build time from l10n/data/" << info.folder << "; do not edit.\n"
    << "#pragma once\n\n#include <optional>\n#include <string>\n\n#include <QString>\n\n"
    << "#include \"l10n/locale.h\"\n\nclass QObject;\n\nnamespace vellumo {\n"
    << "namespace l10n_detail {\nstruct CatalogueTable;\n}\n\n"
    << "// An immutable value: the texts of one locale. Copy it freely.\n"
    << "class " << cls << " {\n public:\n"
    << "  static constexpr const char* kClassName = \"" << cls << "\";\n\n"
    << "  // The catalogue for `locale`; throws UnsupportedLocaleError for a\n"
    << "  // locale that isSupported rejects.\n"
    << "  static " << cls << " load(const Locale& locale);\n"
    << "  static bool isSupported(const Locale& locale);\n"
    << "  // The catalogue installed above `context` (LocalizationScope), or none.\n"
    << "  static std::optional<" << cls << "> maybeOf(const QObject* context);\n";
  if (info.englishFallback) {
    h << "  // The catalogue installed above `context`, else English. Never fails.\n";
  } else {
    h << "  // The catalogue installed above `context`; its absence is a programming\n"
      << "  // error (std::logic_error).\n";
  }
  h << "  static " << cls << " of(const QObject* context);\n\n";
  if (info.hasLocaleName) {
    h << "  // \"de\", ..., \"pt_BR\", ...: the name plural texts and dates use.\n"
      << "  std::string localeName() const;\n\n";
  }
  for (const KeySpec& spec : source.keys) {
    h << "  // " << commentText(englishComment(english[spec.name])) << "\n";
    h << "  QString " << accessorName(spec.name) << "(" << signature(spec) << ") const;\n";
  }
  h << "\n private:\n  explicit " << cls << "(const l10n_detail::CatalogueTable* table) : table_(table) {}\n"
    << "  const l10n_detail::CatalogueTable* table_;\n};\n\n}  // namespace vellumo\n";

  std::ostringstream c;
  c << "// Generated at build time from l10n/data/" << info.folder << "; do not edit.\n"
    << "#include \"l10n/" << info.fileStem << ".h\"\n\n#include <cstring>\n#include <stdexcept>\n\n"
    << "#include \"l10n/catalogue_table.h\"\n#include \"l10n/locale_resolution.h\"\n"
    << "#include \"l10n/localization_scope.h\"\n\nnamespace vellumo {\nnamespace {\n\n"
    << "using l10n_detail::CatalogueTable;\nusing l10n_detail::PluralSpans;\nusing l10n_detail::Span;\n\n"
    << "constexpr char kBlob[] =\n" << blob.literalLines() << ";\n\n" << tables.str() << "\n"
    << "constexpr CatalogueTable kTables[] = {\n";
  for (const std::string& locale : localeFileNames()) {
    c << "    {\"" << locale << "\", kBlob, kPlain_" << locale << ", "
      << (pluralKeys.empty() ? std::string("nullptr") : "kPlural_" + locale) << "},\n";
  }
  c << "};\n\nconst CatalogueTable* tableNamed(const std::string& name) {\n"
    << "  for (const CatalogueTable& table : kTables) {\n"
    << "    if (name == table.localeName) return &table;\n  }\n  return nullptr;\n}\n\n}  // namespace\n\n"
    << cls << " " << cls << "::load(const Locale& locale) {\n"
    << "  std::optional<std::string> name = resolveLocaleName(locale);\n"
    << "  const CatalogueTable* table = name ? tableNamed(*name) : nullptr;\n"
    << "  if (!table) throw UnsupportedLocaleError(kClassName, locale);\n"
    << "  return " << cls << "(table);\n}\n\n"
    << "bool " << cls << "::isSupported(const Locale& locale) { return isSupportedLocale(locale); }\n\n"
    << "std::optional<" << cls << "> " << cls << "::maybeOf(const QObject* context) {\n"
    << "  const LocalizationScope* scope = LocalizationScope::find(context);\n"
    << "  if (!scope || !scope->provides(kClassName)) return std::nullopt;\n"
    << "  return load(scope->locale());\n}\n\n"
    << cls << " " << cls << "::of(const QObject* context) {\n"
    << "  if (std::optional<" << cls << "> found = maybeOf(context)) return *found;\n";
  if (info.englishFallback) {
    c << "  return load(Locale{\"en\", {}});\n}\n\n";
  } else {
    c << "  throw std::logic_error(\"" << cls << ".of: no catalogue is installed above this object\");\n}\n\n";
  }
  if (info.hasLocaleName) {
    c << "std::string " << cls << "::localeName() const { return table_->localeName; }\n\n";
  }
  std::size_t plainIndex = 0, pluralIndex = 0;
  for (const KeySpec& spec : source.keys) {
    c << "QString " << cls << "::" << accessorName(spec.name) << "(" << signature(spec) << ") const {\n";
    std::string text = spec.isPlural()
                           ? "l10n_detail::pluralText(*table_, " + std::to_string(pluralIndex++) + ", " +
                                 accessorName(spec.plural) + ")"
                           : "l10n_detail::plainText(*table_, " + std::to_string(plainIndex++) + ")";
    if (spec.params.empty()) c << "  return l10n_detail::toQString(" << text << ");\n}\n\n";
    else c << "  return l10n_detail::fill(" << text << ", {" << arguments(spec) << "});\n}\n\n";
  }
  c << "}  // namespace vellumo\n";
  return {h.str(), c.str()};
}

}  // namespace vellumo::l10n_tooling
