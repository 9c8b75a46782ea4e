// CatalogueGenerator: writes the typed accessor class and the embedded texts
// of one catalogue from its data folder.
//
// Locales without a file get the English texts; pt_BR gets the Portuguese
// text of every key its file does not give. Keys become accessor names as
// they are, except C++ keywords, which get a trailing underscore
// (`delete` -> `delete_()`).
#pragma once

#include <string>

#include "l10n/generator/catalogue_source.h"

namespace vellumo::l10n_tooling {

struct GeneratedFiles {
  std::string header;
  std::string source;
};

// Requires a source that passed checkStructure without problems.
GeneratedFiles generateCatalogue(const CatalogueSource& source);

// The value a locale embeds for a key: its own file's, else (pt_BR) the
// Portuguese one, else the English one. The source must hold the key.
const nlohmann::ordered_json& embeddedValue(const CatalogueSource& source, const std::string& locale,
                                            const std::string& key);

// The accessor name of a key or parameter; throws std::invalid_argument for
// a name that is not an identifier or would hide a member of every catalogue
// class (load, of, maybeOf, ...).
std::string accessorName(const std::string& key);

}  // namespace vellumo::l10n_tooling
