/*
 * Writes a page and its blocks in one unit of work. The page is created first, since each block
 * carries its uid. The specs then become blocks and go to the block store as a single change set.
 */
#include "store/pages/create_guide_page.h"

#include "platform/clock.h"
#include "store/engine/new_id.h"
#include "store/pages/page_labels.h"
#include "store/pages/page_repository.h"
#include "store/pages/page_title.h"
#include "store/write/save_blocks.h"
#include "store/sort_key/sort_key.h"
#include "store/write/unit_of_work.h"

namespace vellumo {

QCoro::Task<Page> CreateGuidePage::call(std::string title, std::vector<GuideBlockSpec> specs) {
  return unitOfWork_.runLabelled(page_labels::kPages, [this, title = std::move(title),
                                                       specs = std::move(specs)](SqlSession& session) {
    const Page page = pages_.create(
        session, {.kind = PageKind::page, .title = PageTitle::normalize(title), .icon = std::string(kIcon)});
    // One reading of the clock serves all blocks, so their created and updated times are equal.
    const Page::Time now = pages_.clock().now();
    // keys[i] goes with specs[i], so the list must hold at least one key per spec.
    const std::vector<std::string> keys = SortKey::spread(static_cast<int>(specs.size()));
    BlockChanges changes{.pageUid = page.uid};
    for (std::size_t i = 0; i < specs.size(); ++i) {
      changes.upserted.push_back(Block{.uid = newId(),
                                       .pageUid = page.uid,
                                       .sortKey = keys[i],
                                       .depth = specs[i].depth,
                                       .type = specs[i].type,
                                       .text = specs[i].text,
                                       .props = specs[i].props,
                                       .createdAt = now,
                                       .updatedAt = now,
                                       .hlc = ""});
    }
    // An empty spec list adds no block, so the write is skipped and the page stands alone.
    if (!changes.empty()) blocks_.write(session, changes);
    return page;
  });
}

}  // namespace vellumo
