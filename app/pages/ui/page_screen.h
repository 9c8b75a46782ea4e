// PageScreen: one page in a pane: the path above, and one scroll surface
// holding the banners, the title field and the page's blocks.
//
// The page editor view is the only scroll area: the header (banners, title
// and its counter) is a child of the editor's viewport that moves with the
// scroll position, over a top margin of the document as tall as the header,
// so Qt's incremental layout of the blocks stays in force. The screen
// follows the page's trash state (read-only), the save queue's status and
// the document's block count, and handles Escape for its overlays.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QImage>
#include <QPointer>
#include <QWidget>

#include "editor/engine/block_save_queue.h"
#include "editor/engine/editor_controller.h"
#include "editor/ui/page_editor_config.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/ty_menu_entry.h"
#include "kits/tessary/ui/ty_breadcrumb_bar.h"
#include "pages/page_banners.h"
#include "pages/ui/page_icon_picker.h"
#include "pages/page_title_saver.h"
#include "platform/task_scope.h"
#include "store/pages/page.h"

class QLabel;
class QPlainTextEdit;
class QVBoxLayout;

namespace vellumo {

class PageAttachmentImporter;
class PageCover;
class PageEditorView;
class PageIconButton;
class PagePasteHandler;
class TocPanel;

struct PageScreenTexts {
  QString untitled = QStringLiteral("Untitled");
  QString placeholder = QStringLiteral("Write, or tap / to insert");
  QString trashBanner = QStringLiteral("This page is in the Trash.");
  QString restore = QStringLiteral("Restore");
  QString saveFailedBanner = QStringLiteral("Couldn't save. Your latest changes are still on this screen.");
  QString tryAgain = QStringLiteral("Try again");
  QString tooLongBanner = QStringLiteral("This page is very long. Splitting it into subpages keeps things fast.");
  QString pathLabel = QStringLiteral("Path");
  // The page actions menu's first entries and the cover menu.
  QString addIcon = QStringLiteral("Add icon");
  QString addCover = QStringLiteral("Add cover");
  QString chooseImage = QStringLiteral("Choose image");
  QString chooseColor = QStringLiteral("Choose color");
  QString removeCover = QStringLiteral("Remove cover");
};

struct PageScreenParts {
  EditorController& controller;
  BlockSaveQueue* saveQueue = nullptr;  // none: no save-failed banner
  PageTitleSaver& titleSaver;
  PageEditorCallbacks editorCallbacks;
  PageEditorTexts editorTexts;
  PageScreenTexts texts;
  std::function<void()> restoreFromTrash;
  // The overlays above the body, asked by the Escape chain (all optional).
  std::function<bool()> previewShown;
  std::function<void()> hidePreview;
  std::function<bool()> gutterMenuOpen;
  std::function<void()> closeGutterMenu;
  // The page's imports: files dropped on the body, and files or a picture
  // pasted (none: drops are the text field's, pastes are text).
  PageAttachmentImporter* attachments = nullptr;
  PagePasteHandler* paste = nullptr;
  // The header's writes: a new icon value or cover value (none removes
  // it), and choosing a cover picture (reposition: start from the current
  // one) or colour. Absent: the control offers nothing.
  std::function<void(std::optional<std::string>)> setIcon;
  PageIconPickerTexts iconPickerTexts;
  std::function<void(std::optional<std::string>)> setCoverValue;
  std::function<void(bool reposition)> pickCoverImage;
  std::function<void()> chooseCoverColor;
  // The picture of an "att:" cover once loaded (none: placeholder colour).
  std::function<void(const std::string& uid, std::function<void(QImage)> loaded)> loadCover;
  // Shown under the title (a collection entry's properties); the screen
  // takes it over and follows its height. None: nothing.
  QWidget* underTitle = nullptr;
};

class PageScreen final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTitleSize = 30;
  static constexpr int kTitleWeight = 600;
  static constexpr int kTitlePadding = 8;
  static constexpr int kBannerTop = 16;
  static constexpr int kHeaderTop = 32;
  static constexpr int kHeaderTopBelowCover = 16;
  static constexpr int kIconGap = 12;
  static constexpr int kHeaderBottom = 12;
  static constexpr int kEditorInsetShare = 20;  // the editor's own block padding
  static constexpr int kBottomSpace = 96;        // blank room below the last block

