// What a mention's menu and preview buttons do to the page being edited:
// Remove link leaves the title as plain text in one undoable step, Copy
// link hands on the page, Open stores the page first; and the right-click
// menu on a real chip in the page editor offers them.
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QTest>

#include "editor/document/document_nodes.h"
#include "editor/engine/editor_controller.h"
#include "editor/ui/page_editor_view.h"
#include "kits/tessary/ui/ty_menu_popup.h"
#include "pages/mention_actions.h"
#include "pages/ui/mention_hover.h"
#include "support/manual_time.h"

namespace vellumo {
namespace {

// Runs mention actions against a live EditorController holding one paragraph, and judges them by
// two traces: the block's runs as JSON text, and the event list that the fixture's hooks append
// to. The first two tests call MentionActions directly; the last reaches it through MentionHover
// and a popup menu over a shown editor view. The uid needs parentheses: with braces, 32 and 'a'
// would become a two-character string.
const std::string kHarbour(32, 'a');

// Three runs: "See ", the mention, and " soon". The leading text is four characters long, which is
// where the offset 4 used by the tests comes from.
Block mentionBlock() {
  Block block;
  block.uid = "b1";
  block.pageUid = "page";
  block.sortKey = "a0";
  block.type = "paragraph";
  block.text = BlockText::fromJson(nlohmann::ordered_json::parse(R"([{"t":"See "},{"p":")" + kHarbour +
                                                                 R"("},{"t":" soon"}])"));
  block.props = nlohmann::ordered_json::object();
  return block;
}

class MentionActionsTest : public ::testing::Test {
 protected:
  // GoogleTest makes a new fixture per test, so undo history and events do not carry over between
  // tests, though they do between the rows of one test.
  void SetUp() override {
    controller = std::make_unique<EditorController>("page", EditorHost{.timers = &timers}, clock);
    controller->load({mentionBlock()});
  }
  // Reads the draft of the first block by its node id, so unsaved edits are included. Comparing
  // JSON rather than plain text also checks where runs begin and end.
  std::string runs() const {
    return controller->draftForNodeId(DocumentNodes::idOf(controller->document().blockAt(0)))->text.toJsonText();
  }
  MentionReference mention() const { return {DocumentNodes::idOf(controller->document().blockAt(0)), 4, kHarbour}; }
  // The title map is captured by value because the hooks outlive the argument. The other hooks
  // capture the fixture, which must outlive the MentionActions using them.
  MentionActionHooks hooks(std::map<std::string, std::optional<std::string>> titles) {
    return MentionActionHooks{
        .titleOf = [titles](const std::string& uid) -> std::optional<std::string> {
          // A missing uid and a uid stored with nullopt give the same answer; an empty title stays
          // a value, so untitled and deleted remain distinct.
          const auto it = titles.find(uid);
          return it == titles.end() ? std::nullopt : it->second;
        },
        .flush = [this]() -> QCoro::Task<bool> {
          events.push_back("flush");
          co_return false;  // a failed save: the page opens all the same
        },
        .openPage = [this](const std::string& uid) { events.push_back("open " + uid.substr(0, 4)); },
        .copyLink = [this](const std::string& uid) { events.push_back("copy " + uid.substr(0, 4)); }};
  }

  // Declaration order matters: the timers are built on the clock and the controller receives a
  // pointer to the timers, so destruction runs controller, timers, clock.
  testing::ManualClock clock;
  testing::ManualTimerSource timers{clock};
  std::unique_ptr<EditorController> controller;
  std::vector<std::string> events;
};

