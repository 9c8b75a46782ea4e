/*
 * Runs one backlink query through the database, in a closure that owns its uid instead of
 * referring to the caller's.
 */
#include "store/pages/load_backlinks.h"

#include "store/engine/app_database.h"

namespace vellumo {

QCoro::Task<std::vector<Backlink>> LoadBacklinks::call(std::string pageUid) {
  return database_.run(
      [uid = std::move(pageUid)](SqlSession& session) { return LinkQueries::backlinksOf(session, uid); });
}

}  // namespace vellumo
