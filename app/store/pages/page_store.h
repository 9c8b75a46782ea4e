// PageStore: the table-level reads and writes of pages.
//
// Runs on the database worker inside the caller's unit of work (the session
// passed in) and opens no transaction of its own. Writes report the entity
// "page" to sync through the store context; stamping them is the caller's
// (PageRepository). Reads map every row through Page::fromSql, apart from
// the page heads, which read a few columns only.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "store/engine/sql_cursor.h"
#include "store/pages/page.h"

namespace vellumo {

class SqlRow;
class SqlSession;
class StoreContext;

class PageStore {
 public:
  static constexpr const char* kEntity = "page";

  // Borrows `context`, which must outlive this object.
  explicit PageStore(const StoreContext& context) : context_(context) {}
  PageStore(const PageStore&) = delete;
  PageStore& operator=(const PageStore&) = delete;

  static std::optional<Page> pageByUid(SqlSession& session, const std::string& uid);
  // Each uid once, in slices of 500; missing uids are absent; no order is
  // promised within a slice.
  static std::vector<Page> pagesByUids(SqlSession& session, const std::vector<std::string>& uids);
  // The same pages with only uid, kind, collection uid, title, edit time
  // and archive time read, every other field at its default: what a list
  // of results shows and filters by, for a fraction of a whole row's cost.
  static std::vector<Page> headsByUids(SqlSession& session, const std::vector<std::string>& uids);
  // Those columns of the pages table under the alias p, named apart from
  // any of its own, for statements that read heads along with their rows;
  // headFromCursor reads them from column `first` on.
  static constexpr const char* kHeadColumns =
      "p.uid AS head_uid, p.kind AS head_kind, p.collection_uid AS head_collection_uid, p.title AS head_title, "
      "p.edited_at AS head_edited_at, p.archived_at AS head_archived_at";
  static Page headFromCursor(const SqlCursor& row, int first);
  // Every descendant, trashed, archived, entries and templates included;
  // the page itself only when it lies on a parent cycle. One recursive
  // statement; a cycle ends it because repeats are dropped.
  static std::vector<std::string> subtreeUids(SqlSession& session, const std::string& uid);
  // Children by sort key, then uid; none asks for the top level.
  static std::vector<Page> pagesChildren(SqlSession& session, const std::optional<std::string>& parentUid,
                                         bool includeTrashed);
  // The greatest valid sort key among every child of the parent, trashed
  // ones too (damaged keys are passed over with a warning).
  static std::optional<std::string> maxSiblingSortKey(SqlSession& session, const std::optional<std::string>& parentUid);
  // The greatest valid favourite key of any page, trashed and archived ones
  // too.
  static std::optional<std::string> maxFavoriteKey(SqlSession& session);
  static std::vector<Page> trashGroupPages(SqlSession& session, const std::string& rootUid);
  static std::vector<Page> archiveGroupPages(SqlSession& session, const std::string& rootUid);
  // The collection's live templates by sort key, then uid.
  static std::vector<Page> templatesOf(SqlSession& session, const std::string& collectionUid);

  // Inserts the full row, or replaces every column of an existing row with
  // the same uid; then reports it.
  void insertPage(SqlSession& session, const Page& page) const;
  // The same for each page in list order in one batch, then one report.
  void upsertPages(SqlSession& session, const std::vector<Page>& pages) const;

 private:
  const StoreContext& context_;
};

}  // namespace vellumo
