// CollectionEntryReader: the live entries of a collection, read once on the
// database worker (the pages a relation filter can name and the titles its
// rows show). A database failure reaches the caller.
#pragma once

#include <QCoroTask>

#include <string>
#include <vector>

#include "store/pages/page.h"

namespace vellumo {

class AppDatabase;

class CollectionEntryReader {
 public:
  // Borrows `database`, which must outlive this object and every read it
  // started.
  explicit CollectionEntryReader(AppDatabase& database) : database_(database) {}

  // Not trashed, not templates, not archived; by sort key, then uid.
  QCoro::Task<std::vector<Page>> entriesOf(std::string collectionUid);

 private:
  AppDatabase& database_;
};

}  // namespace vellumo
