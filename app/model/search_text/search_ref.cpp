/*
 * Builds index row references whose leading letter gives the kind of row, so a page and a block
 * with equal uids still get different references.
 */
#include "model/search_text/search_ref.h"

namespace vellumo {

std::string SearchRef::titleRef(std::string_view pageUid) { return "t:" + std::string(pageUid); }

std::string SearchRef::blockRef(std::string_view blockUid) { return "b:" + std::string(blockUid); }

std::string SearchRef::propertyValue(std::string_view pageUid, std::string_view propertyUid) {
  return "p:" + std::string(pageUid) + ":" + std::string(propertyUid);
}

}  // namespace vellumo
