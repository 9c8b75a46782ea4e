/*
 * Translates menu and key commands into calls on one page editor view and reports the editor's
 * state back to the menus. send sorts a command into one of three routes: a popover of the view, a
 * slash action, or an intent for the controller. describe takes a snapshot of the format state and
 * adds a callback that leads back into send. These methods fetch the view through view() on each
 * call and do nothing, or return empty values, when it yields null.
 */
#include "startup/ui/page_editor_view_commands.h"

#include <QtGui/QKeyEvent>

#include "editor/input/slash_action_runner.h"
#include "editor/ui/page_editor_commands.h"
#include "editor/ui/page_editor_view.h"

namespace vellumo {
namespace {

// The menu's Insert items are the slash menu's actions of the same name.
std::optional<SlashAction> insertAction(EditorCommand command) {
  // None for a command that inserts nothing; send then goes on to intentOf.
  switch (command) {
    case EditorCommand::insertDivider: return SlashAction::divider;
    case EditorCommand::insertImage: return SlashAction::image;
    case EditorCommand::insertFile: return SlashAction::file;
    case EditorCommand::insertMention: return SlashAction::mention;
    case EditorCommand::insertTodaysDate: return SlashAction::today;
    case EditorCommand::insertSubpage: return SlashAction::subpage;
    case EditorCommand::insertCollection: return SlashAction::collection;
    default: return std::nullopt;
  }
}

// The mark a toggle command stands for, or none. intentOf asks this first, so the five toggles
// share one ToggleMarkIntent and need no cases of their own.
std::optional<TextMark> markOf(EditorCommand command) {
  switch (command) {
    case EditorCommand::toggleBold: return TextMark::bold;
    case EditorCommand::toggleItalic: return TextMark::italic;
    case EditorCommand::toggleUnderline: return TextMark::underline;
    case EditorCommand::toggleStrike: return TextMark::strike;
    case EditorCommand::toggleCode: return TextMark::code;
    default: return std::nullopt;
  }
}

// The commands that are one intent of the controller.
std::optional<EditorIntent> intentOf(const EditorMenuIntent& intent, const std::optional<std::string>& caretBlock) {
  if (const auto mark = markOf(intent.command)) return ToggleMarkIntent{*mark};
  switch (intent.command) {
    case EditorCommand::undo: return UndoIntent{};
    case EditorCommand::redo: return RedoIntent{};
    // Cut and copy share an intent type; the flag alone tells them apart.
    case EditorCommand::cut: return CopyIntent{true};
    case EditorCommand::copy: return CopyIntent{};
    case EditorCommand::paste: return PasteIntent{};
    case EditorCommand::selectAll: return SelectAllIntent{};
    case EditorCommand::setHighlight: return HighlightIntent{intent.argument};
    case EditorCommand::indent: return IndentIntent{};
    case EditorCommand::outdent: return OutdentIntent{};
    case EditorCommand::moveBlockUp: return MoveBlockUpIntent{};
    case EditorCommand::moveBlockDown: return MoveBlockDownIntent{};
    case EditorCommand::toggleTask: return ToggleTodoIntent{};
    case EditorCommand::turnInto: {
      const BlockType type = BlockType::parse(intent.argument.value_or(""));
      // A type the parser does not know gives no intent, so the block keeps the type it has.
      if (type == BlockType::unsupported) return std::nullopt;
      return ConvertBlockIntent{type};
    }
    case EditorCommand::duplicateBlock:
      // Duplicate and delete name their block by uid. With no block at the caret there is nothing
      // to name, and send passes nothing to the controller.
      if (!caretBlock) return std::nullopt;
      return DuplicateBlockIntent{*caretBlock};
    case EditorCommand::deleteBlock:
      if (!caretBlock) return std::nullopt;
      return DeleteBlockIntent{*caretBlock};
    default: return std::nullopt;
  }
}

}  // namespace

// Looks among the view's direct children only, so the table of an editor nested deeper is not
// taken for this one's. The constructor makes the view the parent, which is why the next call
// finds the same table and why the bare `new` has an owner.
PageEditorViewCommands& PageEditorViewCommands::of(PageEditorView& view) {
  if (auto* own = view.findChild<PageEditorViewCommands*>(QString(), Qt::FindDirectChildrenOnly)) return *own;
  return *new PageEditorViewCommands(view);
}

PageEditorViewCommands::PageEditorViewCommands(PageEditorView& view) : view_(&view) {
  setParent(&view);
  // As an event filter on the view, this object sees the view's events before the view does;
  // eventFilter relies on that for the key hook.
  view.installEventFilter(this);
  formatWatch_ = view.controller().watchFormatState([this](const EditorFormatState&) { emit changed(); });
}

PageEditorView* PageEditorViewCommands::view() const { return qobject_cast<PageEditorView*>(view_.data()); }

bool PageEditorViewCommands::eventFilter(QObject* watched, QEvent* event) {
  // The type test comes first because the cast below holds only for key events. Without a hook the
  // key goes on to the view as usual; with one, the hook's true stops it here.
  if (event->type() != QEvent::KeyPress || watched != view() || !keyHook()) return false;
  return keyHook()(static_cast<const QKeyEvent&>(*event));
}

bool PageEditorViewCommands::acceptsCommands() const {
  PageEditorView* live = view();
  return live && live->controller().isLoaded() && !live->config().readOnly;
}

std::optional<std::string> PageEditorViewCommands::caretBlockUid() const {
  PageEditorView* live = view();
  if (!live) return std::nullopt;
  return live->controller().formatState().blockUid;
}

// Carries out one command; a read-only or vanished view ignores it. For example, insertDivider
// becomes SlashAction::divider and runs as a slash action, while toggleBold finds no slash action
// and reaches the controller as ToggleMarkIntent with bold. A command found in neither table only
// returns the focus to the view.
void PageEditorViewCommands::send(const EditorMenuIntent& intent) {
  PageEditorView* live = view();
  if (!live || live->config().readOnly) return;
  PageEditorView& view = *live;
  // These three return early so that the setFocus at the end does not pull the focus back from
  // what they have just opened.
  switch (intent.command) {
    case EditorCommand::openHighlightPicker: showHighlightPicker(); return;
    case EditorCommand::openLinkEditor: view.commands().editLink(); return;
    case EditorCommand::openTurnIntoMenu: showBlockMenu(); return;
    default: break;
  }
  if (const auto action = insertAction(intent.command)) {
    runSlashAction(&view.controller(), {.action = *action}, view.commands().slashCommands());
  } else if (const auto editorIntent = intentOf(intent, caretBlockUid())) {
    view.controller().handleIntent(*editorIntent);
  }
  // The menu took the focus; the person goes on typing where they were.
  view.setFocus(Qt::OtherFocusReason);
}

void PageEditorViewCommands::showHighlightPicker() {
  if (PageEditorView* live = view()) live->commands().pickHighlight();
}

void PageEditorViewCommands::showTextColours() {
  // The highlight popover is where this editor offers its colours.
  showHighlightPicker();
}

void PageEditorViewCommands::showBlockMenu() {
  if (PageEditorView* live = view()) live->commands().showBlockMenu();
}

// A snapshot: its values do not follow the editor, so a menu has to ask again after `changed`.
// When the view is gone the result keeps its defaults and has no `send` set.
FocusedEditor PageEditorViewCommands::describe() {
  FocusedEditor out;
  PageEditorView* live = view();
  if (!live) return out;
  const EditorFormatState& state = live->controller().formatState();
  out.takesCommands = acceptsCommands();
  out.readOnly = live->config().readOnly;
  out.canUndo = state.canUndo;
  out.canRedo = state.canRedo;
  out.hasSelection = state.hasRange;
  out.blockUid = state.blockUid;
  // Block type and highlight are parsed only when the format state has them; otherwise they keep
  // the defaults of FocusedEditor.
  if (state.blockType) out.blockType = BlockType::parse(*state.blockType);
  if (state.highlight) out.highlight = AnnotationColor::parse(*state.highlight);
  // Menus may keep this function longer than the editor lives. The guarded pointer turns a late
  // call into a no-op.
  out.send = [self = QPointer<PageEditorViewCommands>(this)](const EditorMenuIntent& intent) {
    if (self) self->send(intent);
  };
  return out;
}

}  // namespace vellumo
