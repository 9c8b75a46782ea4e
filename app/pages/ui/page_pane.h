// PagePane: the page screen as a workspace pane shows it.
//
// Over the pane's header bar (the page's path, the page actions button and
// the workspace's toolbar) it hosts the PageScreen of one page once both
// the page row and the page's editor are there: the page row comes from the
// page's PageViewController, which follows it and its ancestors; the
// editor from the open-editor cache through PageEditorState (open, retry,
// the block to reveal, the pane's activity and focus requests, the
// read-only switch with the trash state, the closing order). A page that
// is gone shows the not-found view, an editor that could not be opened the
// open-failed view with its retry. The pane also follows the set of pages
// whose table of contents is open, and imports dropped and pasted files.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/ty_menu_entry.h"
#include "pages/page_editor_state.h"
#include "pages/page_view_controller.h"
#include "pages/ui/held_keys.h"
#include "pages/ui/highlight_popover.h"
#include "pages/ui/mention_preview_card.h"
#include "pages/ui/page_screen.h"
#include "pages/ui/page_state_views.h"
#include "platform/subscription.h"
#include "platform/task_scope.h"
#include "ui_services/ui/pane_toolbar.h"

class QStackedLayout;
class QUrl;

namespace vellumo {

class AttachmentArrivals;
class BlockClipboard;
class ColorSettings;
class CreatePage;
class FilePanels;
class PageCoverWrite;
class PageHeaderActions;
class SetPageCover;
class PageSuggestions;
class AttachmentImporter;
class Clock;
class DownloadAttachment;
class NoticeSink;
class OpenEditorCache;
class MentionActions;
class MentionHover;
class PageAttachmentImporter;
class PagePreviewText;
class PagePasteHandler;
class PageTitleSaver;
class PreferenceStore;
class QtClipboardReader;
class RenamePage;
class TimerSource;
class TocOpenPages;
struct AttachmentBlockServices;

// What a pane asks of the page screen: the page, and once it opens, the
// block (and range of its text) to reveal, or the title to focus (a page
// just created).
struct PagePaneRequest {
  std::string pageUid;
  std::optional<std::string> blockUid;
  std::optional<std::pair<int, int>> textRange;
  bool focusTitle = false;
};

// How the pane reaches the workspace around it (all optional).
struct PagePaneHooks {
  std::function<void(const std::string& pageUid)> openPage;  // a step of the path
  std::function<void()> goBack;                               // the not-found view's button
  std::function<bool()> canGoBack;
  std::function<void(const Page&)> restoreFromTrash;
  // The page actions button (shown only while a page outside the trash is
  // loaded); none: no button.
  // It starts with `first`, the screen's own entries.
  std::function<void(QWidget* anchor, const Page&, std::vector<kits::TyMenuEntry> first)> openPageMenu;
  // The pane's editor becomes the active one (true) or stops being it
  // (false; the workspace clears its slot only when it still holds this
  // controller).
  std::function<void(EditorController& controller, bool active)> publishActive;
  // Puts a page's link on the clipboard and tells the user (a mention's
  // Copy link).
  std::function<void(const std::string& pageUid)> copyLink;
};

// The services a page pane is built over.
struct PagePaneDeps {
  std::shared_ptr<OpenEditorCache> cache;
  std::shared_ptr<PageViewController> view;  // for the requested page
  std::shared_ptr<RenamePage> rename;
  std::shared_ptr<PreferenceStore> prefs;
  TocOpenPages* tocPages = nullptr;  // none: the process-wide set
  TimerSource* timers = nullptr;
  const Clock* clock = nullptr;
  std::shared_ptr<const Clock> heldClock;
  NoticeSink* notices = nullptr;  // none: failures are not told
  std::shared_ptr<NoticeSink> heldNotices;
  // Imports (none: drops and pastes are plain text, attachment blocks show
  // no view).
  std::shared_ptr<AttachmentImporter> importer;
  std::shared_ptr<DownloadAttachment> download;
  // The "[[" menu's page suggestions and the pages it creates (none: the
  // menu suggests nothing, and creating a page from it does nothing).
  std::shared_ptr<PageSuggestions> suggestions;
  std::shared_ptr<CreatePage> createPage;
  // Opens a link's web or mail address in another application.
  std::function<void(const QUrl&)> openUrl;
  // The header's cover picture and colour (none: the cover offers only
  // what the page's own writes give).
  std::shared_ptr<SetPageCover> setCover;
  std::shared_ptr<PageCoverWrite> coverWrite;
  // The open-file panel of the file commands and the cover picture (none:
  // the desktop's panel over the pane).
  std::shared_ptr<FilePanels> filePanels;
  std::shared_ptr<AttachmentArrivals> arrivals;
  // A mentioned page's preview card (none: the card stays empty).
  std::shared_ptr<PagePreviewText> previews;
  // The application's one block clipboard, which the page's editor copies
  // to and pastes from through the system clipboard (none: copy and paste
  // of text do nothing). It outlives the open editors it is handed to.
  std::shared_ptr<BlockClipboard> blocks;
  // The recent and saved colours of the app settings (none: the highlight
  // and cover colours offer only the current colour).
  std::shared_ptr<ColorSettings> colors;
  std::filesystem::path pasteFolder;
  // The properties shown under a collection entry's title (none: nothing).
  std::function<QWidget*(const Page& entry, bool readOnly)> entryProperties;
  std::string localeName = "en";
  PageScreenTexts texts;
  PageStateTexts stateTexts;
  QString actionFailed = QStringLiteral("That didn't work. Please try again in a moment.");
  QString pageActionsTooltip = QStringLiteral("Page actions");
};

class PagePane final : public PaneContent {
  Q_OBJECT

