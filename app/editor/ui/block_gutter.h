// BlockGutter: the "+" and the handle beside the block under the pointer.
//
// The gutter serves the dragged block, else the hovered one (the pointer
// over a block or beside it in the left margin), else, while the editor has
// the focus, the caret's block. "+" opens the slash menu for that block (the
// menu takes the keys; Escape closes it; an action puts the caret at the
// block's end first). A click on the handle opens the block options menu; a
// drag moves the block to where the drop line shows, scrolling near the
// view's edges. Hidden on a page being read and while a typed "/" or "[["
// query is open.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QTimer>

#include "editor/engine/change_stream.h"
#include "editor/engine/editor_format_state.h"
#include "editor/input/block_gutter_rules.h"
#include "editor/ui/page_editor_config.h"

class QTextEdit;
class QTextBlock;
class QWidget;

namespace vellumo {

class EditorController;
class PageEditorCommands;
class SlashMenu;

namespace kits {
class TyIconButton;
}

class BlockGutter final : public QObject {
 public:
  static constexpr int kButtonSize = 28;
  static constexpr int kLeftReach = 60;
  static constexpr std::chrono::milliseconds kAutoScrollTick{16};

  // Borrows all of them; the texts are the view's own.
  BlockGutter(QTextEdit& view, EditorController& controller, PageEditorCommands& commands,
              const PageEditorTexts& texts);
  ~BlockGutter() override;

  void setEnabled(bool enabled);
  // The buttons take the view's texts again.
  void retranslate();
  // The block the buttons stand beside; none when they are hidden.
  std::optional<std::string> servedBlock() const;
  QWidget* buttons() const { return row_; }
  kits::TyIconButton* addButton() const { return add_; }
  kits::TyIconButton* handle() const { return handle_; }
  QWidget* dropLine() const { return dropLine_; }
  SlashMenu* slashMenu() const;
  BlockGutterController& hover() { return hover_; }
  // Places the buttons again (after a scroll, a resize or an edit).
  void place();
  // The laid-out blocks in the viewport, in document order, in viewport
  // coordinates.
  std::vector<GutterBlock> visibleBlocks() const;

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTextBlock blockOf(const std::string& uid) const;
  // Where the block blockOf found last began, or -1.
  mutable int lastPosition_ = -1;
  void openSlashMenu();
  void closeSlashMenu();
  void openOptionsMenu();
  void dragTo(const QPointF& viewportPoint);
  void endDrag(bool cancelled);
  void autoScroll();
  bool handleHandleEvent(QEvent* event);
  bool handleViewportEvent(QEvent* event);

  QTextEdit& view_;
  EditorController& controller_;
  PageEditorCommands& commands_;
  const PageEditorTexts& texts_;
  bool enabled_ = true;
  BlockGutterController hover_;
  std::optional<std::string> pointerBlock_;
  QWidget* row_ = nullptr;
  kits::TyIconButton* add_ = nullptr;
  kits::TyIconButton* handle_ = nullptr;
  QWidget* dropLine_ = nullptr;
  QPointer<SlashMenu> slash_;
  std::optional<std::string> slashBlock_;
  // The drag.
  std::optional<std::string> dragged_;
  std::optional<QPointF> pressAt_;
  QPointF lastAt_;
  std::optional<GutterDropTarget> target_;
  bool scrolled_ = false;
  QTimer scrollTimer_;
  ChangeStream<EditorFormatState>::Subscription formatSubscription_;
  ChangeStream<std::optional<InlineQuery>>::Subscription querySubscription_;
};

}  // namespace vellumo
