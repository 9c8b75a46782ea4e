/*
 * Lists a collection's entries and templates and creates new entries in it. AddCollectionEntry
 * chooses between the two ways to create: with a template uid it hands over to EntryFromTemplate,
 * otherwise to CreateCollectionEntry::write(). Both write methods work on a session already inside
 * a unit of work, which lets the call() methods supply the unit and its label.
 */
#include "store/pages/collection_entries.h"

#include "store/pages/entry_from_template.h"
#include "store/pages/page_labels.h"
#include "store/write/page_op_exception.h"
#include "store/pages/page_repository.h"
#include "store/engine/sql_session.h"
#include "store/write/unit_of_work.h"

namespace vellumo {
namespace {

// The uid breaks ties between equal sort keys, so the order is the same on each read.
constexpr const char* kEntriesOf =
    "SELECT * FROM pages WHERE collection_uid = ? AND trashed_at IS NULL AND is_template = 0 AND archived_at IS NULL "
    "ORDER BY sort_key, uid";

}  // namespace

std::vector<Page> CollectionEntries::entriesOf(SqlSession& session, const std::string& collectionUid) {
  return Page::fromSqlRows(session.select(kEntriesOf, {collectionUid}));
}

std::vector<Page> CollectionTemplates::of(SqlSession& session, const std::string& collectionUid) {
  return PageStore::templatesOf(session, collectionUid);
}

// The configured uid may name a template that is no longer live, so it is looked up among the live
// ones rather than returned directly. If the config names t1 and only t2 is live, the answer is
// none.
std::optional<std::string> CollectionTemplates::defaultFor(SqlSession& session, const Page& collection) {
  if (!collection.collectionConfig || !collection.collectionConfig->defaultTemplate) return std::nullopt;
  const std::string& wanted = *collection.collectionConfig->defaultTemplate;
  for (const Page& t : of(session, collection.uid)) {
    if (t.uid == wanted) return wanted;
  }
  return std::nullopt;
}

QCoro::Task<Page> CreateCollectionEntry::call(std::string collectionUid, bool isTemplate, std::string title) {
  // The arguments are moved into the lambda because it may run after call() has returned, when the
  // parameters are gone.
  return unitOfWork_.runLabelled(page_labels::kCollections,
                                 [this, collectionUid = std::move(collectionUid), isTemplate,
                                  title = std::move(title)](SqlSession& session) {
                                   return write(session, collectionUid, isTemplate, title);
                                 });
}

// Expects to run inside the caller's unit. The collection is checked on the same session that
// creates the page, and the throw comes before anything is written. An archived collection passes
// the check.
Page CreateCollectionEntry::write(SqlSession& session, const std::string& collectionUid, bool isTemplate,
                                  const std::string& title) const {
  const std::optional<Page> collection = pages_.byUid(session, collectionUid);
  if (!collection || !collection->isCollection() || collection->isTrashed()) {
    throw PageOpException(PageOpException::kCollectionMissing);
  }
  // Both uids must be set: the parent places the page in the tree, while entriesOf() finds it by
  // the collection uid alone.
  return pages_.create(session, {.kind = PageKind::page,
                                 .title = title,
                                 .parentUid = collectionUid,
                                 .collectionUid = collectionUid,
                                 .isTemplate = isTemplate});
}

QCoro::Task<Page> AddCollectionEntry::call(std::string collectionUid, std::optional<std::string> templateUid) {
  return unitOfWork_.runLabelled(page_labels::kCollections,
                                 [this, collectionUid = std::move(collectionUid),
                                  templateUid = std::move(templateUid)](SqlSession& session) {
                                   // Only the template's uid is handed on here; collectionUid is
                                   // used just for a blank entry.
                                   if (templateUid) return fromTemplate_.write(session, *templateUid);
                                   // create_.write() opens no nested unit itself, so the blank
                                   // entry gets one here.
                                   return UnitOfWork::nested(session, [&](SqlSession& s) {
                                     return create_.write(s, collectionUid, false, "");
                                   });
                                 });
}

}  // namespace vellumo
