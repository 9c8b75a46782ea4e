// The page editor view over a real database: what is typed is saved after
// the pause, and a page of every block type read back from the file is
// drawn with its boxes, frames and highlights in both themes.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>

#include "editor/engine/block_save_queue.h"
#include "editor/ui/block_decorations.h"
#include "editor/ui/block_gutter.h"
#include "editor/ui/block_options_menu.h"
#include "editor/ui/selection_toolbar.h"
#include "editor/ui/page_editor_view.h"
#include "editor_fixture.h"
#include "kits/tessary/ui/ty_menu_popup.h"
#include "kits/tessary/ui/ty_button.h"
#include "store/write/block_store.h"
#include "store/write/save_blocks.h"
#include "store/write_path_fixture.h"

namespace vellumo {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;

// Fills all 32 places with `c`, then writes the digits over the tail, so uid('b', 12) is thirty
// b's followed by "12". The length stays 32 whatever the number.
std::string uid(char c, int n) {
  std::string out(32, c);
  const std::string digits = std::to_string(n);
  out.replace(32 - digits.size(), digits.size(), digits);
  return out;
}

// The sort key is "a" and `n` padded to three digits (7 gives "a007", 24 gives "a024"), so blocks
// sort in the order of their numbers. `n` must stay at or below 999: with four digits the unsigned
// padding length would wrap round.
Block block(int n, const std::string& type, const char* runs, int depth = 0, const char* props = "{}") {
  Block b = testing::storedBlock(uid('b', n), "a" + std::string(3 - std::to_string(n).size(), '0') + std::to_string(n),
                                 type, "", depth, props);
  // Must be the page SetUp inserts and storedBlocks reads.
  b.pageUid = "page1";
  b.text = BlockText::fromJson(nlohmann::ordered_json::parse(runs));
  return b;
}

// Tests run in the order store, open, act, flush the queue, then storedBlocks. The expected values
// are compared with what the database holds, so an edit that only reached the editor's document
// does not pass.
class PageEditorStoreTest : public testing::WritePathTest {
 protected:
  // The base goes first, as insertPage and the saver need its database. The second page is the one
  // that mentions and page links point at; its uid and title match what titleOf answers in open().
  void SetUp() override {
    WritePathTest::SetUp();
    insertPage("page1", "Field notes");
    insertPage(uid('f', 1), "Reading list");
    saver = std::make_unique<SaveBlocks>(*context, *unitOfWork, stamps);
  }
  // Writes through the saver directly, past the queue and its pause, and returns once the save is
  // done. Tests that loop reuse the same uids, so a case's blocks take the place of those of the
  // case before.
  void store(std::vector<Block> blocks) {
    awaitTask(saver->call(BlockChanges{.pageUid = "page1", .upserted = std::move(blocks), .removed = {}}));
  }
  std::vector<Block> storedBlocks() {
    return run([](SqlSession& s) { return BlockStore::blocksOfPage(s, "page1"); });
  }
  // Reads the page back from the database, so store() has to come first. Before opening a second
  // time call close(): assigning the new controller destroys the old one while the old view still
  // refers to it.
  void open(PageEditorConfig config = {}) {
    controller = std::make_unique<EditorController>("page1", EditorHost{}, clock);
    controller->load(storedBlocks());
    // The save is a coroutine that reaches `this` through the lambda, so the lambda has to live
    // until a running save ends. That is why close() flushes before it lets the queue go.
    queue = std::make_unique<BlockSaveQueue>(
        "page1", [this](BlockChanges changes) -> QCoro::Task<void> { co_await saver->call(std::move(changes)); },
        timers);
    // Attached after the load, so the queue listens for edits and not for the blocks just read
    // from the file.
    queue->attach(controller->changes());
    PageEditorCallbacks callbacks;
    // A page without a title here stands for one that is not there; the page link to uid('9', 9)
    // takes that way.
    callbacks.titleOf = [](const std::string& page) -> std::optional<std::string> {
      if (page == uid('f', 1)) return "Reading list";
      return std::nullopt;
    };
    callbacks.iconOf = [](const std::string&) -> std::optional<QString> { return QStringLiteral("emoji:\U0001F4DA"); };
    // Copied when the view opens: a test has to set pickHighlight before open(), and a later
    // change does not reach this view. Left unset, it is passed on as an empty function.
    callbacks.pickHighlight = pickHighlight;
    view = std::make_unique<PageEditorView>(*controller, config, std::move(callbacks));
    // A grab holds only what fits in the widget, so the height decides how far down the page a
    // colour can be found in the image.
    view->resize(760, 1500);
    view->show();
    QCoreApplication::processEvents();
  }
  // The view, its editor and its saves, all stored.
  void close() {
    // The view goes first because it refers to the controller, and the controller last because the
    // queue is attached to its changes. Between them the flush stores what is still waiting. A
    // second call finds only null pointers and does nothing, so TearDown may follow a test that
    // closed by itself.
    view.reset();
    if (queue) {
      awaitTask(queue->flush());
      queue->dispose();
    }
    queue.reset();
    controller.reset();
  }
  void TearDown() override {
    // Before the base's TearDown, since the last flush still writes to the database.
    close();
    WritePathTest::TearDown();
  }

