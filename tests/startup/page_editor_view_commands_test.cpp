// The menus' commands on a real page editor view: what each one does to
// the page, what the menus read of the editor, and which editor the
// workspace's menus follow as the focus moves.
#include "startup/ui/page_editor_view_commands.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>

#include "editor/editor_fixture.h"
#include "editor/view_fixture.h"
#include "startup/ui/focused_page_editor.h"

namespace vellumo {
namespace {

using testing::storedBlock;

// "type text-json" per block, in page order.
std::vector<std::string> pageBlocks(EditorController& controller) {
  // Compares a page as plain text: a paragraph reading hello becomes `paragraph [{"t":"hello"}]`.
  // A node without a draft is left out, so a list can be shorter than the document's node count.
  std::vector<std::string> out;
  EditorDocument& document = controller.document();
  for (int i = 0; i < document.nodeCount(); ++i) {
    const auto draft = controller.draftForNodeId(document.nodeAt(document.blockAt(i)).id);
    if (draft) out.push_back(draft->type + " " + draft->text.toJsonText());
  }
  return out;
}

// Puts a real view on a page of two paragraphs, hello and world. Tests place the cursor, send a
// command through the view's command table and read the result back from the controller, not from
// the view's text.
class EditorViewCommandsTest : public ::testing::Test {
 protected:
  // May be called again within a test to start over. It replaces both controller and view, so a
  // reference to the earlier view must not be used afterwards.
  void open(PageEditorConfig config = {}) {
    view.reset();  // it borrows the controller
    controller = std::make_unique<EditorController>("page", EditorHost{}, clock);
    // The sort keys a0 and a1 put hello before world.
    controller->load({storedBlock("b1", "a0", "paragraph", "hello"), storedBlock("b2", "a1", "paragraph", "world")});
    view = testing::shownView(*controller, config);
  }
  // The whole text of the first block selected, or the caret at its end.
  void inFirstBlock(bool selected) { inFirstBlockOf(*view, selected); }
  // Takes the editor as an argument because one test has released `view` to another owner by the
  // time it moves the cursor.
  void inFirstBlockOf(QTextEdit& edit, bool selected) {
    const QTextBlock first = controller->document().blockAt(0);
    QTextCursor cursor(first);
    // A block's length counts its closing separator, so 1 is taken off: for hello the length is 6
    // and the cursor goes to offset 5. The anchor stays at the block's start when selecting and
    // moves along when only a caret is wanted.
    cursor.setPosition(first.position() + first.length() - 1, selected ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    edit.setTextCursor(cursor);
    QCoreApplication::processEvents();
  }

  void TearDown() override { view.reset(); }

  // Members are destroyed from the last to the first, so the view goes before the controller it
  // borrows, and the controller before the clock it was given.
  testing::ManualClock clock;
  std::unique_ptr<EditorController> controller;
  std::unique_ptr<PageEditorView> view;
};

TEST_F(EditorViewCommandsTest, EachMenuCommandActsOnThePage) {
  const std::string hello = R"([{"t":"hello"}])";
  const std::string world = R"([{"t":"world"}])";
  // `sent` is run in order and `blocks` is the whole page afterwards, so a side effect on the
  // second block would show too. An unknown block type and a bold that is undone both leave the
  // page as it was loaded.
  const struct {
    const char* name;
    bool selected;
    std::vector<EditorMenuIntent> sent;
    std::vector<std::string> blocks;
  } cases[] = {
      {"bold", true, {{EditorCommand::toggleBold}}, {R"(paragraph [{"t":"hello","m":["bold"]}])", "paragraph " + world}},
      {"strike", true, {{EditorCommand::toggleStrike}},
       {R"(paragraph [{"t":"hello","m":["strike"]}])", "paragraph " + world}},
      {"bold, then undo", true, {{EditorCommand::toggleBold}, {EditorCommand::undo}},
       {"paragraph " + hello, "paragraph " + world}},
      {"turn into a heading", false, {{EditorCommand::turnInto, "heading2"}},
       {"heading2 " + hello, "paragraph " + world}},
      {"turn into a type that does not exist", false, {{EditorCommand::turnInto, "banner"}},
       {"paragraph " + hello, "paragraph " + world}},
      {"divider", false, {{EditorCommand::insertDivider}}, {"paragraph " + hello, "divider []", "paragraph " + world}},
      {"move down", false, {{EditorCommand::moveBlockDown}}, {"paragraph " + world, "paragraph " + hello}},
      {"duplicate", false, {{EditorCommand::duplicateBlock}},
       {"paragraph " + hello, "paragraph " + hello, "paragraph " + world}},
      {"delete", false, {{EditorCommand::deleteBlock}}, {"paragraph " + world}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    open();
    inFirstBlock(c.selected);
    PageEditorViewCommands& commands = PageEditorViewCommands::of(*view);
    // Describes the editor anew for each intent, so the undo is sent from the state after the
    // bold.
    for (const EditorMenuIntent& intent : c.sent) commands.describe().send(intent);
    EXPECT_EQ(pageBlocks(*controller), c.blocks);
    EXPECT_TRUE(view->hasFocus()) << "typing goes on in the editor";
  }
}

TEST_F(EditorViewCommandsTest, TheMenusReadTheEditorsStateAndAReadOnlyPageTakesNothing) {
  open();
  inFirstBlock(true);
  PageEditorViewCommands& commands = PageEditorViewCommands::of(*view);
  EXPECT_EQ(&PageEditorViewCommands::of(*view), &commands) << "one table per view";
  int changes = 0;
  QObject::connect(&commands, &PageEditorCommandTable::changed, [&] { ++changes; });
  // This is a snapshot. It does not change with the editor, which is why the state is read again
  // into `after` once the highlight is set.
  FocusedEditor before = commands.describe();
  EXPECT_TRUE(before.takesCommands);
  EXPECT_FALSE(before.readOnly);
  EXPECT_TRUE(before.hasSelection);
  EXPECT_FALSE(before.canUndo);
  EXPECT_EQ(before.blockType, BlockType(BlockType::paragraph));
  ASSERT_TRUE(before.blockUid.has_value());
  before.send({EditorCommand::setHighlight, "yellow"});
  const FocusedEditor after = commands.describe();
  EXPECT_TRUE(after.canUndo);
  EXPECT_EQ(after.highlight, AnnotationColor::parse("yellow"));
  EXPECT_GT(changes, 0);

  // A new view means a new command table, so it is looked up again below instead of using
  // `commands`.
  open({.readOnly = true});
  inFirstBlock(true);
  FocusedEditor reading = PageEditorViewCommands::of(*view).describe();
  EXPECT_TRUE(reading.readOnly);
  EXPECT_FALSE(reading.takesCommands);
  // `takesCommands` only tells the menus what to offer. Sending regardless must still leave the
  // page unchanged.
  reading.send({EditorCommand::toggleBold});
  reading.send({EditorCommand::deleteBlock});
  EXPECT_EQ(pageBlocks(*controller),
            (std::vector<std::string>{R"(paragraph [{"t":"hello"}])", R"(paragraph [{"t":"world"}])"}));

  // A command kept past its editor does nothing.
  view.reset();
  // Nothing is checked afterwards: the call has to return without reaching for the destroyed view.
  reading.send({EditorCommand::deleteBlock});
}

TEST_F(EditorViewCommandsTest, TheMenusFollowTheEditorThatLastHadTheFocusInTheWorkspace) {
  open();
  QWidget workspace;
  auto* column = new QVBoxLayout(&workspace);
  auto* menuBar = new QLineEdit(&workspace);
  auto* field = new QLineEdit(&workspace);
  column->addWidget(menuBar);
  column->addWidget(field);
  // The workspace owns the editor from here on.
  PageEditorView* editor = view.release();
  // The controller stays with the fixture, which outlives this local workspace, so the editor
  // never outlasts it.
  editor->setParent(&workspace);
  column->addWidget(editor);
  int changes = 0;
  // The predicate names widgets that may take the focus without the menus losing their editor,
  // here the menu bar. The last argument is called when the menus should read again.
  FocusedPageEditor focused(workspace, [menuBar](const QWidget* w) { return w == menuBar; }, [&] { ++changes; });
  workspace.show();
  QApplication::setActiveWindow(&workspace);
  QLineEdit elsewhere;  // another window
  elsewhere.show();

  // The steps build on each other: the menu bar and the other window keep the editor from the step
  // before, while a field of the workspace itself drops it.
  const struct {
    const char* step;
    QWidget* focus;
    bool followed;
  } steps[] = {
      {"the editor takes the focus", editor, true},
      {"the menu bar opens", menuBar, true},
      {"a field of another window", &elsewhere, true},
      {"a field of the workspace", field, false},
      {"back in the editor", editor, true},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    // A widget gets the keyboard focus only in the active window, so its window is activated
    // first.
    s.focus->activateWindow();
    s.focus->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), s.focus);
    EXPECT_EQ(focused.current().has_value(), s.followed);
    if (s.followed) {
      EXPECT_TRUE(focused.current()->takesCommands);
    }
  }
  // At least three: the editor is taken in the first step, dropped in the fourth and taken again
  // in the fifth.
  EXPECT_GE(changes, 3);

  // The editor's state moves: the menus are told.
  const int before = changes;
  inFirstBlockOf(*editor, true);
  EXPECT_GT(changes, before);
  EXPECT_TRUE(focused.current()->hasSelection);

  // Hidden or gone, it is no editor to act on.
  editor->hide();
  // Checked with no events processed since the hide, so the answer may not depend on queued ones.
  EXPECT_FALSE(focused.current().has_value());
  editor->show();
  ASSERT_TRUE(focused.current().has_value());
  // Deleting a child also removes it from its parent, so the workspace will not delete it again.
  // `focused` lives on and must notice that its editor is gone.
  delete editor;
  QApplication::processEvents();
  EXPECT_FALSE(focused.current().has_value());
}

}  // namespace
}  // namespace vellumo
