#include "export/export_names.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "export/export_spaces.h"
#include "export/file_names.h"
#include "store/pages/page.h"

namespace vellumo {

std::string ExportNames::lowerCase(std::string_view text) {
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  unicode.toLower(icu::Locale::getRoot());
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

std::string ExportNames::unique(ExportNameSet& set, const std::string& name, std::string_view extension) {
  const std::string lowerExtension = lowerCase(extension);
  const std::string wanted = lowerCase(name) + lowerExtension;
  if (set.keys_.insert(wanted).second) return name;
  int& next = set.nextNumber_.try_emplace(wanted, 2).first->second;
  while (true) {
    std::string candidate = name + " (" + std::to_string(next) + ")";
    ++next;
    if (set.keys_.insert(lowerCase(candidate) + lowerExtension).second) return candidate;
  }
}

std::string ExportNames::pageFileName(const Page& page, const std::string& untitled) {
  std::string title = ExportSpaces::trim(page.title);
  if (title.empty()) title = untitled;
  for (char& c : title) {
    if (c == '#' || c == '^' || c == '[' || c == ']' || c == '|') c = ' ';
  }
  return FileNames::safe(title, untitled);
}

}  // namespace vellumo