  // Borrows everything in `parts`, which must outlive the screen.
  PageScreen(Page page, PageScreenParts parts, QWidget* parent = nullptr);
  ~PageScreen() override;

  // A new page row: the title (unless the field is being edited), the
  // banners and the read-only mode follow it.
  void setPage(const Page& page);
  void setPath(std::vector<kits::TyBreadcrumb> ancestors);
  void setEditorConfig(const PageEditorConfig& config);
  // Whether the page shows its table of contents (the per-page switch).
  void setTableOfContentsShown(bool shown);
  TocPanel* tableOfContents() const { return toc_; }
  // The kit theme the page is drawn in (the app root passes it on switch).
  void setTheme(const kits::FwTheme& theme, bool dark);
  PageEditorView& editor() { return *editor_; }
  PageCover* cover() const { return cover_; }
  PageIconButton* iconButton() const { return icon_; }
  // Opens the icon picker above the title (the page menu's "Add icon").
  void addIcon() { chooseIcon(iconAnchor_); }
  // What the page actions menu starts with while the page is editable:
  // "Add icon" without an icon, the "Add cover" choices without a cover.
  std::vector<kits::TyMenuEntry> headerMenuEntries();
  bool isReadOnly() const;
  // Scrolls the block into view (unless it is fully shown) and flashes it;
  // a valid range of its text is flashed and selected. False without the
  // block.
  bool revealBlock(const std::string& blockUid, std::optional<std::pair<int, int>> range = std::nullopt);
  // The caret at the start of the first text block, the focus in the editor.
  void placeCaretInFirstText();
  void focusTitle();
  // The path above the page (a screen hosted in a header of its own hides
  // it and shows its own).
  kits::TyBreadcrumbBar* pathBar() const { return path_; }
  // How often the dismiss signal of the selection toolbar was raised.
  int toolbarDismissals() const { return toolbarDismissals_; }

 signals:
  void toolbarDismissed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildBanners();
  void layoutHeader();
  // The editor's settings at the text scale of the screen's place.
  PageEditorConfig scaledConfig() const;
  // The title's and the counter's fonts at that scale.
  void applyTextFonts();
  int titleHeightFor(int width);
  void onTitleEdited();
  bool handleEscape();
  bool handleFileDrop(QEvent& event);
  void buildHeaderPieces();
  void chooseIcon(QWidget* anchor);
  void showCoverMenu(QWidget* anchor);
  // "Choose image" and "Choose color", for the cover menu and "Add cover".
  std::vector<kits::TyMenuEntry> coverChoices();

  Page page_;
  PageScreenParts parts_;
  PageEditorConfig config_;
  kits::TyBreadcrumbBar* path_ = nullptr;
  PageEditorView* editor_ = nullptr;
  QWidget* header_ = nullptr;
  QWidget* bannerHost_ = nullptr;
  QVBoxLayout* bannerColumn_ = nullptr;
  QPlainTextEdit* title_ = nullptr;
  QLabel* counter_ = nullptr;
  TocPanel* toc_ = nullptr;
  PageCover* cover_ = nullptr;
  PageIconButton* icon_ = nullptr;
  QWidget* headerTopSpace_ = nullptr;
  QWidget* iconAnchor_ = nullptr;
  QWidget* iconGap_ = nullptr;
  std::vector<PageBanner> banners_;
  QString lastTitle_;
  struct MeasuredTitle {
    QString text;
    int width = 0;
    int height = 0;
  };
  std::optional<MeasuredTitle> titleHeight_;
  bool applyingTitle_ = false;
  int toolbarDismissals_ = 0;
  ChangeStream<SaveStatus>::Subscription statusSubscription_;
  ChangeStream<BlockChangeBatch>::Subscription countSubscription_;
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace vellumo
