/*
 * Loads a text catalogue from its data folder and checks its texts against its schema and against
 * the English file. readCatalogue comes first: it turns schema.json into key specs and each
 * locale's JSON file into a LocaleFile. checkStructure then takes that source and compares keys,
 * forms and placeholders. Faults in the data are appended to a Problem list the caller passes
 * through, so one run can report many of them. The ordered JSON type keeps the keys as the file
 * lists them, which the key order check relies on.
 */
#include "l10n/generator/catalogue_source.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace vellumo::l10n_tooling {
namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

constexpr std::string_view kFormNames[] = {"zero", "one", "two", "few", "many", "other"};

bool isFormName(std::string_view name) {
  return std::find(std::begin(kFormNames), std::end(kFormNames), name) != std::end(kFormNames);
}

// The set is sorted, so the same names give the same message each time: "{count}, {name}", or
// "none" for an empty set.
std::string joinNames(const std::set<std::string>& names) {
  std::string out;
  for (const std::string& name : names) {
    if (!out.empty()) out += ", ";
    out += "{" + name + "}";
  }
  return out.empty() ? "none" : out;
}

std::string fileName(const fs::path& path) {
  // The last folder and the file name with forward slashes, as in "core/de.json". checkStructure
  // builds its names in the same form, so problems from both steps read alike.
  return (path.parent_path().filename() / path.filename()).generic_string();
}

// An unreadable file, a syntax error and a top level that is not an object each add one problem
// and give nullopt. Parse exceptions end here, so a broken locale file does not stop the others
// from being read.
std::optional<ordered_json> readJson(const fs::path& path, std::vector<Problem>& problems) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    problems.push_back({fileName(path), "", "readable", "the file cannot be opened"});
    return std::nullopt;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  try {
    ordered_json json = ordered_json::parse(buffer.str());
    if (!json.is_object()) {
      problems.push_back({fileName(path), "", "valid JSON", "the file must hold one JSON object"});
      return std::nullopt;
    }
    return json;
  } catch (const ordered_json::exception& error) {
    problems.push_back({fileName(path), "", "valid JSON", error.what()});
    return std::nullopt;
  }
}

std::optional<KeySpec> parseKeySpec(const std::string& name, const ordered_json& entry, const std::string& file,
                                    std::vector<Problem>& problems) {
  // Records the problem and yields the nullopt that the caller returns, so an entry stops at its
  // first fault.
  auto fail = [&](std::string detail) {
    problems.push_back({file, name, "schema entry", std::move(detail)});
    return std::nullopt;
  };
  if (!entry.is_object()) return fail("must be an object");
  KeySpec spec;
  spec.name = name;
  if (entry.contains("params")) {
    if (!entry["params"].is_array()) return fail("\"params\" must be an array");
    for (const auto& param : entry["params"]) {
      if (!param.is_object() || !param.contains("name") || !param["name"].is_string() ||
          !param.contains("kind") || !param["kind"].is_string())
        return fail("each parameter needs a \"name\" and a \"kind\"");
      std::string kind = param["kind"].get<std::string>();
      if (kind != "text" && kind != "int") return fail("parameter kind \"" + kind + "\" is neither text nor int");
      spec.params.push_back({param["name"].get<std::string>(), kind == "int"});
    }
  }
  if (entry.contains("plural")) {
    if (!entry["plural"].is_string()) return fail("\"plural\" must name a parameter");
    spec.plural = entry["plural"].get<std::string>();
    auto it = std::find_if(spec.params.begin(), spec.params.end(),
                           [&](const ParamSpec& p) { return p.name == spec.plural; });
    // The generated accessor passes this parameter to pluralText as the count that selects the
    // form, so a text parameter will not do.
    if (it == spec.params.end() || !it->isInt)
      return fail("\"plural\" must name an int parameter, not \"" + spec.plural + "\"");
  }
  spec.ptBrDiffers = entry.value("ptBrDiffers", false);
  spec.same = entry.value("same", false);
  return spec;
}

