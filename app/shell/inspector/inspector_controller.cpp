/*
 * Gathers the blocks, statistics, ancestors, backlinks, attachment size and collection of one page
 * and publishes them together as one state. A change from the page watch goes straight to load; an
 * edit signalled by the editor cache goes through reload, which reads the page first. Loads may
 * overlap, so each takes a generation number and only the newest may publish its result.
 */
#include "shell/inspector/inspector_controller.h"

#include <exception>
#include <optional>
#include <unordered_map>

#include "log/diagnostic_log.h"
#include "editor/engine/block_save_queue.h"
#include "editor/engine/open_editor_cache.h"

namespace vellumo {
namespace {

constexpr const char* kInspectorArea = "inspector";

// The blocks with the changes applied: upserts take their block's place or
// come after the rest, removed blocks go.
void withChanges(std::vector<Block>& blocks, const BlockChanges& changes) {
  // With stored blocks A, B, C, B removed and C and D upserted, the result is A, the new C, then
  // D. Removal comes first, so a block that is both removed and upserted moves to the end.
  std::erase_if(blocks, [&changes](const Block& block) { return changes.removed.contains(block.uid); });
  std::unordered_map<std::string, const Block*> upserted;
  for (const Block& draft : changes.upserted) upserted.emplace(draft.uid, &draft);
  for (Block& block : blocks) {
    if (const auto it = upserted.find(block.uid); it != upserted.end()) {
      block = *it->second;
      // Erased once placed, so what stays in the map is exactly what has no stored block.
      upserted.erase(it);
    }
  }
  // Goes through the draft list and not the map, whose order is arbitrary, so new blocks are
  // appended in the order of the changes.
  for (const Block& draft : changes.upserted) {
    if (upserted.contains(draft.uid)) blocks.push_back(draft);
  }
}

}  // namespace

InspectorController::InspectorController(std::string pageUid, InspectorSources sources,
                                         std::shared_ptr<OpenEditorCache> editors)
    : pageUid_(std::move(pageUid)), sources_(std::move(sources)), editors_(std::move(editors)) {}

InspectorController::~InspectorController() { close(); }

void InspectorController::start() {
  // A second start while the watch is active does nothing, and a closed controller cannot be
  // started again.
  if (closed_ || pageWatch_.active()) return;
  pageWatch_ = sources_.watchPage(pageUid_, scope().bind([this](std::optional<Page> page) {
    scope().start(load(std::move(page)), kInspectorArea);
  }));
  if (editors_) {
    externalEdits_ = editors_->externalEdits().subscribe(
        scope().bind([this](const int&) { scope().start(reload(), kInspectorArea); }));
  }
}

void InspectorController::close() {
  // A load still under way reads this flag before it publishes.
  closed_ = true;
  pageWatch_.cancel();
  externalEdits_.reset();
}

QCoro::Task<std::vector<Block>> InspectorController::currentBlocks() {
  std::shared_ptr<OpenEditor> editor = editors_ ? editors_->entryFor(pageUid_) : nullptr;
  // The page as edited: what its open editor's save queue still holds goes
  // over the stored blocks. Taken before the read, so that a save ending
  // meanwhile is in one or the other; the editor's document is not walked
  // (nor a long page still coming in completed) on the UI thread.
  std::optional<BlockChanges> unsaved;
  if (editor && editor->isLoaded() && editor->saveQueue) unsaved = editor->saveQueue->unsaved();
  std::vector<Block> stored = co_await scope().await([&] { return sources_.blocksOf(pageUid_); });
  if (unsaved) withChanges(stored, *unsaved);
  co_return stored;
}

QCoro::Task<void> InspectorController::load(std::optional<Page> page) {
  // If load 4 is still waiting when load 5 begins, 4 finds the counter at 5 when it finishes and
  // drops its result. The number is taken before the check for a missing page, so notFound is not
  // overwritten by an older load either.
  const std::uint64_t generation = ++generation_;
  if (!page) {
    if (!closed_) setState(InspectorState{.status = InspectorStatus::notFound});
    co_return;
  }
  InspectorState next{.status = InspectorStatus::ready, .page = page};
  try {
    std::vector<Block> blocks = co_await scope().await([&] { return currentBlocks(); });
    next.stats = co_await scope().await([&] { return sources_.computeStats(*page, std::move(blocks)); });
    next.ancestors = co_await scope().await([&] { return sources_.ancestorsOf(*page); });
    next.backlinks = co_await scope().await([&] { return sources_.loadBacklinks(pageUid_); });
    const std::vector<Attachment> attachments = co_await scope().await([&] { return sources_.attachmentsOf(pageUid_); });
    for (const Attachment& attachment : attachments) next.attachmentBytes += attachment.size;
    if (page->collectionUid) {
      next.collection = co_await scope().await([&] { return sources_.pageByUid(*page->collectionUid); });
    }
  } catch (const ScopeEnded&) {
    // The end of the scope is no failure: it is passed on unlogged, ahead of the handler that
    // would record it.
    throw;
  } catch (...) {
    DiagnosticLog::record(kInspectorArea, std::current_exception());
    // One failed step gives up the whole load, and the state published before stays in place.
    co_return;
  }
  // Checked after the last await, since a newer load or close can come in during any of them.
  if (generation != generation_ || closed_) co_return;
  setState(std::move(next));
}

QCoro::Task<void> InspectorController::reload() {
  std::optional<Page> page;
  try {
    page = co_await scope().await([&] { return sources_.pageByUid(pageUid_); });
  } catch (const ScopeEnded&) {
    throw;
  } catch (...) {
    DiagnosticLog::record(kInspectorArea, std::current_exception());
    co_return;
  }
  // A page that no longer exists arrives as none, and load turns it into notFound.
  co_await scope().await([&] { return load(std::move(page)); });
}

}  // namespace vellumo
