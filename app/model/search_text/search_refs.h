// SearchRefs: the reference strings that name every row of the search index.
//
// The first letter is the row's kind: "t:" + page uid for a title, "b:" +
// block uid for a block's text, "p:" + page uid + ":" + property uid for one
// property value of one page. Uids are 32 hex digits, so the parts sit at
// fixed positions and stored SQL cuts them out by position.
#pragma once

#include <string>
#include <string_view>

namespace vellumo {

struct SearchRefs {
  // Where the property uid starts in a value reference, as the 1-based
  // position SQL's substr(ref, 36) takes: after "p:", 32 digits and ":".
  static constexpr int kPropertyUidSqlPosition = 36;

  static std::string titleRef(std::string_view pageUid);
  static std::string blockRef(std::string_view blockUid);
  static std::string propertyValue(std::string_view pageUid, std::string_view propertyUid);
};

}  // namespace vellumo