  // Declared before the saver that is given it, so it is destroyed after it.
  HlcSource stamps{sink};
  std::unique_ptr<SaveBlocks> saver;
  // Runs on the test's clock: the pause before a save passes only when a test calls advance().
  testing::ManualTimerSource timers{clock};
  std::unique_ptr<EditorController> controller;
  std::unique_ptr<BlockSaveQueue> queue;
  std::unique_ptr<PageEditorView> view;
  // The highlight colours' popover, as the page screen would open it.
  std::function<void(QWidget*, std::optional<std::string>, std::function<void(ColorChoice)>)> pickHighlight;
};

TEST_F(PageEditorStoreTest, TypedTextIsSavedHalfASecondAfterTypingStops) {
  store({block(1, "paragraph", R"([{"t":"First"}])"), block(2, "todo", R"([{"t":"Milk"}])", 0, R"({"checked":false})")});
  open();
  view->setFocus();
  QTextCursor cursor(controller->document().blockAt(0));
  cursor.movePosition(QTextCursor::EndOfBlock);
  view->setTextCursor(cursor);
  QTest::keyClicks(view.get(), " line");
  // One millisecond short of the pause. Running the event loop next gives a save started too early
  // the chance to show up in the file, which must still hold "First".
  timers.advance(499ms);
  QCoreApplication::processEvents();
  EXPECT_EQ(storedBlocks().at(0).text.toJsonText(), R"([{"t":"First"}])");
  timers.advance(1ms);
  awaitTask(queue->flush());
  EXPECT_EQ(storedBlocks().at(0).text.toJsonText(), R"([{"t":"First line"}])");

  // Ticking the box is saved the same way.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                    BlockDecorations::checkArea(controller->document().blockAt(1), 20).center().toPoint());
  timers.advance(2s);
  awaitTask(queue->flush());
  // A missing key reads as false, so this also fails when the property was not stored at all.
  EXPECT_EQ(storedBlocks().at(1).props.value("checked", false), true);
}

// Whether `image` holds a pixel of `color` (exactly, as fills are opaque).
bool hasPixel(const QImage& image, QRgb color) {
  // Every second row is enough for fills several rows high; a line one pixel high could be missed.
  for (int y = 0; y < image.height(); y += 2) {
    // Reading the row as QRgb needs 32-bit pixels, so callers convert the image to Format_RGB32
    // first.
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // The alpha byte is forced to FF before comparing, so `color` has to be given with FF alpha
      // as well or it matches nothing.
      if ((line[x] | 0xFF000000u) == color) return true;
    }
  }
  return false;
}

