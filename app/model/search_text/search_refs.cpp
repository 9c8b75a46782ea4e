/*
 * Joins a kind letter and the given uids into index references; the uids go in unchecked, so
 * callers must pass the fixed-length form.
 */
#include "model/search_text/search_refs.h"

namespace vellumo {

std::string SearchRefs::titleRef(std::string_view pageUid) { return "t:" + std::string(pageUid); }

std::string SearchRefs::blockRef(std::string_view blockUid) { return "b:" + std::string(blockUid); }

std::string SearchRefs::propertyValue(std::string_view pageUid, std::string_view propertyUid) {
  return "p:" + std::string(pageUid) + ":" + std::string(propertyUid);
}

}  // namespace vellumo
