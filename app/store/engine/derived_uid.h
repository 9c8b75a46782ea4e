// DerivedUid: record ids computed from the ids that identify a record, so
// every device derives the same id for the same property value or relation
// link.
#pragma once

#include <string>
#include <string_view>

namespace vellumo {

struct DerivedUid {
  // The first 32 lower-case hex digits of the SHA-256 of the UTF-8 `text`.
  static std::string of(std::string_view text);
  // of("vellumo.value." + pageUid + "." + propertyUid)
  static std::string propertyValue(std::string_view pageUid, std::string_view propertyUid);
  // of("vellumo.relation." + fromPageUid + "." + propertyUid + "." + toPageUid)
  static std::string relationLink(std::string_view fromPageUid, std::string_view propertyUid,
                                  std::string_view toPageUid);
};

}  // namespace vellumo
