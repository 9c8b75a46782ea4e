/*
 * Brings a page's links under one relation property to the wanted targets by writing only the
 * difference, and mirrors each change on the paired property when there is one.
 */
#include "store/collections/relation_editor.h"

#include <map>
#include <set>

#include "model/collections/property_config.h"
#include "store/collections/collection_repository.h"
#include "store/write/page_op_exception.h"
#include "store/pages/page_store.h"

namespace vellumo {

void RelationEditor::setTargets(SqlSession& session, const std::string& pageUid, const PropertyDef& property,
                                const std::vector<std::string>& targetUids) const {
  std::vector<std::string> current;
  for (const RelationLink& link : repository_.linksFrom(session, pageUid, property.uid)) {
    current.push_back(link.toPageUid);
  }
  // Both loops below look pages up, so the current and the wanted ones are read together.
  std::vector<std::string> lookup = current;
  lookup.insert(lookup.end(), targetUids.begin(), targetUids.end());
  std::map<std::string, Page> pages;
  for (Page& page : PageStore::pagesByUids(session, lookup)) {
    std::string uid = page.uid;
    pages.emplace(std::move(uid), std::move(page));
  }
  const std::optional<std::string> target = PropertyConfig::target(property.config);
  const std::optional<std::string> pair = PropertyConfig::pair(property.config);
  const std::set<std::string> linked(current.begin(), current.end());
  const std::set<std::string> wanted(targetUids.begin(), targetUids.end());

  for (const std::string& uid : targetUids) {
    // A target already linked is not checked again, so a page trashed since does not fail the
    // edit. From A, B to B, C, only C is checked and added, B stays untouched and A is removed.
    if (linked.count(uid)) continue;
    const auto page = pages.find(uid);
    if (page == pages.end() || page->second.isTrashed() || !target || page->second.collectionUid != *target) {
      throw PageOpException(PageOpException::kRelationTarget);
    }
    repository_.addRelationLink(session, pageUid, property.uid, uid);
    if (pair) repository_.addRelationLink(session, uid, *pair, pageUid);
  }
  for (const std::string& uid : current) {
    if (wanted.count(uid)) continue;
    const auto page = pages.find(uid);
    // A link to a trashed page stays even when it is not wanted; a link whose page is not found is
    // removed.
    if (page != pages.end() && page->second.isTrashed()) continue;
    repository_.removeRelationLink(session, pageUid, property.uid, uid);
    if (pair) repository_.removeRelationLink(session, uid, *pair, pageUid);
  }
}

}  // namespace vellumo