// Every text of a value, with its form name ("" for a plain text).
std::vector<std::pair<std::string, std::string>> textsOf(const ordered_json& value) {
  std::vector<std::pair<std::string, std::string>> texts;
  if (value.is_string()) {
    texts.emplace_back("", value.get<std::string>());
  } else if (value.is_object()) {
    for (const auto& [form, text] : value.items()) {
      // Forms that are not strings are skipped without a word, since checkValue reports them
      // itself.
      if (text.is_string()) texts.emplace_back(form, text.get<std::string>());
    }
  }
  return texts;
}

// `english` is null when `value` is the English text itself, whose
// placeholders are checked against the schema instead.
void checkValue(const KeySpec& spec, const ordered_json& value, const ordered_json* english,
                const std::string& file, std::vector<Problem>& problems) {
  auto problem = [&](std::string rule, std::string detail) {
    problems.push_back({file, spec.name, std::move(rule), std::move(detail)});
  };
  // The first test catches a plural key without an object and a plain key with one. A plain key
  // holding the number 5 passes it, as both sides are false, and is caught by the second. The
  // later checks assume the right kind, so this returns at once.
  if (spec.isPlural() != value.is_object() || (!value.is_object() && !value.is_string())) {
    problem("kind", spec.isPlural() ? "a plural text must be an object of forms" : "a plain text must be a string");
    return;
  }
  if (value.is_object()) {
    for (const auto& [form, text] : value.items()) {
      if (!isFormName(form)) problem("form names", "unknown form \"" + form + "\"");
      if (!text.is_string()) problem("form names", "form \"" + form + "\" must be a string");
    }
    if (!value.contains("other")) problem("form names", "the \"other\" form is missing");
  }
  std::set<std::string> allowed;
  for (const ParamSpec& param : spec.params) allowed.insert(param.name);
  // The English "other" form (or plain text) shows every placeholder a locale must show.
  std::set<std::string> expected;
  // If the English value has the wrong kind or no "other" string, the expected set stays empty.
  if (english && english->is_string()) expected = placeholdersIn(english->get<std::string>());
  else if (english && english->is_object() && english->contains("other") && (*english)["other"].is_string())
    expected = placeholdersIn((*english)["other"].get<std::string>());
  for (const auto& [form, text] : textsOf(value)) {
    std::string where = form.empty() ? "the text" : "form \"" + form + "\"";
    if (text.empty()) {
      problem("no empty text", where + " is empty");
      continue;
    }
    // The English text is only tested for emptiness in this loop; checkStructure compares its
    // placeholders with the schema.
    if (!english) continue;
    std::set<std::string> found = placeholdersIn(text);
    std::set<std::string> required = expected;
    // Forms such as "one" may leave the count out. With the English "{count} files in {folder}",
    // the form "One file in {folder}" passes, while "One file" alone fails because {folder} is
    // missing. A plain text and "other" must show exactly the English set.
    if (form != "" && form != "other") required.erase(spec.plural);
    bool unknown = std::any_of(found.begin(), found.end(), [&](const std::string& n) { return !allowed.count(n); });
    bool missing = std::any_of(required.begin(), required.end(), [&](const std::string& n) { return !found.count(n); });
    bool extraInOther = (form == "" || form == "other") && found != expected;
    if (unknown || missing || extraInOther)
      problem("placeholders", where + " has " + joinNames(found) + ", English has " + joinNames(expected));
  }
  if (english && spec.same && value != *english) problem("same text", "must equal the English text in every locale");
}

}  // namespace

// A problem of the whole file has an empty key, and the key part is then left out.
std::string Problem::describe() const {
  std::string out = file;
  if (!key.empty()) out += ": key \"" + key + "\"";
  return out + ": " + rule + ": " + detail;
}

