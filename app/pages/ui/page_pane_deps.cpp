/*
 * Gathers from the service container what one page's pane needs, and adds the caller's timers.
 */
#include "attachments/attachment_availability.h"
#include "attachments/attachment_importer.h"
#include "attachments/download_attachment.h"
#include "diagnostics/app_folders.h"
#include "editor/engine/open_editor_cache.h"
#include "pages/ui/page_pane.h"
#include "platform/clock.h"
#include "platform/preference_store.h"
#include "platform/service_locator.h"
#include "startup/ui_services/notice.h"
#include "store/pages/rename_page.h"

namespace vellumo {

PagePaneDeps PagePaneDeps::fromContainer(ServiceLocator& services, TimerSource& timers, const std::string& pageUid) {
  PagePaneDeps deps;
  deps.cache = services.get<OpenEditorCache>();
  // The one lookup keyed by pageUid; the others ask by type alone.
  deps.view = services.getWith<PageViewController, std::string>(pageUid);
  deps.rename = services.get<RenamePage>();
  deps.prefs = services.get<PreferenceStore>();
  // Borrowed, not owned: the caller's TimerSource must outlive these deps.
  deps.timers = &timers;
  deps.heldClock = services.get<Clock>();
  // A raw pointer into what heldClock holds, so it is good only while heldClock is kept.
  deps.clock = deps.heldClock.get();
  // Notices are optional: with no sink registered, both fields keep their defaults.
  if (services.isRegistered<NoticeSink>()) {
    deps.heldNotices = services.get<NoticeSink>();
    deps.notices = deps.heldNotices.get();
  }
  deps.importer = services.get<AttachmentImporter>();
  deps.download = services.get<DownloadAttachment>();
  deps.arrivals = services.get<AttachmentArrivals>();
  deps.pasteFolder = services.get<AppFolders>()->subfolder("tmp");
  return deps;
}

}  // namespace vellumo