 public:
  PagePane(PagePaneDeps deps, PagePaneHooks hooks, PagePaneRequest request, const PaneToolbar& toolbar,
           QWidget* parent = nullptr);
  ~PagePane() override;

  void setToolbar(const PaneToolbar& toolbar) override;
  // The editor's closing steps (reading position, final flush) while the
  // screen they read is still there.
  void leave() override;
  // A new block to reveal (or the title to focus) in the same page,
  // without building the screen again.
  void updateRoute(std::optional<std::string> blockUid, std::optional<std::pair<int, int>> textRange,
                   bool focusTitle);
  void setTheme(const kits::FwTheme& theme, bool dark);

  const std::string& pageUid() const { return request_.pageUid; }
  // The screen once page and editor are there, else none.
  PageScreen* screen() const { return screen_; }
  PageEditorState& editorState() { return *editor_; }
  kits::TyHeaderBar& header() { return *header_; }
  EditorController* controller() const { return editor_->controller(); }
  // The mention preview and menu of the screen, once the screen is there.
  MentionHover* mentionHover() const { return mentionHover_.get(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // A new language: the editor's menus and the mention preview take its texts.
  void changeEvent(QEvent* event) override;

 private:
  PageEditorHooks editorHooks();
  void onViewState(const PageViewState& state);
  void onEditorStatus(const PageEditorStatus& status);
  void showBody();
  void buildScreen();
  void updatePath(const PageViewState& state);
  void placeToolbar();
  void afterFrame(std::function<void()> then);
  // Until the title is there, keeps what is typed in the window, wherever
  // the focus is (the tab coming to the front moves it on its own).
  void holdKeysForTitle();
  bool holdsKey(QObject* watched, QEvent* event);
  // Drops the kept keys: the title never comes (a page that is gone, an
  // editor that did not open, a pane closing).
  void stopHoldingKeys();
  // The title focused, with the keys typed while it was on its way.
  void focusTitleNow();
  void publish(bool active);
  // The chips' titles, the pages they open, the mention preview and menu,
  // and the highlight colours.
  void fillMentionCallbacks(PageEditorCallbacks& callbacks);
  void attachMentionHover();
  // The editor's and the mention preview's texts in the language above the pane.
  PageEditorTexts readTexts();
  void pickHighlight(QWidget* anchor, std::optional<std::string> current, std::function<void(ColorChoice)> done);
  // The panel of deps_, else the desktop's over this pane.
  FilePanels& filePanels();
  QCoro::Task<int> insertAttachments(bool pictures, std::function<void()> panelClosed);
  // The pane's own shade and the dark flag its dialogs read.
  void followTheme(const kits::FwTheme& theme, bool dark);

  PagePaneDeps deps_;
  MentionPreviewTexts mentionTexts_;
  PagePaneHooks hooks_;
  PagePaneRequest request_;
  PaneToolbar toolbar_;
  TocOpenPages& tocPages_;
  kits::TyHeaderBar* header_ = nullptr;
  kits::TyBreadcrumbBar* path_ = nullptr;
  // The uids and titles the path shows; none: not built yet.
  std::optional<std::vector<std::pair<std::string, QString>>> shownPath_;
  QWidget* pageActions_ = nullptr;
  QStackedLayout* body_ = nullptr;
  QWidget* blank_ = nullptr;
  QWidget* notFound_ = nullptr;
  QWidget* openFailed_ = nullptr;
  PageScreen* screen_ = nullptr;
  std::optional<kits::FwTheme> theme_;
  bool dark_ = false;
  std::unique_ptr<QtClipboardReader> clipboard_;
  std::unique_ptr<AttachmentBlockServices> blockServices_;
  std::unique_ptr<PageTitleSaver> titleSaver_;
  std::shared_ptr<FilePanels> filePanels_;
  std::unique_ptr<PageAttachmentImporter> pageImporter_;
  std::unique_ptr<PagePasteHandler> paste_;
  std::unique_ptr<MentionActions> mentionActions_;
  std::unique_ptr<MentionHover> mentionHover_;
  std::unique_ptr<PageEditorState> editor_;
  int seenErrors_ = 0;
  bool caretPlaced_ = false;
  bool holdingKeys_ = false;
  HeldKeys heldKeys_;
  bool closed_ = false;
  Subscription viewSubscription_;
  Subscription editorSubscription_;
  Subscription tocSubscription_;
  ChangeStream<EditorSettings>::Subscription settingsSubscription_;
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace vellumo