TEST_F(PageEditorStoreTest, APageOfEveryBlockTypeIsDrawnInBothThemes) {
  const std::string mention = uid('f', 1);
  store({
      block(1, "heading1", R"([{"t":"Field notes"}])"),
      block(2, "paragraph",
            (R"([{"t":"Plain, "},{"t":"bold","m":["bold"]},{"t":", "},{"t":"italic","m":["italic"]},{"t":", "},)"
             R"({"t":"struck","m":["strike"]},{"t":", "},{"t":"code","m":["code"]},{"t":", "},)"
             R"({"t":"marked","m":["hl:yellow"]},{"t":", "},{"t":"dark custom","m":["hl:#1A1A1A"]},{"t":", a "},)"
             R"({"t":"link","l":"https://example.com"},{"t":" and a mention of "},{"p":")" + mention + R"("}])").c_str()),
      block(3, "heading2", R"([{"t":"Lists"}])"),
      block(4, "bulleted", R"([{"t":"A bullet"}])"),
      block(5, "bulleted", R"([{"t":"Nested bullet"}])", 1),
      block(6, "bulleted", R"([{"t":"Deeper still"}])", 2),
      block(7, "numbered", R"([{"t":"First step"}])"),
      block(8, "numbered", R"([{"t":"Second step"}])"),
      block(9, "numbered", R"([{"t":"Inner step"}])", 1),
      block(10, "todo", R"([{"t":"Done already"}])", 0, R"({"checked":true})"),
      block(11, "todo", R"([{"t":"Still to do"}])", 0, R"({"checked":false})"),
      block(12, "heading3", R"([{"t":"Boxes"}])"),
      block(13, "toggle", R"([{"t":"Open toggle"}])", 0, R"({"collapsed":false})"),
      block(14, "paragraph", R"([{"t":"Inside the toggle"}])", 1),
      block(15, "toggle", R"([{"t":"Closed toggle"}])", 0, R"({"collapsed":true})"),
      block(16, "paragraph", R"([{"t":"Hidden child"}])", 1),
      block(17, "quote", R"([{"t":"A quoted line that is long enough to wrap onto a second line of the page."}])"),
      block(18, "callout", R"([{"t":"A yellow callout with its icon."}])", 0, R"({"icon":"emoji:💡","color":"yellow"})"),
      block(19, "callout", R"([{"t":"A callout without a colour."}])", 0, R"({"icon":"fw:star"})"),
      block(20, "code", R"([{"t":"int main() {\n  return 0;\n}"}])", 0, R"({"language":"c++","wrap":false})"),
      block(21, "divider", "[]"),
      block(22, "pageLink", "[]", 0, (R"({"page":")" + mention + R"("})").c_str()),
      block(23, "pageLink", "[]", 0, (R"({"page":")" + uid('9', 9) + R"("})").c_str()),
      block(24, "mystery", R"([{"t":"from a newer version"}])"),
  });
  open();
  // The child of the closed toggle and the block of unknown type count too: loading must not drop
  // either.
  ASSERT_EQ(controller->document().nodeCount(), 24);
  // Unset, this is empty and no pictures are written.
  const QString folder = qEnvironmentVariable("VELLUMO_SHOTS_DIR");
  struct Look {
    bool dark;
    double scale;
    const char* name;
  };
  for (const Look look : {Look{false, 1.0, "light-normal"}, Look{true, 1.0, "dark-normal"},
                          Look{false, 1.25, "light-large"}, Look{true, 1.25, "dark-large"}}) {
    SCOPED_TRACE(look.name);
    // Starts from the view's present settings, so only the text scale differs between the looks.
    PageEditorConfig config = view->config();
    config.textScale = look.scale;
    view->setConfig(config);
    view->setTheme(look.dark ? kits::FwTheme::defaultDark() : kits::FwTheme::defaultLight(), look.dark,
                   kits::FwFontFamily::notoSans);
    const QImage image = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The yellow callout and the yellow highlight in the theme's variant,
    // the dark custom highlight, and the code block's muted surface.
    EXPECT_TRUE(hasPixel(image, look.dark ? 0xFF5A5120u : 0xFFFFF3A6u));
    // A custom colour is drawn as stored, #1A1A1A, in both themes, unlike the named yellow above,
    // which has a variant for each.
    EXPECT_TRUE(hasPixel(image, 0xFF1A1A1Au));
    // Asked of the view's stylesheet after setTheme, so the expected colour follows the look.
    EXPECT_TRUE(hasPixel(image, view->stylesheet().mutedSurface().rgb()));
    if (!folder.isEmpty()) {
      QDir().mkpath(folder);
      image.save(folder + "/editor-" + look.name + ".png");
    }
  }
  // Nothing drawn was written back.
  awaitTask(queue->flush());
  EXPECT_EQ(storedBlocks().size(), 24u);
}

// The rows of an options menu and its open submenu, by label.
int rowOf(const std::vector<kits::TyMenuEntry>& entries, const QString& label) {
  // The index is counted in the normalised rows because it is handed to the popup's activate(). A
  // row that is neither item nor submenu has an empty label, and -1 means no row has the label.
  const std::vector<kits::TyMenuEntry> rows = kits::TyMenuEntries::normalise(entries);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const QString shown = rows[i].item() != nullptr ? rows[i].item()->label
                          : rows[i].submenu() != nullptr ? rows[i].submenu()->label
                                                         : QString();
    if (shown == label) return int(i);
  }
  return -1;
}

// Goes through the entries in menu order and into submenus where they stand, so a yellow callout
// gives "Callout", then "Yellow". A submenu's own label is not listed, and an item without a check
// state counts as unchecked.
std::vector<std::string> checkedLabels(const std::vector<kits::TyMenuEntry>& entries) {
  std::vector<std::string> out;
  for (const kits::TyMenuEntry& entry : entries) {
    if (const auto* item = entry.item(); item != nullptr && item->checked.value_or(false)) {
      out.push_back(item->label.toStdString());
    }
    if (const auto* submenu = entry.submenu()) {
      for (const std::string& label : checkedLabels(submenu->items)) out.push_back(label);
    }
  }
  return out;
}

// Key order aside.
nlohmann::json propsOf(const Block& block) { return nlohmann::json::parse(block.props.dump()); }

// Popups that were closed can still be children of the window, so they are passed over. Gives null
// when none is open.
kits::TyMenuPopup* openPopupOf(QWidget& window) {
  for (QWidget* child : window.findChildren<QWidget*>()) {
    auto* popup = dynamic_cast<kits::TyMenuPopup*>(child);
    if (popup != nullptr && !popup->isClosed()) return popup;
  }
  return nullptr;
}

TEST_F(PageEditorStoreTest, OptionsMenuColoursLanguagesAndWrappingAreStoredAndUndone) {
  const struct {
    const char* name;
    const char* type;
    const char* props;
    std::vector<std::string> checked;  // before the pick, over the menu and its submenus
    const char* submenu;               // none: a row of the menu itself
    const char* row;
    const char* stored;  // the props after the save
  } cases[] = {
      {"a callout turns blue", "callout", R"({"icon":"emoji:💡","color":"yellow"})", {"Callout", "Yellow"}, "Color",
       "Blue", R"({"icon":"emoji:💡","color":"blue"})"},
      {"a callout loses its colour", "callout", R"({"icon":"emoji:💡","color":"green"})", {"Callout", "Green"},
       "Color", "None", R"({"icon":"emoji:💡"})"},
      {"a colourless callout gets one", "callout", R"({"icon":"emoji:💡"})", {"Callout", "None"}, "Color", "Gray",
       R"({"icon":"emoji:💡","color":"gray"})"},
      {"C++ goes back to no language", "code", R"({"language":"c++","wrap":false})", {"Code", "C++"}, "Language",
       "No language", R"({"language":"","wrap":false})"},
      {"a language is stored in lower case", "code", R"({"language":"","wrap":false})", {"Code", "No language"},
       "Language", "TypeScript", R"({"language":"typescript","wrap":false})"},
      {"wrapping turns on", "code", R"({"language":"go","wrap":false})", {"Code", "Go"}, nullptr, "Wrap lines",
       R"({"language":"go","wrap":true})"},
      {"and off again", "code", R"({"language":"go","wrap":true})", {"Code", "Go", "Wrap lines"}, nullptr,
       "Wrap lines", R"({"language":"go","wrap":false})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store({block(1, "paragraph", R"([{"t":"Intro"}])"), block(2, c.type, R"([{"t":"Body"}])", 0, c.props)});
    open();
    const auto draft = controller->draftForNodeId(DocumentNodes::idOf(controller->document().blockAt(1)));
    ASSERT_TRUE(draft);
    // Built apart from the popup, from the same draft, to read the check marks and to find the row
    // numbers. The popup opened below must show the same rows for those numbers to fit.
    const std::vector<kits::TyMenuEntry> entries = BlockOptionsMenu::items({}, *draft, *controller);
    EXPECT_EQ(checkedLabels(entries), c.checked);

    // The handle's click opens the menu; the row is chosen in it.
    const QRectF rect = controller->document().document().documentLayout()->blockBoundingRect(
        controller->document().blockAt(1));
    // The pointer first goes 12 px above the block's top and then to its middle, so it moves into
    // the block. The layout's coordinates serve as the viewport's because the page is not
    // scrolled.
    QTest::mouseMove(view->viewport(), QPoint(int(rect.left() + 80), int(rect.top()) - 12));
    QTest::mouseMove(view->viewport(), QPoint(int(rect.left() + 80), int(rect.center().y())));
    // The handle opens the menu of the block the gutter serves; on another block the pick would
    // change the wrong one.
    ASSERT_EQ(view->gutter().servedBlock(), draft->uid);
    QTest::mouseClick(view->gutter().handle(), Qt::LeftButton);
    kits::TyMenuPopup* menu = openPopupOf(*view);
    ASSERT_NE(menu, nullptr);
    if (c.submenu != nullptr) {
      const int at = rowOf(entries, QString::fromUtf8(c.submenu));
      // Activating a submenu's row opens it. A label not found gives -1, and the check after this
      // stops the test before the rows are indexed with it.
      menu->activate(at);
      ASSERT_NE(menu->openSubmenu(), nullptr);
      const std::vector<kits::TyMenuEntry> rows = kits::TyMenuEntries::normalise(entries);
      const auto* submenu = rows.at(std::size_t(at)).submenu();
      const int row = rowOf(submenu->items, QString::fromUtf8(c.row));
      ASSERT_GE(row, 0);
      menu->openSubmenu()->activate(row);
    } else {
      menu->activate(rowOf(entries, QString::fromUtf8(c.row)));
    }
    // The clock is not advanced here: flush stores the waiting change without the pause.
    awaitTask(queue->flush());
    EXPECT_EQ(propsOf(storedBlocks().at(1)), nlohmann::json::parse(c.stored));
    // A single undo has to bring back the old props, so the pick must be one step.
    controller->handleIntent(UndoIntent{});
    awaitTask(queue->flush());
    EXPECT_EQ(propsOf(storedBlocks().at(1)), nlohmann::json::parse(c.props));
    // Lets go of view, queue and controller in order before the next case stores and opens again.
    close();
  }
}

TEST_F(PageEditorStoreTest, AStoredFileIsMovedOrDeletedButNotCopiedFromItsMenu) {
  // Neither stored nor loaded: the menu is built from this block and an editor without content.
  const Block picture = block(1, "image", "[]", 0, R"({"att":"0123456789abcdef0123456789abcdef"})");
  EditorController editor("page1", EditorHost{}, clock);
  std::vector<std::string> rows;
  for (const auto& entry : kits::TyMenuEntries::normalise(BlockOptionsMenu::items({}, picture, editor))) {
    // Disabled rows are marked, so the list tells a row that is there but off from one that is
    // missing.
    if (entry.item() != nullptr) rows.push_back(entry.item()->label.toStdString() + (entry.item()->isActive() ? "" : " (off)"));
    if (entry.submenu() != nullptr) rows.push_back("submenu " + entry.submenu()->label.toStdString());
  }
  // The whole list in order: a submenu, such as one for colours, would add a row and fail here.
  EXPECT_EQ(rows, (std::vector<std::string>{"Move block up", "Move block down", "Duplicate Block (off)", "Delete Block"}));
}

TEST_F(PageEditorStoreTest, TheToolbarsHighlightIsStoredAsOneUndoableStep) {
  const char* plain = R"([{"t":"Hello brave world"}])";
  const struct {
    const char* name;
    const char* runs;  // before
    // First whether a choice was made, then the colour. {true, nullopt} takes the highlight off,
    // while {false, nullopt} is a dismissed popover and leaves the text as it was.
    ColorChoice choice;
    std::optional<std::string> current;  // what the popover was opened with
    const char* stored;
  } cases[] = {
      {"a named colour", plain, {true, "yellow"}, std::nullopt,
       R"([{"t":"Hello "},{"t":"brave","m":["hl:yellow"]},{"t":" world"}])"},
      {"a mixed colour", plain, {true, "#CDE3FF"}, std::nullopt,
       R"([{"t":"Hello "},{"t":"brave","m":["hl:#CDE3FF"]},{"t":" world"}])"},
      {"no colour removes it", R"([{"t":"Hello "},{"t":"brave","m":["hl:pink"]},{"t":" world"}])", {true, std::nullopt},
       "pink", plain},
      {"dismissed", R"([{"t":"Hello "},{"t":"brave","m":["hl:pink"]},{"t":" world"}])", {false, std::nullopt}, "pink",
       R"([{"t":"Hello "},{"t":"brave","m":["hl:pink"]},{"t":" world"}])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::optional<std::string>> asked;
    const ColorChoice choice = c.choice;
    // Set before open(), which copies it into the view's callbacks. It answers at once, inside the
    // click on the toolbar's button.
    pickHighlight = [&asked, choice](QWidget* anchor, std::optional<std::string> current,
                                     std::function<void(ColorChoice)> done) {
      EXPECT_EQ(anchor->objectName(), "selection-toolbar-highlight");
      asked.push_back(std::move(current));
      done(choice);
    };
    store({block(1, "paragraph", c.runs)});
    open();
    QApplication::setActiveWindow(view.get());
    view->setFocus();
    QTextCursor cursor(controller->document().blockAt(0));
    // "Hello " is 6 positions long and "brave" 5, so 6 to 11 selects the word. Splitting the text
    // into runs does not move these offsets.
    cursor.setPosition(cursor.block().position() + 6);
    cursor.setPosition(cursor.block().position() + 11, QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
    QTest::qWait(250);  // the toolbar settles on the editor's own timers
    ASSERT_TRUE(view->selectionToolbar().isShown());
    QTest::mouseClick(view->selectionToolbar().button(SelectionToolbarButton::highlight), Qt::LeftButton);
    // Compares the whole list, so the popover must have been asked for exactly once, with the
    // selection's present colour or with none.
    EXPECT_EQ(asked, (std::vector<std::optional<std::string>>{c.current}));
    EXPECT_EQ(view->textCursor().selectedText(), "brave");  // the selection came back
    awaitTask(queue->flush());
    // With the colour removed the three runs have the same format again and must be stored as one,
    // as in `plain`.
    EXPECT_EQ(storedBlocks().at(0).text.toJsonText(), c.stored);
    controller->handleIntent(UndoIntent{});
    awaitTask(queue->flush());
    // In the dismissed case nothing was changed, so the undo has nothing to take back and the text
    // stays the same.
    EXPECT_EQ(storedBlocks().at(0).text.toJsonText(), c.runs);
    close();
  }
}

}  // namespace
}  // namespace vellumo
