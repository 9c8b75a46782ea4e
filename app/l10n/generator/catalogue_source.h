// CatalogueSource: one catalogue folder of the text data (schema.json,
// en.json and the locale files present), read for the generator and the
// checker, with the rules every file must meet that need no plural data.
//
// The file format is described in l10n/data/README.md.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace vellumo::l10n_tooling {

struct CatalogueInfo {
  std::string folder;     // "tessary"
  std::string className;  // "TessaryLocalizations"
  std::string fileStem;   // "tessary_localizations"
  bool englishFallback;   // `of` gives English where no catalogue is installed
  bool hasLocaleName;     // the catalogue exposes localeName()
};

// The five catalogues, in the order the app root installs them.
const std::vector<CatalogueInfo>& knownCatalogues();
const CatalogueInfo* catalogueInfo(std::string_view folder);

// The 15 locale file names without ".json", "pt" before "pt_BR".
const std::vector<std::string>& localeFileNames();

struct ParamSpec {
  std::string name;
  bool isInt = false;
};

struct KeySpec {
  std::string name;
  std::vector<ParamSpec> params;
  std::string plural;  // the parameter that picks the form; empty for a plain text
  bool ptBrDiffers = false;
  bool same = false;

  bool isPlural() const { return !plural.empty(); }
};

struct LocaleFile {
  std::string locale;  // "pt_BR"
  std::filesystem::path path;
  nlohmann::ordered_json texts;  // an object, once the file has passed the JSON rule
};

// One rule broken by one file (and key, where the rule is about a key).
struct Problem {
  std::string file;
  std::string key;
  std::string rule;
  std::string detail;

  std::string describe() const;
};

struct CatalogueSource {
  CatalogueInfo info;
  std::filesystem::path folder;
  std::vector<KeySpec> keys;        // schema order
  std::vector<LocaleFile> locales;  // every readable locale file, English included

  // The English file; readCatalogue returns no source without one.
  const LocaleFile& english() const { return *locale("en"); }

  const KeySpec* key(std::string_view name) const;
  const LocaleFile* locale(std::string_view name) const;
};

// The catalogue folders under `dataDir` (those holding a schema.json), sorted.
std::vector<std::filesystem::path> catalogueFolders(const std::filesystem::path& dataDir);

// Reads one catalogue folder. Files that cannot be read or parsed are
// reported and left out; none is returned when the folder is no known
// catalogue or its schema or English file is unusable.
std::optional<CatalogueSource> readCatalogue(const std::filesystem::path& folder, std::vector<Problem>& problems);

// The placeholder names "{name}" of a text.
std::set<std::string> placeholdersIn(std::string_view text);

// The structural rules: English matches the schema; every other locale file
// has every key (pt_BR: at least those marked ptBrDiffers, and only schema
// keys), the right kind of value, known form names with "other", no empty
// text, the same placeholders as English, and the English text for keys
// marked `same`.
void checkStructure(const CatalogueSource& source, std::vector<Problem>& problems);

}  // namespace vellumo::l10n_tooling
