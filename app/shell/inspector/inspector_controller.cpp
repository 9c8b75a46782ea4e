#include "shell/inspector/inspector_controller.h"

#include <exception>

#include "log/diagnostic_log.h"
#include "editor/engine/open_editor_cache.h"

namespace vellumo {
namespace {

constexpr const char* kInspectorArea = "inspector";

}  // namespace

InspectorController::InspectorController(std::string pageUid, InspectorSources sources,
                                         std::shared_ptr<OpenEditorCache> editors)
    : pageUid_(std::move(pageUid)), sources_(std::move(sources)), editors_(std::move(editors)) {}

InspectorController::~InspectorController() { close(); }

void InspectorController::start() {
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
  closed_ = true;
  pageWatch_.cancel();
  externalEdits_.reset();
}

QCoro::Task<std::vector<Block>> InspectorController::currentBlocks() {
  std::shared_ptr<OpenEditor> editor = editors_ ? editors_->entryFor(pageUid_) : nullptr;
  if (editor && editor->isLoaded() && editor->controller->isLoaded()) {
    // The document as it is now: edits the save queue still holds count.
    co_return editor->controller->sync().draftsFor();
  }
  co_return co_await scope().await([&] { return sources_.blocksOf(pageUid_); });
}

QCoro::Task<void> InspectorController::load(std::optional<Page> page) {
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
    throw;
  } catch (...) {
    DiagnosticLog::record(kInspectorArea, std::current_exception());
    co_return;
  }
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
  co_await scope().await([&] { return load(std::move(page)); });
}

}  // namespace vellumo
