// ReleaseNotes and LoadReleaseNotes: the release notes the application
// carries as its asset "assets/release_notes/release_notes.json".
//
//   {"versions": [{"version": "0.2.0", "date": "2026-12-17",
//                  "notes": {"en": {"items": ["…", "…"]}, "pt_BR": {…}}}]}
//
// Entries without a text version, with a date that is not ISO 8601 or
// without usable notes are skipped; a language whose items are all blank is
// dropped. An item that is not a text fails the whole read: the loader logs
// it under "release_notes" and shows none.
#pragma once

#include <QtCore/QDateTime>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "l10n/locale.h"

namespace vellumo {

struct ReleaseNotes {
  std::string version;
  QDateTime date;
  // (language key, items) in the file's order; keys are "en" or "pt_BR".
  std::vector<std::pair<std::string, std::vector<std::string>>> notes;

  // The items for `locale`: language_COUNTRY, else the language, else "en"
  // (codes canonicalised first); none when the version has none of them.
  const std::vector<std::string>* itemsFor(const Locale& locale) const;
};

class LoadReleaseNotes {
 public:
  static constexpr const char* kAsset = ":/assets/release_notes/release_notes.json";

  // The versions in `json`, newest first. Throws std::runtime_error when an
  // item is not a text.
  static std::vector<ReleaseNotes> parse(std::string_view json);

  // Reads the asset through `readAsset` (the asset text, or none when it is
  // missing) and parses it. Never fails: a missing or malformed asset is
  // logged under "release_notes" and gives no versions.
  static std::vector<ReleaseNotes> load(const std::function<std::optional<std::string>(const char*)>& readAsset);
  // The application's own asset from its resources.
  static std::optional<std::string> readResource(const char* path);
};

}  // namespace vellumo
