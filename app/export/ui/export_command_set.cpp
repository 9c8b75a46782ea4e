/*
 * Builds the three export services, ties them into one ExportCommands object and links page export
 * to the open editors. The services are made first because the commands hold references to them.
 * Without an editor cache savePage stays empty, so exportPage skips its saving step.
 */
#include "export/ui/export_command_set.h"

#include "editor/engine/open_editor_cache.h"
#include "platform/clock.h"
#include "ui_services/action_host.h"

namespace vellumo {

ExportCommandSet::ExportCommandSet(Parts parts)
    : clock_(std::move(parts.clock)), host_(std::move(parts.host)), editors_(std::move(parts.editors)) {
  workspace_ = std::make_unique<ExportService>(parts.places, *clock_);
  pages_ = std::make_unique<MarkdownExportService>(parts.places, *clock_);
  collections_ = std::make_unique<CsvExportService>(parts.places);
  // Reads the members, since `parts` has given up its pointers by now.
  ExportCommandDeps deps{*workspace_, *pages_, *collections_, *host_, saveLocations_, *clock_, {}, {}, {}};
  if (editors_) {
    deps.savePage = [editors = editors_](std::string pageUid) -> QCoro::Task<bool> {
      // `editor` lives in the coroutine's frame and keeps the editor alive while the flush is
      // awaited; a page without one has nothing to save.
      const std::shared_ptr<OpenEditor> editor = editors->entryFor(pageUid);
      if (!editor) co_return true;
      auto flushing = editor->flush();
      co_return co_await std::move(flushing);
    };
  }
  commands_ = std::make_unique<ExportCommands>(std::move(deps));
}

bool ExportCommandSet::hasOpenEditor(const std::string& pageUid) const {
  return editors_ && editors_->hasLoadedEditor(pageUid);
}

}  // namespace vellumo