// The folder is the lookup key and must equal the directory's name under the data folder. The list
// lives as long as the program, so the pointers catalogueInfo returns stay valid.
const std::vector<CatalogueInfo>& knownCatalogues() {
  static const std::vector<CatalogueInfo> catalogues{
      {"app", "AppLocalizations", "app_localizations", false, true},
      {"core", "VellumoCoreLocalizations", "vellumo_core_localizations", false, true},
      {"tessary", "TessaryLocalizations", "tessary_localizations", true, false},
      {"fenwyk", "FenwykLocalizations", "fenwyk_localizations", true, false},
      {"sync", "OrbiskSyncLocalizations", "orbisk_sync_localizations", true, true},
  };
  return catalogues;
}

const CatalogueInfo* catalogueInfo(std::string_view folder) {
  for (const CatalogueInfo& info : knownCatalogues()) {
    if (info.folder == folder) return &info;
  }
  return nullptr;
}

// The generator writes one set of tables per name here for every catalogue, whether or not the
// locale has a file. The message in readCatalogue repeats the count of 15 and has to follow a
// change.
const std::vector<std::string>& localeFileNames() {
  static const std::vector<std::string> names{"de", "en", "eo", "es", "fi", "fr", "it", "ja",
                                              "nl", "pl", "pt", "pt_BR", "ru", "tr", "uk"};
  return names;
}

const KeySpec* CatalogueSource::key(std::string_view name) const {
  for (const KeySpec& spec : keys) {
    if (spec.name == name) return &spec;
  }
  return nullptr;
}

// Null when the locale has no file, which embeddedValue takes as the sign to try the next
// fallback. The pointer goes into `locales` and is valid only while that vector is unchanged.
const LocaleFile* CatalogueSource::locale(std::string_view name) const {
  for (const LocaleFile& file : locales) {
    if (file.locale == name) return &file;
  }
  return nullptr;
}

std::vector<fs::path> catalogueFolders(const fs::path& dataDir) {
  std::vector<fs::path> folders;
  std::error_code error;
  // With the error code, a data folder that cannot be opened gives an empty list instead of an
  // exception.
  for (const auto& entry : fs::directory_iterator(dataDir, error)) {
    if (entry.is_directory() && fs::exists(entry.path() / "schema.json")) folders.push_back(entry.path());
  }
  std::sort(folders.begin(), folders.end());
  return folders;
}

// Gives nullopt for an unknown folder, a faulty schema or unusable English texts. Faults in other
// locale files are only recorded and those files left out, so a returned source does not mean that
// no problem was found.
std::optional<CatalogueSource> readCatalogue(const fs::path& folder, std::vector<Problem>& problems) {
  std::string name = folder.filename().string();
  const CatalogueInfo* info = catalogueInfo(name);
  if (!info) {
    problems.push_back({name, "", "known catalogue", "the folder is none of app, core, sync, tessary, fenwyk"});
    return std::nullopt;
  }
  CatalogueSource source{*info, folder, {}, {}};
  std::optional<ordered_json> schema = readJson(folder / "schema.json", problems);
  if (!schema) return std::nullopt;
  // The list may already hold problems from earlier calls, so growth is measured rather than
  // emptiness. The loop runs to its end first, so that every faulty schema entry is reported.
  std::size_t before = problems.size();
  for (const auto& [key, entry] : schema->items()) {
    if (auto spec = parseKeySpec(key, entry, name + "/schema.json", problems)) source.keys.push_back(*spec);
  }
  if (problems.size() != before) return std::nullopt;

  std::set<std::string> known(localeFileNames().begin(), localeFileNames().end());
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".json" && entry.path().filename() != "schema.json") files.push_back(entry.path());
  }
  // Directory order is unspecified; sorting keeps the order of locales and problems the same on
  // every run.
  std::sort(files.begin(), files.end());
  for (const fs::path& path : files) {
    std::string locale = path.stem().string();
    if (!known.count(locale)) {
      problems.push_back({fileName(path), "", "known locale", "\"" + locale + "\" is not one of the 15 locales"});
      continue;
    }
    if (auto texts = readJson(path, problems)) source.locales.push_back({locale, path, std::move(*texts)});
  }
  // checkStructure and the generator use the English texts without a test. An en.json that fails
  // to parse is reported twice, by readJson and here.
  if (!source.locale("en")) {
    problems.push_back({name + "/en.json", "", "readable", "the English file is missing or unreadable"});
    return std::nullopt;
  }
  return source;
}

