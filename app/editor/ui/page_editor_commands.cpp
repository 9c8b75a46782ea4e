/*
 * Runs the editor operations that wait for a page, a panel, a menu or a popover before they change
 * the document. Each checks that the view is editable, waits for the outcome and then sends an
 * intent to the controller. Operations that take the focus away capture the text cursor first and
 * hand out callbacks that restore it through placeCaret. Those callbacks hold the view in a
 * QPointer and do nothing once it is gone. Coroutine steps are awaited through the task scope, and
 * the slash menu reaches the insert operations through slashCommands().
 */
#include "editor/ui/page_editor_commands.h"

#include <QTextEdit>

#include "editor/engine/editor_controller.h"
#include "editor/input/ui/slash_menu.h"
#include "editor/ui/link_popover.h"
#include "kits/tessary/ui/ty_context_menu.h"

namespace vellumo {

namespace {

// Control+Shift+digit, Command+Option+digit on Apple platforms.
kits::TyShortcut turnIntoShortcut(int position) {
  // Qt numbers the digit keys in sequence, so position 3 gives Key_3. This holds for 0 to 9 only;
  // 10 would give the colon key.
  const auto key = Qt::Key(Qt::Key_0 + position);
  return kits::TyShortcut{.apple = {.key = key, .alt = true, .meta = true},
                          .other = {.key = key, .control = true, .shift = true}};
}

// The first slash action with this block type wins; a type without one falls back to the paragraph
// action, and so to its label and icon.
SlashAction slashActionOfType(BlockType type) {
  for (const auto& info : slashActions()) {
    if (info.blockType == type) return info.action;
  }
  return SlashAction::paragraph;
}

}  // namespace

PageEditorCommands::PageEditorCommands(QTextEdit& view, EditorController& controller,
                                       const PageEditorCallbacks& callbacks, const PageEditorTexts& texts,
                                       std::function<void()> mentionsLoaded)
    : view_(view),
      controller_(controller),
      callbacks_(callbacks),
      texts_(texts),
      mentionsLoaded_(std::move(mentionsLoaded)) {}

// The anchor widget is a child of the viewport. If the viewport went first, the QPointer is null
// and the delete does nothing.
PageEditorCommands::~PageEditorCommands() { delete pointAnchor_.data(); }

const std::vector<BlockType>& PageEditorCommands::turnIntoTypes() {
  // The order also decides the shortcuts: paragraph has digit 0, heading1 digit 1 and callout
  // digit 9, while code at position 10 has none. Moving an entry changes the keys.
  static const std::vector<BlockType> types{BlockType::paragraph, BlockType::heading1, BlockType::heading2,
                                            BlockType::heading3,  BlockType::bulleted, BlockType::numbered,
                                            BlockType::todo,      BlockType::toggle,   BlockType::quote,
                                            BlockType::callout,   BlockType::code};
  return types;
}

std::vector<kits::TyMenuEntry> PageEditorCommands::turnIntoItems(const InlineMenuTexts& texts,
                                                                 std::optional<BlockType> current,
                                                                 std::function<void(BlockType)> select) {
  std::vector<kits::TyMenuEntry> items;
  int position = 0;
  for (const BlockType type : turnIntoTypes()) {
    const SlashAction action = slashActionOfType(type);
    kits::TyMenuItem item{.label = texts.slashItem ? texts.slashItem(action).label : QString(),
                          .onSelected = [select, type] { select(type); },
                          .icon = SlashMenu::iconFor(action)};
    if (position < 10) item.shortcut = turnIntoShortcut(position);
    if (current) item.checked = *current == type;
    items.emplace_back(std::move(item));
    ++position;
  }
  return items;
}

bool PageEditorCommands::editable() const { return !view_.isReadOnly(); }

// The rectangle spans both ends of the selection but is cut to one pixel in width. With ends at x
// 200, y 10 and x 50, y 50, each 20 high, it is x 50, y 10, height 60. Without a selection both
// ends are the caret.
QRect PageEditorCommands::caretAnchor() const {
  const QTextCursor cursor = view_.textCursor();
  QTextCursor start(cursor);
  start.setPosition(cursor.selectionStart());
  QTextCursor end(cursor);
  end.setPosition(cursor.selectionEnd());
  const QRect bounds = view_.cursorRect(start).united(view_.cursorRect(end));
  return QRect(bounds.left(), bounds.top(), 1, bounds.height());
}

QCoro::Task<void> PageEditorCommands::insertSubpage() {
  if (!editable() || !callbacks_.createPage) co_return;
  const std::optional<std::string> uid = co_await scope_.await([&] { return callbacks_.createPage(QString(), true); });
  co_await scope_.await([&] { return insertPageLink(uid, false); });
}

QCoro::Task<void> PageEditorCommands::insertCollection() {
  if (!editable() || !callbacks_.createCollection) co_return;
  const std::optional<std::string> uid = co_await scope_.await([&] { return callbacks_.createCollection(); });
  co_await scope_.await([&] { return insertPageLink(uid, true); });
}

// The uid is taken by value, so the coroutine keeps its own copy across the waits. None means that
// no page was made, and nothing is inserted.
QCoro::Task<void> PageEditorCommands::insertPageLink(std::optional<std::string> uid, bool openInNewTab) {
  if (!uid) co_return;
  if (callbacks_.loadLinkedPages) {
    const bool loaded = co_await scope_.await([&] { return callbacks_.loadLinkedPages({*uid}); });
    // A failed load only skips the redraw; the link block is inserted all the same.
    if (loaded && mentionsLoaded_) mentionsLoaded_();
  }
  nlohmann::ordered_json props{{"page", *uid}};
  controller_.handleIntent(InsertBlockIntent{BlockSpec::forType(BlockType::pageLink, 0, {}, std::move(props))});
  if (!openInNewTab) co_return;
  // The new block is stored before the collection opens beside it.
  if (callbacks_.flush) co_await scope_.await([&] { return callbacks_.flush(); });
  if (callbacks_.openPage) callbacks_.openPage(*uid, true);
}

// One widget serves every call without an anchor: it is made on first use and moved to the current
// caret or selection each time.
QWidget* PageEditorCommands::anchorOrCaret(QWidget* anchor) {
  if (anchor != nullptr) return anchor;
  if (!pointAnchor_) pointAnchor_ = new QWidget(view_.viewport());
  pointAnchor_->setGeometry(caretAnchor());
  return pointAnchor_;
}

void PageEditorCommands::placeCaret(const QPointer<QTextEdit>& view, const QTextCursor& captured) {
  if (!view) return;
  view->setTextCursor(captured);
  view->setFocus();
}

void PageEditorCommands::showBlockMenu(QWidget* anchor) {
  if (!editable()) return;
  const QTextCursor captured = view_.textCursor();
  const QPoint at = anchor != nullptr ? anchor->mapToGlobal(anchor->rect().bottomLeft())
                                      : view_.viewport()->mapToGlobal(caretAnchor().bottomLeft());
  // Stays empty when the format state names no block type, and then no item gets a check.
  std::optional<BlockType> current;
  if (const auto& type = controller_.formatState().blockType) current = BlockType::parse(*type);
  QPointer<QTextEdit> view(&view_);
  EditorController* controller = &controller_;
  const auto putBack = [view, captured] { placeCaret(view, captured); };
  kits::TyContextMenu::show(&view_,
                            turnIntoItems(texts_.menus, current,
                                          [putBack, controller, view](BlockType type) {
                                            // The intent names no block, so the caret has to be
                                            // back in place before it is handled.
                                            putBack();
                                            if (view) controller->handleIntent(ConvertBlockIntent{type});
                                          }),
                            at, putBack);
}

void PageEditorCommands::editLink(QWidget* anchor) {
  if (!editable()) return;
  anchor = anchorOrCaret(anchor);
  // The caret goes back where it was once the popover closed.
  const QTextCursor captured = view_.textCursor();
  const EditorFormatState& state = controller_.formatState();
  const std::optional<QString> current =
      state.link ? std::optional<QString>(QString::fromStdString(*state.link)) : std::nullopt;
  QPointer<QTextEdit> view(&view_);
  EditorController* controller = &controller_;
  // The text field is offered only without a selection, as a selection already supplies the text
  // to link.
  linkPopover_ = LinkPopover::show(
      anchor, texts_.toolbar, !state.hasRange, current,
      [view, controller, captured](std::optional<LinkPopoverResult> result) {
        if (!view) return;
        placeCaret(view, captured);
        // A dismissal ends here with just the caret restored. A result without an address removes
        // the link, and an empty text is passed on as none.
        if (!result) return;
        controller->handleIntent(SetLinkIntent{
            result->address ? std::optional<std::string>(result->address->toStdString()) : std::nullopt,
            result->text.isEmpty() ? std::nullopt : std::optional<std::string>(result->text.toStdString())});
      });
}

void PageEditorCommands::pickHighlight(QWidget* anchor) {
  if (!editable() || !callbacks_.pickHighlight) return;
  anchor = anchorOrCaret(anchor);
  const QTextCursor captured = view_.textCursor();
  QPointer<QTextEdit> view(&view_);
  EditorController* controller = &controller_;
  callbacks_.pickHighlight(anchor, controller_.formatState().highlight,
                           [view, controller, captured](const ColorChoice& choice) {
                             if (!view) return;
                             placeCaret(view, captured);
                             // The caret is put back either way, but the highlight changes only
                             // when a choice was made.
                             if (choice.chosen) controller->handleIntent(HighlightIntent{choice.value});
                           });
}

LinkPopoverForm* PageEditorCommands::linkPopover() const { return linkPopover_.data(); }

QCoro::Task<int> PageEditorCommands::insertFiles() { return insertChosenFiles(false); }

QCoro::Task<int> PageEditorCommands::insertImages() { return insertChosenFiles(true); }

// Answers 0 without opening anything when the view is read-only or no attachment callback is set.
// Restoring the caret is handed to that callback, so it can happen while the import is still
// running.
QCoro::Task<int> PageEditorCommands::insertChosenFiles(bool pictures) {
  if (!editable() || !callbacks_.insertAttachments) co_return 0;
  // The panel takes the focus; the blocks go after the block the caret was
  // in when it opened.
  const QTextCursor captured = view_.textCursor();
  QPointer<QTextEdit> view(&view_);
  const int imported = co_await scope_.await([&] {
    return callbacks_.insertAttachments(pictures, [view, captured] { placeCaret(view, captured); });
  });
  co_return imported;
}

// Drops the count, so that slashCommands() can start it like the other tasks without a result.
QCoro::Task<void> PageEditorCommands::insertChosenFilesOnly(bool pictures) {
  co_await scope_.await([&] { return insertChosenFiles(pictures); });
}

SlashCommands PageEditorCommands::slashCommands() {
  // Works on a copy, so the callbacks stay as they were and a command the screen did set is kept.
  // The ones filled in below capture this object and must not be called after it is gone.
  SlashCommands commands = callbacks_.slashCommands;
  if (!commands.insertFiles) {
    commands.insertFiles = [this] { scope_.start(insertChosenFilesOnly(false), "page_view"); };
  }
  if (!commands.insertImages) {
    commands.insertImages = [this] { scope_.start(insertChosenFilesOnly(true), "page_view"); };
  }
  if (!commands.insertSubpage) {
    commands.insertSubpage = [this] { scope_.start(insertSubpage(), "page_view"); };
  }
  if (!commands.insertCollection) {
    commands.insertCollection = [this] { scope_.start(insertCollection(), "page_view"); };
  }
  return commands;
}

}  // namespace vellumo
