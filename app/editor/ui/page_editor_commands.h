// PageEditorCommands: the page editor's operations that take more than one
// intent: a new subpage or collection inserted as a page-link block, files
// and pictures chosen in the file panel, the block-type menu, the link
// popover and the highlight colours.
//
// Nothing happens on a read-only page. The menu and the popover take the
// focus, so the caret is captured before they open and put back after they
// close (a caret whose block is gone stays where the document put it).
// Creating a page is the page screen's: a failure is its to tell, and then
// nothing is inserted.
#pragma once

#include <QCoroTask>

#include <functional>
#include <optional>
#include <vector>

#include <QPointer>
#include <QTextCursor>

#include "model/blocks/block_type.h"
#include "editor/input/slash_action_runner.h"
#include "editor/ui/page_editor_config.h"
#include "kits/tessary/ty_menu_entry.h"
#include "platform/task_scope.h"

class QTextEdit;
class QWidget;

namespace vellumo {

class EditorController;
class LinkPopoverForm;

class PageEditorCommands {
 public:
  // Borrows all of them; `callbacks` and `texts` are the view's own.
  // `mentionsLoaded` runs when a new page's title became known.
  PageEditorCommands(QTextEdit& view, EditorController& controller, const PageEditorCallbacks& callbacks,
                     const PageEditorTexts& texts, std::function<void()> mentionsLoaded);
  ~PageEditorCommands();

  // The eleven types a block can be turned into, in menu order.
  static const std::vector<BlockType>& turnIntoTypes();
  // The turn-into items: a check on `current` (none: no checks), the digit
  // shortcuts of the first ten.
  static std::vector<kits::TyMenuEntry> turnIntoItems(const InlineMenuTexts& texts, std::optional<BlockType> current,
                                                      std::function<void(BlockType)> select);

  QCoro::Task<void> insertSubpage();
  QCoro::Task<void> insertCollection();
  // The open-file panel, any files or pictures only; the chosen ones become
  // image or file blocks after the caret's block (the caret is put back
  // when the panel closes). Answers how many were imported.
  QCoro::Task<int> insertFiles();
  QCoro::Task<int> insertImages();
  // At the anchor's lower left corner, else at the selection's or caret's.
  void showBlockMenu(QWidget* anchor = nullptr);
  // Under the anchor, else under the selection or caret.
  void editLink(QWidget* anchor = nullptr);
  void pickHighlight(QWidget* anchor = nullptr);
  // The link popover while it is open.
  LinkPopoverForm* linkPopover() const;
  // The page screen's slash commands, with subpage, collection, files and
  // pictures filled in from these commands where the screen gave none.
  SlashCommands slashCommands();

 private:
  bool editable() const;
  QCoro::Task<void> insertPageLink(std::optional<std::string> uid, bool openInNewTab);
  QCoro::Task<int> insertChosenFiles(bool pictures);
  // The same for the menus, which want no count.
  QCoro::Task<void> insertChosenFilesOnly(bool pictures);
  // A point-sized anchor for popovers without a button: the selection's or
  // caret's lower left corner, in the view's viewport.
  QRect caretAnchor() const;
  // `anchor`, else a widget standing at the caret anchor.
  QWidget* anchorOrCaret(QWidget* anchor);
  // Puts `captured` back and the focus in the view, while the view exists.
  static void placeCaret(const QPointer<QTextEdit>& view, const QTextCursor& captured);

  QTextEdit& view_;
  EditorController& controller_;
  const PageEditorCallbacks& callbacks_;
  const PageEditorTexts& texts_;
  std::function<void()> mentionsLoaded_;
  QPointer<QWidget> pointAnchor_;
  QPointer<LinkPopoverForm> linkPopover_;
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace vellumo
