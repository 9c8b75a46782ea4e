// PageRepository: every page write of the program goes through here.
//
// Each write stamps its rows with the clock's time and one fresh clock
// stamp per row, writes them in one batch, reports the entity "page" with
// their uids to sync and re-indexes their titles. All calls run on the
// database worker inside the caller's unit of work (the session passed in),
// so a create or save commits or rolls back with the caller's transaction.
// Database failures are not caught here.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/pages/page.h"
#include "store/pages/page_store.h"

namespace vellumo {

class Clock;
class HlcSource;
class SqlSession;
class StoreContext;

// What a new page is made of; everything else of the record is set by
// PageRepository::create.
struct NewPage {
  PageKind kind = PageKind::page;
  std::string title;  // stored as given; callers normalise typed titles
  std::optional<std::string> parentUid;
  std::optional<std::string> collectionUid;
  std::optional<std::string> icon;
  bool isTemplate = false;
  std::optional<CollectionConfig> collectionConfig;  // none: empty for a collection, none for a page
  std::optional<std::string> sortKey;                // none: after every child of the parent
  bool fullWidth = false;
};

class PageRepository {
 public:
  // Borrows all three, which must outlive this object and be safe to use
  // on the database worker.
  PageRepository(const StoreContext& context, HlcSource& stamps, const Clock& clock)
      : store_(context), stamps_(stamps), clock_(clock) {}
  PageRepository(const PageRepository&) = delete;
  PageRepository& operator=(const PageRepository&) = delete;

  std::optional<Page> byUid(SqlSession& s, const std::string& uid) const { return PageStore::pageByUid(s, uid); }
  std::vector<Page> byUids(SqlSession& s, const std::vector<std::string>& uids) const {
    return PageStore::pagesByUids(s, uids);
  }
  std::vector<std::string> subtreeOf(SqlSession& s, const std::string& uid) const {
    return PageStore::subtreeUids(s, uid);
  }
  std::vector<Page> childrenOf(SqlSession& s, const std::optional<std::string>& parentUid,
                               bool includeTrashed = false) const {
    return PageStore::pagesChildren(s, parentUid, includeTrashed);
  }
  std::vector<Page> trashGroup(SqlSession& s, const std::string& rootUid) const {
    return PageStore::trashGroupPages(s, rootUid);
  }
  std::vector<Page> archiveGroup(SqlSession& s, const std::string& rootUid) const {
    return PageStore::archiveGroupPages(s, rootUid);
  }
  std::optional<std::string> maxFavoriteKey(SqlSession& s) const { return PageStore::maxFavoriteKey(s); }

  // A new page with a new uid, created = updated = edited = now, no cover,
  // no pin, no archive or trash marks; then its title is indexed.
  Page create(SqlSession& session, const NewPage& page) const;
  // Each page with updatedAt = now (one time for the call) and its own
  // fresh stamp in list order; editedAt stays. One batch, one report, then
  // the titles whose index entry differs are indexed again. Answers the
  // stored pages in the given order.
  std::vector<Page> saveAll(SqlSession& session, const std::vector<Page>& pages) const;
  Page save(SqlSession& session, const Page& page) const { return saveAll(session, {page}).front(); }

  const Clock& clock() const { return clock_; }

 private:
  PageStore store_;
  HlcSource& stamps_;
  const Clock& clock_;
};

}  // namespace vellumo
