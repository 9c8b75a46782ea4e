#include "export/ui/export_command_set.h"

#include "attachments/attachment_files.h"
#include "log/app_folders.h"
#include "editor/engine/open_editor_cache.h"
#include "platform/clock.h"
#include "platform/service_locator.h"
#include "ui_services/action_host.h"
#include "ui_services/notice.h"
#include "store/engine/app_database.h"

namespace vellumo {

std::unique_ptr<ExportCommandSet> ExportCommandSet::fromServices(ServiceLocator& services) {
  if (!services.isRegistered<AppDatabase>() || !services.isRegistered<AppFolders>() ||
      !services.isRegistered<Clock>() || !services.isRegistered<NoticeSink>() || !services.isRegistered<ActionHost>())
    return nullptr;
  std::unique_ptr<ExportCommandSet> set(new ExportCommandSet());
  const auto folders = services.get<AppFolders>();
  const std::filesystem::path support = folders->supportFolder();
  const ExportPlaces places{services.get<AppDatabase>()->file(), support / "tmp", support / AttachmentFiles::kFolder};
  set->clock_ = services.get<Clock>();
  set->host_ = services.get<ActionHost>();
  set->workspace_ = std::make_unique<ExportService>(places, *set->clock_);
  set->pages_ = std::make_unique<MarkdownExportService>(places, *set->clock_);
  set->collections_ = std::make_unique<CsvExportService>(places);
  ExportCommandDeps deps{*set->workspace_, *set->pages_, *set->collections_, *set->host_, set->saveLocations_,
                         *set->clock_, {}, {}, {}};
  if (services.isRegistered<OpenEditorCache>()) {
    set->editors_ = services.get<OpenEditorCache>();
    deps.savePage = [editors = services.get<OpenEditorCache>()](std::string pageUid) -> QCoro::Task<bool> {
      const std::shared_ptr<OpenEditor> editor = editors->entryFor(pageUid);
      if (!editor) co_return true;
      auto flushing = editor->flush();
      co_return co_await std::move(flushing);
    };
  }
  set->commands_ = std::make_unique<ExportCommands>(std::move(deps));
  return set;
}

bool ExportCommandSet::hasOpenEditor(const std::string& pageUid) const {
  return editors_ && editors_->hasLoadedEditor(pageUid);
}

}  // namespace vellumo
