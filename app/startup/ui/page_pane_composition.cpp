/*
 * Fills the dependency bundle of one page pane from the container. The services are looked up by
 * type; only the page view controller is also given the page's uid. Some fields own their service,
 * others merely borrow it.
 */
#include "startup/ui/page_pane_composition.h"

#include "attachments/attachment_availability.h"
#include "attachments/attachment_importer.h"
#include "attachments/download_attachment.h"
#include "attachments/set_page_cover.h"
#include "colors/color_settings.h"
#include "log/app_folders.h"
#include "editor/engine/open_editor_cache.h"
#include "editor/input/block_clipboard.h"
#include "editor/input/suggestions/page_suggestions.h"
#include "pages/ui/page_pane.h"
#include "platform/clock.h"
#include "platform/preference_store.h"
#include "platform/service_locator.h"
#include "platform/url_opener.h"
#include "ui_services/notice.h"
#include "store/pages/create_page.h"
#include "store/pages/page_cover_write.h"
#include "store/pages/page_preview_text.h"
#include "store/pages/rename_page.h"

namespace vellumo {
PagePaneDeps pagePaneDepsFrom(ServiceLocator& services, TimerSource& timers, const std::string& pageUid) {
  PagePaneDeps deps;
  deps.cache = services.get<OpenEditorCache>();
  deps.view = services.getWith<PageViewController, std::string>(pageUid);
  deps.rename = services.get<RenamePage>();
  deps.prefs = services.get<PreferenceStore>();
  // Borrowed by address: the timer source must outlive the pane that uses these dependencies.
  deps.timers = &timers;
  // The pane reads the clock through a raw pointer, so the shared one is stored beside it to keep
  // the clock alive. It has to be set first, as the raw pointer is taken from it. The notice sink
  // below follows the same pattern.
  deps.heldClock = services.get<Clock>();
  deps.clock = deps.heldClock.get();
  deps.heldNotices = services.get<NoticeSink>();
  deps.notices = deps.heldNotices.get();
  deps.importer = services.get<AttachmentImporter>();
  deps.download = services.get<DownloadAttachment>();
  deps.arrivals = services.get<AttachmentArrivals>();
  deps.pasteFolder = services.get<AppFolders>()->subfolder("tmp");
  deps.suggestions = services.get<PageSuggestions>();
  deps.createPage = services.get<CreatePage>();
  deps.setCover = services.get<SetPageCover>();
  deps.coverWrite = services.get<PageCoverWrite>();
  deps.previews = services.get<PagePreviewText>();
  deps.blocks = services.get<BlockClipboard>();
  deps.colors = services.get<ColorSettings>();
  // The function owns the opener, so it still works after this call has returned.
  deps.openUrl = [opener = services.get<UrlOpener>()](const QUrl& url) { opener->open(url); };
  return deps;
}

}  // namespace vellumo
