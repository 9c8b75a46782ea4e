// PageEditorView: the blocks of one open page, edited or read.
//
// A QTextEdit over the controller's document: the page styler lays blocks
// out in the stylesheet, the object handler draws chips and embeds, and the
// painted layer draws markers, boxes and frames. In edit mode the editor's
// key table runs before the text field's own keys; in read mode text can
// only be selected and copied, and no caret is drawn. Every edit goes
// through the controller; the view never writes blocks.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QTextBlock>
#include <QTextEdit>
#include <QVariantAnimation>

#include "editor/engine/change_stream.h"
#include "editor/engine/editor_controller.h"
#include "editor/ui/page_editor_config.h"
#include "editor/view/page_stylesheet.h"

namespace vellumo {

class AttachmentSlots;
class BlockGutter;
class EditorInputFilter;
class EmbedCaret;
class InlineMenus;
class LayoutPacer;
class PageEditorCommands;
class PageObjectHandler;
class PageStyler;
class ScrollTopRoom;
class SelectionToolbar;
class TextEditBinding;
class TypingReactions;

class PageEditorView final : public QTextEdit {
  Q_OBJECT

 public:
  static constexpr int kCaretWidth = 2;
  static constexpr int kFlashFadeMs = 400;
  static constexpr qreal kMentionEdge = 3;  // a click this close to a chip's edge only places the caret
  // Where the block a page was left at comes back: at the top, where it
  // was when the page was left.
  static constexpr double kReadingPositionAlignment = 0.0;

  // Borrows `controller`, which must outlive the view; its document must be
  // loaded already.
  PageEditorView(EditorController& controller, PageEditorConfig config, PageEditorCallbacks callbacks,
                 PageEditorTexts texts = {}, QWidget* parent = nullptr);
  ~PageEditorView() override;

  EditorController& controller() { return controller_; }
  const PageEditorConfig& config() const { return config_; }
  // A new config: the stylesheet is built again only when its key changed;
  // read-only switches the keys, the caret and the object name.
  void setConfig(const PageEditorConfig& config);
  void setTheme(const kits::FwTheme& theme, bool dark, kits::FwFontFamily family);
  // Texts in another language: the gutter's and the toolbar's buttons take
  // them at once, the menus and the link popover when they open next.
  void setTexts(PageEditorTexts texts);
  const PageEditorTexts& texts() const { return texts_; }
  const PageStylesheet& stylesheet() const;
  // The views over the image and file blocks; none without a factory.
  AttachmentSlots* attachmentSlots() const { return attachments_; }
  // Space left and right of the viewport (the page screen's inset), outside
  // the document.
  void setViewportInsets(int side) { setViewportMargins(side, 0, side, 0); }
  // Room above the document that is not its top margin (see
  // ScrollTopRoom): the scroll position of the document's top is minus it.
  void setTopRoom(int room);
  int topRoom() const;

  // The mention chip under a viewport point: its block, its offset in the
  // block and the page it names. The chip's rectangle is grown by `margin`
  // on each side first (a negative margin keeps the point that far inside).
  struct MentionChipHit {
    QTextBlock block;
    int offset = 0;
    std::string pageUid;
  };
  std::optional<MentionChipHit> mentionChipAt(const QPoint& viewportPoint, qreal margin) const;
  // How often the stylesheet was built (the view's first build counts).
  int stylesheetBuilds() const { return stylesheetBuilds_; }
  // The "/" and "[[" menus that follow the typed query.
  InlineMenus& inlineMenus() { return *menus_; }
  // Subpage and collection blocks, the block-type menu, the link popover.
  PageEditorCommands& commands() { return *commands_; }
  // The "+" and handle beside the block under the pointer.
  BlockGutter& gutter() { return *gutter_; }
  // The formatting bar over a text selection.
  SelectionToolbar& selectionToolbar() { return *toolbar_; }
  // Escape over a selection: the toolbar goes until the selection changes.
  void dismissSelectionToolbar();

  // The key table, the inline menu keys and the host's keys; true when one
  // of them took the key (the text field's own handling is skipped).
  bool handleKey(QKeyEvent& event);
  // Enter, Backspace and Delete where they change blocks (BlockKeys); true
  // when the key was taken.
  bool handleBlockKey(QKeyEvent& event);
  // The kit's context menu of the editing commands at `globalPos`.
  void openContextMenu(QPoint globalPos);
  // What a screen reader says for the block at the caret.
  QString spokenTextOfCurrentBlock() const;
  // The caret beside an embed (a picture, a page-link row), which the view
  // draws at text height instead of the text field's line-tall one.
  const EmbedCaret& embedCaret() const { return *embedCaret_; }

 protected:
  bool event(QEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;
  void keyPressEvent(QKeyEvent* event) override;
  // A right click or the menu key: the kit's menu, never the text field's own.
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  // A quick second click on a box or chevron is a second toggle, not a
  // word selection.
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  PageStylesheetKey keyFor(const kits::FwTheme& theme, bool dark, kits::FwFontFamily family) const;
  void rebuildStylesheet(PageStylesheetKey key);
  void applyMode();
  void applyPalette();
  void onFlash(const std::optional<FlashTarget>& flash);
  // A caret left inside a block that a toggle now hides goes to the end of
  // the nearest visible block above it.
  void keepCaretVisible();
  bool pressedDecoration(QMouseEvent& event);
  QPointF toDocument(const QPoint& viewportPoint) const;
  bool handleClick(const QPointF& point, Qt::KeyboardModifiers modifiers);
  bool clickedMention(const QPoint& viewportPoint, Qt::KeyboardModifiers modifiers);
  // A link opens on a click in read mode and on a click with the primary
  // modifier while editing (a plain click places the caret).
  bool clickedLink(const QPoint& viewportPoint, Qt::KeyboardModifiers modifiers);

  EditorController& controller_;
  PageEditorConfig config_;
  PageEditorCallbacks callbacks_;
  PageEditorTexts texts_;
  std::unique_ptr<TextEditBinding> binding_;
  std::unique_ptr<PageStyler> styler_;
  std::unique_ptr<PageObjectHandler> objects_;
  std::unique_ptr<TypingReactions> reactions_;
  std::unique_ptr<EditorInputFilter> inputFilter_;
  std::unique_ptr<PageEditorCommands> commands_;
  std::unique_ptr<InlineMenus> menus_;
  std::unique_ptr<SelectionToolbar> toolbar_;
  std::unique_ptr<BlockGutter> gutter_;
  std::unique_ptr<EmbedCaret> embedCaret_;
  ScrollTopRoom* topRoom_ = nullptr;  // a child
  LayoutPacer* pacer_ = nullptr;      // a child
  // Raised when a picked page's title became known (added to the config's).
  int mentionRevision_ = 0;
  AttachmentSlots* attachments_ = nullptr;  // a child
  ChangeStream<std::optional<FlashTarget>>::Subscription flashSubscription_;
  ChangeStream<int>::Subscription appendedSubscription_;
  QVariantAnimation flashFade_;
  std::optional<QString> flashedNode_;
  // The reading position the page was left at, revealed once the view has
  // its size.
  std::optional<PendingReveal> pendingReveal_;
  int stylesheetBuilds_ = 0;
};

}  // namespace vellumo
