// RelationCandidates: the pages a relation editor offers to link: the live
// entries of the relation's target collection (not in the trash, not
// templates, not archived), by sort key, then uid. Read on the database
// worker; answers on the calling thread.
#pragma once

#include <QCoroTask>

#include <string>
#include <vector>

#include "model/properties/linked_page.h"

namespace vellumo {

class AppDatabase;

struct RelationCandidates {
  static QCoro::Task<std::vector<LinkedPage>> of(AppDatabase& database, std::string collectionUid);
};

}  // namespace vellumo
