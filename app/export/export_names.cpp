/*
 * Builds file names that stay distinct when case is ignored: a page title is cleaned into a name,
 * and a name is then tested as a lower-case key against the keys its folder's set already holds.
 */
#include "export/export_names.h"

#include <algorithm>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "export/export_spaces.h"
#include "export/file_names.h"

namespace vellumo {

std::string ExportNames::lowerCase(std::string_view text) {
  // Nearly every name is ASCII, whose full lower-casing is the ASCII one:
  // ICU is asked only for the others.
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::string out(text);
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
  }
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  unicode.toLower(icu::Locale::getRoot());
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

std::string ExportNames::unique(ExportNameSet& set, const std::string& name, std::string_view extension) {
  const std::string lowerExtension = extension.empty() ? std::string() : lowerCase(extension);
  std::string wanted = lowerCase(name);
  wanted += lowerExtension;
  if (set.keys_.insert(wanted).second) return name;
  // The reference writes the counter back into the map, so it lasts between calls: with "Note"
  // taken, the second request returns "Note (2)" and leaves 3, where the third one starts. A
  // number whose key is already in the set is passed over.
  int& next = set.nextNumber_.try_emplace(std::move(wanted), 2).first->second;
  std::string candidate;
  while (true) {
    candidate.assign(name);
    candidate += " (";
    candidate += std::to_string(next);
    candidate += ')';
    ++next;
    std::string key = lowerCase(candidate);
    key += lowerExtension;
    if (set.keys_.insert(std::move(key)).second) return candidate;
  }
}

std::string ExportNames::pageFileName(std::string_view pageTitle, const std::string& untitled) {
  std::string title = ExportSpaces::trim(pageTitle);
  if (title.empty()) title = untitled;
  // Each reserved character becomes a space instead of vanishing, so "a|b" turns into "a b" and
  // the words stay apart.
  for (char& c : title) {
    if (c == '#' || c == '^' || c == '[' || c == ']' || c == '|') c = ' ';
  }
  return FileNames::safe(title, untitled);
}

}  // namespace vellumo
