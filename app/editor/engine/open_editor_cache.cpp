/*
 * Keeps one entry per opened page, loads its content on demand and unloads the least recently used
 * pages after saving them. open() returns a loaded entry, joins a load already running or starts
 * load(), which builds the controller and save queue and then calls evict(). close() flushes and
 * tears that pair down, while open() and further close() calls wait on the entry's closing
 * completion. Eviction leaves the emptied entry in openEditors_ for reuse, whereas closeExcept()
 * erases it. Other calls can change the list and its entries at a co_await, so the code copies or
 * checks state again around one.
 */
#include "editor/engine/open_editor_cache.h"

#include <algorithm>

#include "editor/engine/reading_positions.h"
#include "model/blocks/rich_text.h"
#include "platform/detached_task.h"

namespace vellumo {
namespace {

using namespace std::chrono_literals;

// The uids a page's blocks link to: mentions in text order, then page-link blocks.
std::vector<std::string> linkedUidsOf(const std::vector<Block>& blocks) {
  // Duplicates are dropped and the first appearance fixes the place. Text mentioning B, A and B
  // again plus a page-link block to C gives B, A, C, even when the link block comes first on the
  // page.
  std::vector<std::string> uids;
  auto add = [&](const std::string& uid) {
    if (std::find(uids.begin(), uids.end(), uid) == uids.end()) uids.push_back(uid);
  };
  for (const auto& block : blocks) {
    for (const auto& uid : RichText::pageLinkTargets(block.text)) add(uid);
  }
  for (const auto& block : blocks) {
    if (block.blockType() == BlockType::pageLink) {
      if (auto uid = block.linkedPageUid()) add(*uid);
    }
  }
  return uids;
}

}  // namespace

QCoro::Task<bool> OpenEditor::flush() {
  if (controller) controller->ensureComplete();
  // Without a queue there is nothing to write, which counts as success.
  if (!saveQueue) co_return true;
  co_await saveQueue->flush();
  // close() may reset the queue while this waits, hence the second null test; the result is then
  // false.
  co_return saveQueue && saveQueue->status() != SaveStatus::failed;
}

OpenEditorCache::OpenEditorCache(Services services, const Clock& clock, TimerSource& timers)
    : services_(std::move(services)), clock_(clock), timers_(timers) {}

OpenEditorCache::~OpenEditorCache() = default;

EditorSettings OpenEditorCache::settings() const {
  return services_.editorSettings ? services_.editorSettings() : EditorSettings{};
}

void OpenEditorCache::noteSettingsChanged() {
  const EditorSettings now = settings();
  // Compares with the settings last published, so a call without a real change stays silent. They
  // are stored before publishing, so a subscriber that calls back in finds them equal.
  if (toldSettings_ == now) return;
  toldSettings_ = now;
  settingsChanges_.publish(now);
}

void OpenEditorCache::bumpRevision() {
  ++revision_;
  revisions_.publish(revision_);
}

// A found entry need not be loaded: it may still be loading, or have been emptied by eviction.
// Callers that need the controller check isLoaded() as well.
std::shared_ptr<OpenEditor> OpenEditorCache::entryFor(const std::string& pageUid) const {
  for (const auto& editor : openEditors_) {
    if (editor->pageUid == pageUid) return editor;
  }
  return nullptr;
}

bool OpenEditorCache::hasLoadedEditor(const std::string& pageUid) const {
  const auto editor = entryFor(pageUid);
  return editor && editor->isLoaded();
}

std::size_t OpenEditorCache::loadedCount() const {
  return std::size_t(std::count_if(openEditors_.begin(), openEditors_.end(), [](const auto& e) { return e->isLoaded(); }));
}

QCoro::Task<std::shared_ptr<OpenEditor>> OpenEditorCache::open(std::string pageUid) {
  // A page whose close is running opens only once the close has ended:
  // either it stayed loaded (its final save failed) or it loads afresh.
  while (auto editor = entryFor(pageUid)) {
    if (!editor->closing) break;
    // The copy keeps the completion alive, since close() drops the entry's own pointer before
    // completing it. The loop then looks the entry up again because it may have been erased or be
    // closing anew.
    const auto closing = editor->closing;
    co_await closing->wait();
  }
  if (auto editor = entryFor(pageUid); editor && editor->isLoaded()) {
    editor->lruStamp = ++lruCounter_;
    co_return editor;
  }
  if (auto pending = pendingLoads_.find(pageUid); pending != pendingLoads_.end()) {
    const auto load = pending->second;
    co_await load->done.wait();
    // Everyone who joined the load gets the same exception as the caller that started it.
    if (load->error) std::rethrow_exception(load->error);
    std::shared_ptr<OpenEditor> shared = load->result;  // a copy: co_return would move a member
    co_return shared;
  }
  auto pending = std::make_shared<PendingLoad>();
  // Registered before load() first suspends, so a second open() of the page joins this load
  // instead of building another controller.
  pendingLoads_[pageUid] = pending;
  try {
    pending->result = co_await load(pageUid);
  } catch (...) {
    pending->error = std::current_exception();
  }
  // Erased before the waiters wake, on failure too, so a later open() starts a fresh load rather
  // than joining a finished one.
  pendingLoads_.erase(pageUid);
  pending->done.complete();
  if (pending->error) std::rethrow_exception(pending->error);
  std::shared_ptr<OpenEditor> loaded = pending->result;
  co_return loaded;
}

// Returns true when at least one uid was new and has been recorded, even if no page was found for
// it.
QCoro::Task<bool> OpenEditorCache::loadLinkedPages(std::shared_ptr<OpenEditor> editor,
                                                   std::vector<std::string> pageUids) {
  std::vector<std::string> unknown;
  for (const std::string& uid : pageUids) {
    if (!editor->linkedPages.contains(uid) && std::find(unknown.begin(), unknown.end(), uid) == unknown.end()) {
      unknown.push_back(uid);
    }
  }
  if (unknown.empty()) co_return false;
  std::map<std::string, std::optional<std::string>> found;
  // An entry without a title marks a page as missing or trashed. It also makes the uid known, so
  // the next call does not ask for it again.
  for (const std::string& uid : unknown) found[uid] = std::nullopt;
  if (services_.pagesByUids) {
    for (const auto& page : co_await services_.pagesByUids(unknown)) {
      if (page.trashed) continue;
      found[page.uid] = page.title;
      if (page.icon) editor->linkedIcons.emplace(page.uid, *page.icon);
    }
  }
  // Entries that arrived meanwhile stay as they are.
  editor->linkedPages.merge(found);
  co_return true;
}

QCoro::Task<std::shared_ptr<OpenEditor>> OpenEditorCache::load(std::string pageUid) {
  auto editor = entryFor(pageUid);
  if (!editor) {
    editor = std::make_shared<OpenEditor>();
    editor->pageUid = pageUid;
    // Listed before the first wait, so closeExcept() can remove a page that is still loading; the
    // entry check after the waits notices that.
    openEditors_.push_back(editor);
  }
  const EditorSettings current = settings();
  std::shared_ptr<PerfSpan> trace =
      services_.startPageOpenTrace ? services_.startPageOpenTrace() : std::make_shared<NoopPerfSpan>();
  auto segment = trace->child(PerfSegment::blocksLoad);
  std::vector<Block> blocks = co_await services_.blocksOf(pageUid);
  segment->finish();
  std::optional<std::string> reveal;
  if (current.restoreReadingPosition && services_.readingPositions) {
    const std::shared_ptr<ReadingPositions> positions = services_.readingPositions();
    auto reading = positions->load(pageUid);
    reveal = co_await std::move(reading);
  }
  std::map<std::string, std::optional<std::string>> linked;
  std::map<std::string, std::string> icons;
  const auto linkedUids = linkedUidsOf(blocks);
  // Each uid starts without a title, so pages that are trashed or not returned still have an
  // entry.
  for (const auto& uid : linkedUids) linked[uid] = std::nullopt;
  if (!linkedUids.empty() && services_.pagesByUids) {
    for (const auto& page : co_await services_.pagesByUids(linkedUids)) {
      if (page.trashed) continue;
      linked[page.uid] = page.title;
      if (page.icon) icons[page.uid] = *page.icon;
    }
  }
  // The caller then gets the entry without a controller or queue from this load.
  if (entryFor(pageUid) != editor) co_return editor;  // closed while loading

  editor->linkedPages = std::move(linked);
  editor->linkedIcons = std::move(icons);
  EditorHost host;
  // The editor owns the controller that receives this host, so a strong pointer here could make
  // them keep each other alive. The lock inside the callback holds the editor until the paste
  // ends.
  std::weak_ptr<OpenEditor> weak = editor;
  host.pasteFiles = [weak]() -> QCoro::Task<bool> {
    auto held = weak.lock();
    if (!held || !held->pasteFiles) co_return false;
    co_return co_await held->pasteFiles();
  };
  host.markdownShortcuts = current.markdownShortcuts;
  host.timers = &timers_;
  auto controller = std::make_shared<EditorController>(pageUid, std::move(host), clock_);
  // Counted now because the blocks are moved into the controller next.
  const auto count = std::int64_t(blocks.size());
  controller->load(std::move(blocks), reveal);
  auto queue = std::make_shared<BlockSaveQueue>(pageUid, services_.save, timers_);
  // Attached only after load(), so the queue is not yet listening while the stored blocks are put
  // in.
  queue->attach(controller->changes());
  if (editor->controller) editor->controller->dispose();
  editor->controller = std::move(controller);
  editor->saveQueue = std::move(queue);
  editor->lruStamp = ++lruCounter_;
  evict(pageUid);
  bumpRevision();
  // The trace ends once the first frame could be drawn.
  editor->traceTimer = timers_.start(0ms, [trace, count] {
    trace->finish(PerfOutcome::ok, {{PerfAttribute::blocksBucket, blocksBucket(count)}});
  });
  co_return editor;
}

// Goes from the oldest stamp up and closes editors until the excess is used up. With kMaxLoaded +
// 2 loaded, the two oldest that may go are closed. Skipped editors do not lower the excess, so
// more than kMaxLoaded can stay loaded when too few qualify.
void OpenEditorCache::evict(const std::string& keep) {
  std::vector<std::shared_ptr<OpenEditor>> loaded;
  for (const auto& editor : openEditors_) {
    if (editor->isLoaded()) loaded.push_back(editor);
  }
  std::stable_sort(loaded.begin(), loaded.end(), [](const auto& a, const auto& b) { return a->lruStamp < b->lruStamp; });
  // Signed, because the difference is negative while there is still room.
  auto excess = std::int64_t(loaded.size()) - std::int64_t(kMaxLoaded);
  for (const auto& editor : loaded) {
    if (excess < 1) break;
    if (editor->pageUid == keep) continue;
    // A failed save means the editor holds work that is not in the store.
    if (editor->saveQueue && editor->saveQueue->status() == SaveStatus::failed) continue;
    if (editor->isShown()) continue;
    // Detached, so opening a page does not wait for the saves of the evicted ones.
    startDetached(dispose(editor), "editor");
    --excess;
  }
}

// Returns false when the final save failed and the editor was kept. Closes of one editor run one
// after another, and closing an entry with neither controller nor queue succeeds at once.
QCoro::Task<bool> OpenEditorCache::close(std::shared_ptr<OpenEditor> editor) {
  while (editor->closing) {
    const auto running = editor->closing;
    co_await running->wait();
  }
  auto closing = std::make_shared<Completion>();
  editor->closing = closing;
  // Taken out of the entry for the length of the close; this local keeps the controller alive
  // across the flush and allows it to be put back if saving fails.
  std::shared_ptr<EditorController> controller = std::move(editor->controller);
  // A paste still landing ends where it is: what landed is saved below.
  if (controller) controller->stopPaste();
  if (controller) controller->ensureComplete();
  BlockSaveQueue* queue = editor->saveQueue.get();
  bool failed = false;
  if (queue != nullptr) {
    co_await queue->flush();
    failed = queue->status() == SaveStatus::failed;
  }
  bool closed = true;
  if (failed) {
    // The unsaved work stays with its editor, which stays loaded.
    editor->controller = std::move(controller);
    closed = false;
  } else {
    // Only the queue flushed above is disposed, not one that took its place during the wait.
    if (queue != nullptr && editor->saveQueue.get() == queue) {
      editor->saveQueue->dispose();
      editor->saveQueue.reset();
    }
    if (controller) controller->dispose();
    controller.reset();
  }
  // Cleared before completing, because the waiters test this field again when they wake.
  editor->closing.reset();
  closing->complete();
  co_return closed;
}

QCoro::Task<void> OpenEditorCache::dispose(std::shared_ptr<OpenEditor> editor) {
  co_await close(std::move(editor));
  bumpRevision();
}

QCoro::Task<void> OpenEditorCache::closeExcept(std::set<std::string> keep) {
  bool tried = false;
  // A copy, since entries are erased below and the list can change during each wait. An editor
  // whose save failed stays listed.
  const auto editors = openEditors_;
  for (const auto& editor : editors) {
    if (keep.count(editor->pageUid) != 0) continue;
    tried = true;
    if (co_await close(editor)) std::erase(openEditors_, editor);
  }
  // One revision covers the whole batch, and it is published even if no close succeeded.
  if (tried) bumpRevision();
}

QCoro::Task<bool> OpenEditorCache::flushAll() {
  bool all = true;
  const auto editors = openEditors_;
  for (const auto& editor : editors) {
    // Awaited before it is combined with the total, so one failure does not keep the remaining
    // editors from being flushed.
    const bool ok = co_await editor->flush();
    all = all && ok;
  }
  co_return all;
}

bool OpenEditorCache::applyRemoteBlocks(const std::string& pageUid, const std::vector<Block>& changed,
                                        const std::vector<std::string>& deletedUids) {
  const auto editor = entryFor(pageUid);
  if (!editor || !editor->isLoaded()) return false;
  // Blocks with local changes not yet written, or being written now, keep
  // the local version: it is what the store will hold after the save.
  std::set<std::string> local;
  if (editor->saveQueue) {
    local = editor->saveQueue->pendingUids();
    const auto inFlight = editor->saveQueue->inFlightUids();
    local.insert(inFlight.begin(), inFlight.end());
  }
  // With a and b changed remotely and b pending locally, only a is applied. Deletions are filtered
  // the same way, so a block being edited is not removed.
  std::vector<Block> blocks;
  for (const auto& block : changed) {
    if (local.count(block.uid) == 0) blocks.push_back(block);
  }
  std::vector<std::string> deleted;
  for (const auto& uid : deletedUids) {
    if (local.count(uid) == 0) deleted.push_back(uid);
  }
  editor->controller->applyRemote(std::move(blocks), deleted);
  // True means a loaded editor took the call, even if every change was filtered out.
  return true;
}

QCoro::Task<void> OpenEditorCache::saveReadingPosition(std::string pageUid,
                                                       std::optional<std::string> firstVisibleBlockUid) {
  if (!settings().restoreReadingPosition || !services_.readingPositions) co_return;
  if (!hasLoadedEditor(pageUid) || !firstVisibleBlockUid) co_return;
  // This reference keeps the positions object alive until the save has ended.
  const std::shared_ptr<ReadingPositions> positions = services_.readingPositions();
  auto saving = positions->save(pageUid, *firstVisibleBlockUid);
  co_await std::move(saving);
}

QCoro::Task<void> OpenEditorCache::saveShownReadingPositions() {
  // The positions are all read before the first wait, so later changes to the list cannot disturb
  // the loop. A page unloaded meanwhile is skipped by the check in saveReadingPosition().
  std::vector<std::pair<std::string, std::optional<std::string>>> shown;
  for (const auto& editor : openEditors_) {
    if (editor->isLoaded() && editor->firstVisibleBlockUid) {
      shown.emplace_back(editor->pageUid, editor->firstVisibleBlockUid());
    }
  }
  for (auto& [pageUid, blockUid] : shown) {
    auto saving = saveReadingPosition(pageUid, blockUid);
    co_await std::move(saving);
  }
}

}  // namespace vellumo
