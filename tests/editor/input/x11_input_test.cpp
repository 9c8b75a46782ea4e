// The editor under a real X server (Xvfb) with real input: xdotool types
// into the window and presses the clipboard keys, xclip fills and reads the
// system clipboard; what was typed and pasted reaches the database through
// the save queue.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTextEdit>

#include "editor/engine/block_save_queue.h"
#include "editor/engine/editor_controller.h"
#include "editor/input/block_clipboard.h"
#include "editor/input/system_clipboard.h"
#include "editor/input/typing_reactions.h"
#include "editor/input/ui/editor_input_filter.h"
#include "editor/ui/text_edit_binding.h"
#include "store/write/block_store.h"
#include "store/write/save_blocks.h"
#include "store/write_path_fixture.h"
#include "support/temp_folder.h"
#include "x11_tools.h"

namespace vellumo {
namespace {

using testing::awaitTask;
using testing::runTool;

// Page uid shared by the tests: the paste test links to it, the copy test mentions it, and the
// title lookup in open() knows no other.
const std::string kPlans = "0123456789abcdef0123456789abcdef";

class X11InputTest : public testing::WritePathTest {
 protected:
  void SetUp() override {
    // main() starts Xvfb; without it these tests cannot do what they say.
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
      GTEST_FAIL() << "no X server: Xvfb is not installed or did not start";
    // GTEST_FAIL returns from SetUp, so a missing tool leaves saver, queue and the widgets null.
    // GoogleTest then skips the test body but still calls TearDown, which has to cope with that.
    for (const char* tool : {"xdotool", "xclip"}) {
      if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_FAIL() << tool << " is not installed";
    }
    WritePathTest::SetUp();
    insertPage("page1", "Typed");
    insertPage(kPlans, "Plans");
    saver = std::make_unique<SaveBlocks>(*context, *unitOfWork, stamps);
  }
  // Takes things apart against the order of open(): the filter and binding refer to the widget and
  // the controller, so they go before them. The queue is flushed while the saver and the database
  // still exist, since its save callback uses both.
  void TearDown() override {
    filter.reset();
    binding.reset();
    edit.reset();
    if (queue) awaitTask(queue->flush());
    queue.reset();
    controller.reset();
    // The saver is the last thing SetUp makes, so a null saver means SetUp stopped early and the
    // base fixture may never have been set up.
    if (saver) WritePathTest::TearDown();
  }

  // Stores the blocks first and loads the editor from the database, so a test starts from rows
  // that made the round trip. An empty list skips the save. The ASSERT near the end leaves open()
  // alone, not the test that called it.
  void open(const std::vector<Block>& blocks) {
    if (!blocks.empty()) awaitTask(saver->call(BlockChanges{"page1", blocks, {}}));
    EditorHost host;
    // A copied mention needs a title for its uid. An uid other than kPlans has none here.
    SystemClipboard::connect(host, clipboard, [](const std::string& uid) -> std::optional<std::string> {
      return uid == kPlans ? std::optional<std::string>("Plans") : std::nullopt;
    });
    controller = std::make_unique<EditorController>("page1", host, clock);
    controller->load(storedBlocks());
    queue = std::make_unique<BlockSaveQueue>(
        "page1", [this](BlockChanges changes) -> QCoro::Task<void> { co_await saver->call(std::move(changes)); },
        timers);
    // Without this subscription edits would stay in the controller and the flush in saved() would
    // have nothing to write.
    queue->attach(controller->changes());
    edit = std::make_unique<QTextEdit>();
    binding = std::make_unique<TextEditBinding>(*edit, *controller);
    reactions = std::make_unique<TypingReactions>(*controller, true);
    filter = std::make_unique<EditorInputFilter>(*edit, *controller, *reactions);
    edit->resize(600, 400);
    edit->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(edit.get()));
    // xdotool sends keys to whichever window has the X focus. No window manager is started on the
    // Xvfb display to hand it out, so the test sets it, and --sync waits until it is done.
    runTool("xdotool", {"windowfocus", "--sync", QString::number(edit->winId())});
    QTest::qWait(50);
  }
  // Moves the caret through Qt rather than with keys; block counts from 0 in document order.
  void caretAtEndOf(int block) {
    QTextCursor cursor(controller->document().blockAt(block));
    cursor.movePosition(QTextCursor::EndOfBlock);
    edit->setTextCursor(cursor);
  }
  // The "--" ends xdotool's options. Without it text such as "- item" could be taken for a flag.
  void type(const QString& text) { runTool("xdotool", {"type", "--delay", "30", "--", text}); }
  void key(const QString& keys) { runTool("xdotool", {"key", "--delay", "30", keys}); }
  // "type depth text" of each stored block, in page order, after a save.
  std::vector<std::string> saved() {
    // The queue runs on manual timers that no test here advances, so the flush is what brings
    // pending edits to the database.
    awaitTask(queue->flush());
    std::vector<Block> blocks = storedBlocks();
    // Sort keys compare as text, the same order emptyParagraph relies on.
    std::sort(blocks.begin(), blocks.end(), [](const Block& a, const Block& b) { return a.sortKey < b.sortKey; });
    std::vector<std::string> out;
    for (const auto& b : blocks) out.push_back(b.type + " " + std::to_string(b.depth) + " " + b.text.toJsonText());
    return out;
  }
  std::vector<Block> storedBlocks() {
    return run([](SqlSession& s) { return BlockStore::blocksOfPage(s, "page1"); });
  }
  // Builds a valid row with no text. Keep n to one digit: "a10" would sort before "a2" and change
  // the expected order.
  static Block emptyParagraph(int n) {
    Block block;
    block.uid = "block" + std::to_string(n) + std::string(27, '0');
    block.pageUid = "page1";
    block.sortKey = "a" + std::to_string(n);
    block.type = "paragraph";
    block.createdAt = block.updatedAt = Block::Time(std::chrono::milliseconds(1000));
    block.hlc = "hlc";
    return block;
  }

