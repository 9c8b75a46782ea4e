/*
 * Brings remotely changed blocks into the loaded editors. applied merges the changed and removed
 * uids into one entry per page and starts a refresh for each page with a loaded editor; refresh
 * reads that page's stored blocks and passes on what arrived and what is gone.
 */
#include "startup/remote_edits.h"

#include <map>
#include <vector>

#include "model/blocks/block.h"
#include "editor/engine/open_editor_cache.h"
#include "store/pages/page_reader.h"
#include "sync/apply/record_adapter.h"

namespace vellumo {

void RemoteEdits::applied(const ApplyEffects& effects) {
  if (!editors_) return;
  std::shared_ptr<OpenEditorCache> editors = editors_();
  if (!editors) return;
  std::map<std::string, std::pair<std::set<std::string>, std::set<std::string>>> pages;
  for (const auto& [page, uids] : effects.changedBlocks) pages[page].first = uids;
  for (const auto& [page, uids] : effects.removedBlocks) pages[page].second = uids;
  for (auto& [page, blocks] : pages) {
    // A page without a loaded editor needs no refresh, but still counts for the backlinks notice
    // below.
    if (!editors->hasLoadedEditor(page)) continue;
    scope_.start(refresh(editors, page, std::move(blocks.first), std::move(blocks.second)), "sync");
  }
  // What counts blocks or lists links outside the editors (the inspector,
  // the backlinks) reads them again.
  if (!pages.empty()) editors->noteBacklinksChanged();
}

QCoro::Task<void> RemoteEdits::refresh(std::shared_ptr<OpenEditorCache> editors, std::string pageUid,
                                       std::set<std::string> changed, std::set<std::string> removed) {
  PageReader reader(database_);
  const std::vector<Block> stored = co_await scope_.await([&] { return reader.blocksOf(pageUid); });
  std::vector<Block> arrived;
  for (const Block& block : stored) {
    if (changed.contains(block.uid)) arrived.push_back(block);
    // Whatever is still stored on the page is not gone: with a and b reported removed and b
    // stored, only a is dropped.
    removed.erase(block.uid);
  }
  const std::vector<std::string> gone(removed.begin(), removed.end());
  if (arrived.empty() && gone.empty()) co_return;
  if (editors->applyRemoteBlocks(pageUid, arrived, gone)) editors->noteExternalEdit();
}

}  // namespace vellumo
