/*
 * Builds complete page records, stamps them and passes them to the store, then brings the title
 * index up to date. Both writes follow the same order: time and stamp first, then the row with its
 * sync report, then the index. They share the session of the caller, so the index changes belong
 * to the same unit of work as the rows.
 */
#include "store/pages/page_repository.h"

#include "platform/clock.h"
#include "store/search_index/search_index_writer.h"
#include "store/engine/new_id.h"
#include "store/sort_key/sort_key.h"
#include "store/write/sync_change_sink.h"
#include "store/pages/title_index.h"

namespace vellumo {

Page PageRepository::create(SqlSession& session, const NewPage& spec) const {
  const Page::Time now = clock_.now();
  Page page;
  page.uid = newId();
  page.parentUid = spec.parentUid;
  page.kind = spec.kind;
  page.collectionUid = spec.collectionUid;
  page.title = spec.title;
  page.icon = spec.icon;
  // Without a given key the page goes after the highest sibling, trashed siblings included; the
  // open upper end means nothing has to follow it.
  page.sortKey = spec.sortKey ? *spec.sortKey
                              : SortKey::between(PageStore::maxSiblingSortKey(session, spec.parentUid), std::nullopt);
  page.isTemplate = spec.isTemplate;
  page.collectionConfig = spec.collectionConfig;
  if (!page.collectionConfig && spec.kind == PageKind::collection) page.collectionConfig = CollectionConfig{};
  page.createdAt = page.updatedAt = page.editedAt = now;
  page.hlc = stamps_.nextStamp();
  page.fullWidth = spec.fullWidth;
  store_.insertPage(session, page);
  SearchIndexWriter::indexPageTitle(session, page.uid, page.title);
  return page;
}

std::vector<Page> PageRepository::saveAll(SqlSession& session, const std::vector<Page>& pages) const {
  const Page::Time now = clock_.now();
  std::vector<Page> stored;
  stored.reserve(pages.size());
  // One output per input in the same order; save depends on this when it takes front() of a
  // one-page list.
  for (const Page& page : pages) stored.push_back(page.copyWith({.updatedAt = now, .hlc = stamps_.nextStamp()}));
  store_.upsertPages(session, stored);
  TitleIndex::update(session, stored);
  return stored;
}

}  // namespace vellumo