  // Declared before the saver, which is built on it, so it is also destroyed after it.
  HlcSource stamps{sink};
  std::unique_ptr<SaveBlocks> saver;
  testing::ManualTimerSource timers{clock};
  BlockClipboard clipboard;
  std::unique_ptr<EditorController> controller;
  std::unique_ptr<BlockSaveQueue> queue;
  std::unique_ptr<QTextEdit> edit;
  std::unique_ptr<TextEditBinding> binding;
  std::unique_ptr<TypingReactions> reactions;
  std::unique_ptr<EditorInputFilter> filter;
};

// Types every shortcut into its own empty paragraph. The expected rows show that the trigger
// itself is gone from the text: "# Heading" is stored as heading1 with "Heading", and the three
// backticks leave a code block with no runs.
TEST_F(X11InputTest, TypedShortcutsMakeTheirBlocksInTheDatabase) {
  open({emptyParagraph(1), emptyParagraph(2), emptyParagraph(3), emptyParagraph(4), emptyParagraph(5)});
  caretAtEndOf(0);
  type("# Heading");
  caretAtEndOf(1);
  type("- item");
  caretAtEndOf(2);
  type("[] task");
  caretAtEndOf(3);
  type("```");
  caretAtEndOf(4);
  type("a **bold** word");
  EXPECT_EQ(saved(), (std::vector<std::string>{R"(heading1 0 [{"t":"Heading"}])", R"(bulleted 0 [{"t":"item"}])",
                                               R"(todo 0 [{"t":"task"}])", "code 0 []",
                                               R"(paragraph 0 [{"t":"a "},{"t":"bold","m":["bold"]},{"t":" word"}])"}));
}

TEST_F(X11InputTest, PastingAMarkdownFileMakesBlocks) {
  open({emptyParagraph(1)});
  // xclip takes the text from its standard input and stays in the background to serve it, so it
  // can still answer when Ctrl+V asks for the selection.
  runTool("xclip", {"-selection", "clipboard", "-i"},
          "# Notes\n\n- one\n  - [x] two\n\n```sh\nls -l\n```\nsee vellumo://page/" + QByteArray(kPlans.c_str()) + "\n");
  caretAtEndOf(0);
  key("ctrl+v");
  EXPECT_EQ(saved(), (std::vector<std::string>{R"(heading1 0 [{"t":"Notes"}])", R"(bulleted 0 [{"t":"one"}])",
                                               R"(todo 1 [{"t":"two"}])", R"(code 0 [{"t":"ls -l"}])",
                                               R"(paragraph 0 [{"t":"see "},{"p":")" + kPlans + R"("}])"}));
}

TEST_F(X11InputTest, CopyPutsPlainTextWithTitlesOnTheClipboard) {
  Block heading = emptyParagraph(1);
  heading.type = "heading1";
  heading.text = BlockText({TextRun("Title")});
  Block mention = emptyParagraph(2);
  mention.text = BlockText({TextRun("see "), MentionRun{kPlans}, TextRun(" soon", {TextMark::bold})});
  open({heading, mention});
  caretAtEndOf(1);
  // The caret stands in the second block, so the heading in the result proves that select-all
  // reaches across blocks.
  key("ctrl+a");
  key("ctrl+c");
  // Blocks are joined by a newline with none at the end, the mention appears as its title, and the
  // bold mark leaves no trace.
  EXPECT_EQ(runTool("xclip", {"-selection", "clipboard", "-o"}), QStringLiteral("Title\nsee Plans soon"));
}

}  // namespace
}  // namespace vellumo

// Starts a private X server (Xvfb picks a free display) and runs the tests
// on it; without Xvfb they are skipped.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests runs none of them, so no server is started for it.
  const bool listing = ::testing::GTEST_FLAG(list_tests);
  QProcess xvfb;
  if (!listing && !QStandardPaths::findExecutable("Xvfb").isEmpty()) {
    // With -displayfd 1 the server picks a free display and writes its number to standard output
    // once it is ready, so the first line is both the address and the ready signal.
    xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
    if (xvfb.waitForStarted() && xvfb.waitForReadyRead(10000)) {
      // A line "99" gives DISPLAY=":99". Both variables must be set before QApplication is built,
      // because it picks its platform and connects at that point.
      const QByteArray display = xvfb.readLine().trimmed();
      qputenv("DISPLAY", ":" + display);
      qputenv("QT_QPA_PLATFORM", "xcb");
    }
  }
  // Lets QApplication start without an X server; the platform check in SetUp then ends the tests
  // with its message.
  if (qgetenv("QT_QPA_PLATFORM") != "xcb") qputenv("QT_QPA_PLATFORM", "offscreen");
  int result = 0;
  {
    // The inner scope destroys the application, and with it the X connection, before the server is
    // told to stop.
    QApplication app(argc, argv);
    result = RUN_ALL_TESTS();
  }
  if (xvfb.state() != QProcess::NotRunning) {
    xvfb.terminate();
    xvfb.waitForFinished(5000);
  }
  return result;
}
