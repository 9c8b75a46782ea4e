// What the relation editor reads and writes through, and the page it asks
// to open as it closes.
#pragma once

#include <QCoroTask>

#include <functional>
#include <string>
#include <vector>

#include "model/properties/linked_page.h"
#include "model/collections/property_def.h"
#include "model/collections/relation_target_info.h"

namespace vellumo {

struct RelationEditorPorts {
  // The live entries of a collection, by sort key.
  std::function<QCoro::Task<std::vector<LinkedPage>>(std::string collectionUid)> candidates;
  std::function<QCoro::Task<RelationTargetInfo>(PropertyDef relation)> info;
  // Makes an entry of a collection with the title (may fail).
  std::function<QCoro::Task<LinkedPage>(std::string collectionUid, std::string title)> createEntry;
};

// The page the user asked to open from the editor, which then closes.
struct OpenRelatedPage {
  std::string pageUid;
  bool inNewTab = false;
  friend bool operator==(const OpenRelatedPage&, const OpenRelatedPage&) = default;
};

}  // namespace vellumo