std::set<std::string> placeholdersIn(std::string_view text) {
  std::set<std::string> names;
  std::size_t pos = 0;
  while ((pos = text.find('{', pos)) != std::string_view::npos) {
    std::size_t close = text.find('}', pos + 1);
    // With no closing brace after this point, no later opening brace can be closed either.
    if (close == std::string_view::npos) break;
    std::string_view name = text.substr(pos + 1, close - pos - 1);
    bool identifier = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
    if (identifier) {
      names.insert(std::string(name));
      pos = close + 1;
    } else {
      // Moves on by one character only, so an inner brace still gets its turn: in "{ {a}" the
      // first try reads " {a", which is no identifier, and the second finds "a".
      ++pos;
    }
  }
  return names;
}

void checkStructure(const CatalogueSource& source, std::vector<Problem>& problems) {
  const ordered_json& english = source.english().texts;
  std::string englishFile = source.info.folder + "/en.json";
  // English against the schema: the same keys in the same order, and its
  // texts show exactly the schema's parameters.
  std::vector<std::string> schemaOrder, englishOrder;
  for (const KeySpec& spec : source.keys) schemaOrder.push_back(spec.name);
  for (const auto& [key, value] : english.items()) englishOrder.push_back(key);
  for (const KeySpec& spec : source.keys) {
    if (!english.contains(spec.name)) {
      problems.push_back({englishFile, spec.name, "every key", "the key is in the schema but has no English text"});
      continue;
    }
    const ordered_json& value = english[spec.name];
    checkValue(spec, value, nullptr, englishFile, problems);
    std::set<std::string> shown;
    for (const auto& [form, text] : textsOf(value)) {
      auto names = placeholdersIn(text);
      shown.insert(names.begin(), names.end());
    }
    std::set<std::string> declared;
    for (const ParamSpec& param : spec.params) declared.insert(param.name);
    // The comma puts both erasures under the condition. The count may serve only to choose a form,
    // so English need not show it; the other parameters must each appear in at least one form.
    if (spec.isPlural()) declared.erase(spec.plural), shown.erase(spec.plural);
    if (shown != declared)
      problems.push_back({englishFile, spec.name, "placeholders",
                          "the texts show " + joinNames(shown) + ", the schema declares " + joinNames(declared)});
  }
  for (const std::string& key : englishOrder) {
    if (!source.key(key)) problems.push_back({englishFile, key, "only schema keys", "the key is not in the schema"});
  }
  // Missing or extra keys would make the lists differ as well, so the order is compared only while
  // the problem list is empty, counting entries from before this call.
  if (problems.empty() && schemaOrder != englishOrder)
    problems.push_back({englishFile, "", "key order", "en.json must list the keys in the schema's order"});

  for (const LocaleFile& file : source.locales) {
    if (file.locale == "en") continue;
    std::string name = source.info.folder + "/" + file.locale + ".json";
    // The Brazilian file holds only what differs from the Portuguese one, so a missing key is a
    // problem there only when the schema marks it ptBrDiffers.
    bool overlay = file.locale == "pt_BR";
    for (const KeySpec& spec : source.keys) {
      if (file.texts.contains(spec.name)) {
        // A key without English text was already reported for en.json and is not repeated for each
        // locale.
        if (english.contains(spec.name)) checkValue(spec, file.texts[spec.name], &english[spec.name], name, problems);
      } else if (!overlay || spec.ptBrDiffers) {
        problems.push_back({name, spec.name, "every key",
                            overlay ? "the key is marked ptBrDiffers but has no Brazilian text" : "the key is missing"});
      }
    }
    for (const auto& [key, value] : file.texts.items()) {
      if (!source.key(key)) problems.push_back({name, key, "only schema keys", "the key is not in the schema"});
    }
  }
}

}  // namespace vellumo::l10n_tooling
