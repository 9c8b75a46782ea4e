// The page editor view over a real database: what is typed is saved after
// the pause, and a page of every block type read back from the file is
// drawn with its boxes, frames and highlights in both themes.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTest>

#include "editor/engine/block_save_queue.h"
#include "editor/ui/block_decorations.h"
#include "editor/ui/page_editor_view.h"
#include "editor_fixture.h"
#include "store/write/block_store.h"
#include "store/write/save_blocks.h"
#include "store/write_path_fixture.h"

namespace vellumo {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;

std::string uid(char c, int n) {
  std::string out(32, c);
  const std::string digits = std::to_string(n);
  out.replace(32 - digits.size(), digits.size(), digits);
  return out;
}

Block block(int n, const std::string& type, const char* runs, int depth = 0, const char* props = "{}") {
  Block b = testing::storedBlock(uid('b', n), "a" + std::string(3 - std::to_string(n).size(), '0') + std::to_string(n),
                                 type, "", depth, props);
  b.pageUid = "page1";
  b.text = BlockText::fromJson(nlohmann::ordered_json::parse(runs));
  return b;
}

class PageEditorStoreTest : public testing::WritePathTest {
 protected:
  void SetUp() override {
    WritePathTest::SetUp();
    insertPage("page1", "Field notes");
    insertPage(uid('f', 1), "Reading list");
    saver = std::make_unique<SaveBlocks>(*context, *unitOfWork, stamps);
  }
  void store(std::vector<Block> blocks) {
    awaitTask(saver->call(BlockChanges{.pageUid = "page1", .upserted = std::move(blocks), .removed = {}}));
  }
  std::vector<Block> storedBlocks() {
    return run([](SqlSession& s) { return BlockStore::blocksOfPage(s, "page1"); });
  }
  void open(PageEditorConfig config = {}) {
    controller = std::make_unique<EditorController>("page1", EditorHost{}, clock);
    controller->load(storedBlocks());
    queue = std::make_unique<BlockSaveQueue>(
        "page1", [this](BlockChanges changes) -> QCoro::Task<void> { co_await saver->call(std::move(changes)); },
        timers);
    queue->attach(controller->changes());
    PageEditorCallbacks callbacks;
    callbacks.titleOf = [](const std::string& page) -> std::optional<std::string> {
      if (page == uid('f', 1)) return "Reading list";
      return std::nullopt;
    };
    callbacks.iconOf = [](const std::string&) -> std::optional<QString> { return QStringLiteral("emoji:\U0001F4DA"); };
    view = std::make_unique<PageEditorView>(*controller, config, std::move(callbacks));
    view->resize(760, 1500);
    view->show();
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    view.reset();
    if (queue) {
      awaitTask(queue->flush());
      queue->dispose();
    }
    WritePathTest::TearDown();
  }

  HlcSource stamps{sink};
  std::unique_ptr<SaveBlocks> saver;
  testing::ManualTimerSource timers{clock};
  std::unique_ptr<EditorController> controller;
  std::unique_ptr<BlockSaveQueue> queue;
  std::unique_ptr<PageEditorView> view;
};

TEST_F(PageEditorStoreTest, TypedTextIsSavedHalfASecondAfterTypingStops) {
  store({block(1, "paragraph", R"([{"t":"First"}])"), block(2, "todo", R"([{"t":"Milk"}])", 0, R"({"checked":false})")});
  open();
  view->setFocus();
  QTextCursor cursor(controller->document().blockAt(0));
  cursor.movePosition(QTextCursor::EndOfBlock);
  view->setTextCursor(cursor);
  QTest::keyClicks(view.get(), " line");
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
  EXPECT_EQ(storedBlocks().at(1).props.value("checked", false), true);
}

// Whether `image` holds a pixel of `color` (exactly, as fills are opaque).
bool hasPixel(const QImage& image, QRgb color) {
  for (int y = 0; y < image.height(); y += 2) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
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
  ASSERT_EQ(controller->document().nodeCount(), 24);
  const QString folder = qEnvironmentVariable("VELLUMO_SHOTS_DIR");
  struct Look {
    bool dark;
    double scale;
    const char* name;
  };
  for (const Look look : {Look{false, 1.0, "light-normal"}, Look{true, 1.0, "dark-normal"},
                          Look{false, 1.25, "light-large"}, Look{true, 1.25, "dark-large"}}) {
    SCOPED_TRACE(look.name);
    PageEditorConfig config = view->config();
    config.textScale = look.scale;
    view->setConfig(config);
    view->setTheme(look.dark ? kits::FwTheme::defaultDark() : kits::FwTheme::defaultLight(), look.dark,
                   kits::FwFontFamily::notoSans);
    const QImage image = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The yellow callout and the yellow highlight in the theme's variant,
    // the dark custom highlight, and the code block's muted surface.
    EXPECT_TRUE(hasPixel(image, look.dark ? 0xFF5A5120u : 0xFFFFF3A6u));
    EXPECT_TRUE(hasPixel(image, 0xFF1A1A1Au));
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

}  // namespace
}  // namespace vellumo