TEST_F(MentionActionsTest, RemovingTheLinkLeavesTheTitleAsTextInOneUndoableStep) {
  const std::string original = runs();
  // Blank titles become "Untitled", while both ways of having no title become "Deleted page".
  const struct {
    const char* name;
    std::map<std::string, std::optional<std::string>> titles;
    const char* text;
  } cases[] = {
      {"a titled page", {{kHarbour, "Harbour plans"}}, "Harbour plans"},
      {"an untitled page", {{kHarbour, ""}}, "Untitled"},
      {"a title of blanks", {{kHarbour, "   "}}, "Untitled"},
      {"a page in the trash", {{kHarbour, std::nullopt}}, "Deleted page"},
      {"a page the editor never knew", {}, "Deleted page"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MentionActions actions(*controller, hooks(c.titles));
    actions.run(MentionPreviewAction::removeLink, mention());
    // The title has to merge with its neighbours: "See ", "Harbour plans" and " soon" are expected
    // as one text run, not three.
    EXPECT_EQ(runs(), std::string(R"([{"t":"See )") + c.text + R"( soon"}])");
    // A single undo must bring the mention back; it also restores the document for the next row.
    controller->handleIntent(UndoIntent{});
    EXPECT_EQ(runs(), original);
  }
  // Removing a link calls none of the flush, open and copy hooks.
  EXPECT_TRUE(events.empty());
}

TEST_F(MentionActionsTest, CopyHandsOnThePageAndOpenStoresThePageFirst) {
  MentionActions actions(*controller, hooks({{kHarbour, "Harbour plans"}}));
  actions.run(MentionPreviewAction::copyLink, mention());
  actions.run(MentionPreviewAction::open, mention());
  // Copying does not flush. Opening does, and goes ahead although the flush hook returned false.
  EXPECT_EQ(events, (std::vector<std::string>{"copy aaaa", "flush", "open aaaa"}));
  EXPECT_EQ(runs(), mentionBlock().text.toJsonText());
}

TEST_F(MentionActionsTest, TheRightClickMenuOnAChipOffersItsActions) {
  QWidget window;
  window.resize(700, 400);
  PageEditorCallbacks callbacks;
  callbacks.titleOf = [](const std::string&) -> std::optional<std::string> { return "Harbour plans"; };
  auto* view = new PageEditorView(*controller, {}, std::move(callbacks), {}, &window);
  view->setGeometry(0, 0, 700, 400);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Captured by reference, so flipping it later changes what the same hover object offers.
  bool editable = true;
  MentionActions actions(*controller, hooks({{kHarbour, "Harbour plans"}}));
  MentionHover hover(*view, window,
                     MentionHoverParts{.timers = &timers,
                                       .canRemoveLink = [&editable] { return editable; },
                                       .onAction = [&actions](MentionPreviewAction action,
                                                              const MentionReference& mention) {
                                         actions.run(action, mention);
                                       }});
  // The chip stands right after "See ".
  QTextCursor at(controller->document().blockAt(0));
  // Document positions count from the start of the text, so the block's own position is added to
  // the offset within it.
  at.setPosition(at.block().position() + 4);
  const QRect caret = view->cursorRect(at);
  // Six pixels right of the chip's left edge and halfway down the line, so the point falls inside
  // the chip rather than on its border with the text.
  const QPoint onChip(caret.left() + 6, caret.center().y());
  const std::optional<MentionReference> found = MentionHover::mentionAt(*view, onChip);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->pageUid, kHarbour);

  const auto labels = [&] {
    std::vector<std::string> out;
    for (const kits::TyMenuEntry& entry : hover.menuEntries(*found)) out.push_back(entry.item()->label.toStdString());
    return out;
  };
  EXPECT_EQ(labels(), (std::vector<std::string>{"Open", "Copy link", "Remove link"}));
  editable = false;
  EXPECT_EQ(labels(), (std::vector<std::string>{"Open", "Copy link"}));
  editable = true;

  // The right click opens the kit's menu with them (the editor's own one
  // never shows); its rows run the actions.
  QContextMenuEvent click(QContextMenuEvent::Mouse, onChip, view->viewport()->mapToGlobal(onChip));
  QCoreApplication::sendEvent(view->viewport(), &click);
  // Closed popups may still be children of the window, so they are skipped; otherwise the second
  // search could return the menu already used.
  const auto openMenu = [&window]() -> kits::TyMenuPopup* {
    for (QWidget* child : window.findChildren<QWidget*>()) {
      auto* popup = dynamic_cast<kits::TyMenuPopup*>(child);
      if (popup != nullptr && !popup->isClosed()) return popup;
    }
    return nullptr;
  };
  kits::TyMenuPopup* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->rowCount(), 3);
  // Rows count from zero: 0 is Open, 1 Copy link, 2 Remove link.
  menu->activate(1);
  EXPECT_EQ(events, (std::vector<std::string>{"copy aaaa"}));
  QCoreApplication::sendEvent(view->viewport(), &click);
  menu = openMenu();
  ASSERT_NE(menu, nullptr);
  menu->activate(2);
  EXPECT_EQ(runs(), R"([{"t":"See Harbour plans soon"}])");
}

}  // namespace
}  // namespace vellumo
