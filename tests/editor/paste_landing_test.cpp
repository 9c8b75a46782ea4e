// A paste of thousands of blocks lands in parts over turns of the event
// loop: the page ends as a paste at once would leave it, in one undoable
// step, whatever edits the page meanwhile lands the rest first, and a page
// closed midway keeps and saves what landed, with the text that followed
// the caret. A long text read into blocks on the feed's own thread while
// it lands ends the same as its blocks pasted at once.
#include <gtest/gtest.h>

#include <deque>
#include <regex>

#include "model/blocks/inline_content.h"
#include "editor/input/markdown_feed.h"
#include "editor/input/markdown_importer.h"
#include "editor_fixture.h"

namespace vellumo {
namespace {

using testing::storedBlock;

// Timers that fire one at a time when the test says so: one turn of the
// event loop each.
class TurnTimers final : public TimerSource {
 public:
  std::unique_ptr<PendingTimer> start(std::chrono::milliseconds, std::function<void()> fire) override {
    auto live = std::make_shared<bool>(true);
    queue_.push_back({live, std::move(fire)});
    return std::make_unique<Handle>(live);
  }
  // Fires the oldest live timer; false when none is waiting.
  bool turn() {
    while (!queue_.empty()) {
      auto [live, fire] = std::move(queue_.front());
      queue_.pop_front();
      if (!*live) continue;
      *live = false;
      fire();
      return true;
    }
    return false;
  }

 private:
  class Handle final : public PendingTimer {
   public:
    explicit Handle(std::shared_ptr<bool> live) : live_(std::move(live)) {}
    ~Handle() override { *live_ = false; }
    bool isActive() const override { return *live_; }

   private:
    std::shared_ptr<bool> live_;
  };
  std::deque<std::pair<std::shared_ptr<bool>, std::function<void()>>> queue_;
};

// Blocks of every kind that a paste merges, splits or keeps as they are.
std::vector<BlockSpec> pastedBlocks(std::size_t n) {
  std::vector<BlockSpec> specs;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string text = "line " + std::to_string(i);
    switch (i % 4) {
      case 0: specs.push_back(BlockSpec::forType(BlockType::paragraph, 0, InlineContent::fromText(text))); break;
      case 1: specs.push_back(BlockSpec::forType(BlockType::bulleted, 1, InlineContent::fromText(text))); break;
      case 2: specs.push_back(BlockSpec::forType(BlockType::divider)); break;
      default: specs.push_back(BlockSpec::forType(BlockType::heading2, 0, InlineContent::fromText(text))); break;
    }
  }
  specs.push_back(BlockSpec::forType(BlockType::paragraph, 0, InlineContent::fromText("last")));
  return specs;
}

class PasteLandingTest : public testing::EditorTest {
 protected:
  PasteLandingTest() { host.timers = &timers; }

  void openPage() {
    storedUids.clear();
    load({storedBlock("b1", "a1", "paragraph", "first"), storedBlock("b2", "a2", "paragraph", "headtail"),
          storedBlock("b3", "a3", "paragraph", "after")});
    placeCaret(1, 4);
  }
  int turnsUntilLanded() {
    int turns = 0;
    while (controller->isPasting() && timers.turn()) ++turns;
    return turns;
  }
  // What a paste of `specs` at once gives: the page of a small paste,
  // written down the way the drafts read.
  static std::vector<std::string> expectedAfter(const std::vector<BlockSpec>& specs) {
    std::vector<std::string> out = {R"(b1 paragraph 0 [{"t":"first"}] {})",
                                    R"(b2 paragraph 0 [{"t":"headline 0"}] {})"};
    for (std::size_t i = 1; i < specs.size(); ++i) {
      const auto& spec = specs[i];
      std::string text = spec.text.toJsonText();
      if (i + 1 == specs.size()) text = R"([{"t":"lasttail"}])";
      out.push_back("new " + spec.type + " " + std::to_string(spec.indent) + " " + text + " " + spec.props.dump());
    }
    out.push_back(R"(b3 paragraph 0 [{"t":"after"}] {})");
    return out;
  }
  // Every block the batches upserted, by uid, as last written.
  std::map<std::string, std::string> saved() const {
    std::map<std::string, std::string> out;
    for (const auto& batch : batches) {
      for (const auto& change : batch.changes) {
        if (const auto* upsert = std::get_if<BlockUpsert>(&change)) {
          out[upsert->draft.uid] = upsert->draft.type + " " + upsert->draft.text.toJsonText();
        } else {
          out.erase(std::get<BlockDelete>(change).uid);
        }
      }
    }
    return out;
  }

  TurnTimers timers;
};

TEST_F(PasteLandingTest, ALongPasteLandsInPartsAsOneUndoableStepLikeAPasteAtOnce) {
  const std::size_t n = 3 * EditorController::kPasteStep + 7;
  const auto specs = pastedBlocks(n);
  openPage();
  const auto before = drafts();
  controller->insertSpecs(specs);
  EXPECT_TRUE(controller->isPasting());
  EXPECT_LT(controller->document().nodeCount(), int(n)) << "the first turn lands only a part";
  EXPECT_EQ(turnsUntilLanded(), 3);
  EXPECT_FALSE(controller->isPasting());
  const auto after = drafts();
  EXPECT_EQ(after, expectedAfter(specs));
  // The caret ends after the last pasted text, before the old tail.
  const QTextCursor caret = controller->document().composer().cursor();
  EXPECT_EQ(caret.block().blockNumber(), int(n) + 1);
  EXPECT_EQ(caret.positionInBlock(), 4);
  // Every landed block reached the batches, with a key in page order.
  const auto stored = saved();
  EXPECT_EQ(stored.size(), n + 1) << "all but the two blocks the paste did not touch";
  std::string previousKey;
  for (const auto& draft : controller->sync().draftsFor()) {
    EXPECT_LT(previousKey, draft.sortKey);
    EXPECT_LE(draft.sortKey.size(), 12u) << "keys stay short however many blocks land between two";
    previousKey = draft.sortKey;
  }

  controller->handleIntent(UndoIntent{});
  EXPECT_EQ(drafts(), before);
  controller->handleIntent(RedoIntent{});
  EXPECT_EQ(drafts(), after);
}

TEST_F(PasteLandingTest, TurnsThatRunLongLandSmallerPartsAndThePasteStillLandsWhole) {
  const std::size_t n = 3 * EditorController::kPasteStep + 7;
  const auto specs = pastedBlocks(n);
  struct Case {
    const char* name;
    std::chrono::milliseconds perTurn;  // how far the clock moves while a part lands
    bool smallerParts;
  };
  const std::vector<Case> cases = {
      {"a clock that stands still", std::chrono::milliseconds(0), false},
      {"quick turns", EditorController::kPasteTurn / 4, false},
      {"turns twice as long as a turn may take", 2 * EditorController::kPasteTurn, true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    openPage();
    const auto before = drafts();
    auto moving = controller->changes().subscribe([&](const BlockChangeBatch&) { clock.advance(row.perTurn); });
    controller->insertSpecs(specs);
    const int firstPart = controller->document().nodeCount();
    ASSERT_TRUE(timers.turn());
    const int secondPart = controller->document().nodeCount() - firstPart;
    const int turns = 1 + turnsUntilLanded();
    moving = {};
    if (row.smallerParts) {
      EXPECT_LE(secondPart, int(EditorController::kPasteStep) / 2) << "the part after a long turn is smaller";
      EXPECT_GT(turns, 3);
    } else {
      EXPECT_EQ(secondPart, int(EditorController::kPasteStep));
      EXPECT_EQ(turns, 3);
    }
    ASSERT_FALSE(controller->isPasting());
    EXPECT_EQ(drafts(), expectedAfter(specs));
    controller->handleIntent(UndoIntent{});
    EXPECT_EQ(drafts(), before) << "every part joined the paste's one undoable step";
  }
}

// Markdown of every kind of block over `parts` parts of the feed's reader.
QString markdownOver(int parts) {
  const QString section = QStringLiteral(
      "## Heading with `code`\n\nA paragraph with **bold** and a [link](https://example.com)\n"
      "- item\n  - nested item\n    - deeper item\n- [x] done\n1. numbered\n> quoted\n\n"
      "```cpp\nint main() {\n\n  return 0;\n}\n```\n");
  QString text;
  while (text.size() < parts * MarkdownFeed::kPartLength) text += section;
  return text + QStringLiteral("\n\n");
}

// One Markdown line of spans that gives `blocks` blocks or so.
QString longLineOf(std::size_t blocks) {
  QString line = QStringLiteral("- ");
  const QString spans = QStringLiteral("**bold** plain *it* `code` ");
  // Of each 27 characters of spans, 19 are text.
  while (std::size_t(line.size()) * 19 / 27 < blocks * MarkdownImporter::kMaxBlockLength) line += spans;
  return QStringLiteral("# Title\n") + line + QStringLiteral("\nafter\n");
}

TEST_F(PasteLandingTest, AMarkdownFeedLandsAsItsBlocksPastedAtOnce) {
  struct Case {
    const char* name;
    QString text;
  };
  const std::vector<Case> cases = {
      {"one line joins the caret's block", QStringLiteral("one **line**")},
      {"a text of many parts", markdownOver(int(MarkdownFeed::kPartsAhead) + 3)},
      {"one line of many blocks", longLineOf(MarkdownFeed::kPartsAhead + 3)},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    openPage();
    controller->insertSpecs(MarkdownImporter::parse(row.text));
    turnsUntilLanded();
    const auto atOnce = drafts();

    openPage();
    const auto before = drafts();
    controller->insertFeed(std::make_unique<MarkdownFeed>(row.text));
    // A turn that finds nothing read yet comes again: the loop ends once all landed.
    turnsUntilLanded();
    ASSERT_FALSE(controller->isPasting());
    const auto after = drafts();
    EXPECT_EQ(after, atOnce);
    controller->handleIntent(UndoIntent{});
    EXPECT_EQ(drafts(), before) << "one undoable step";
    controller->handleIntent(RedoIntent{});
    EXPECT_EQ(drafts(), after);
  }
}

TEST_F(PasteLandingTest, AMarkdownFeedStoppedWhileItReadsAheadKeepsWhatLanded) {
  openPage();
  controller->insertFeed(std::make_unique<MarkdownFeed>(markdownOver(int(MarkdownFeed::kPartsAhead) * 4)));
  ASSERT_TRUE(controller->isPasting());
  const int landed = controller->document().nodeCount();
  controller->stopPaste();  // ends the reader, which waits for room ahead
  EXPECT_FALSE(controller->isPasting());
  EXPECT_FALSE(timers.turn()) << "nothing lands after the stop";
  const auto page = drafts();
  ASSERT_EQ(page.size(), std::size_t(landed));
  EXPECT_EQ(page[page.size() - 2], R"(new paragraph 0 [{"t":"tail"}] {})");
  EXPECT_EQ(page.back(), R"(b3 paragraph 0 [{"t":"after"}] {})");
}

// A stop while a long line lands keeps the blocks that landed and drops
// the empty block made ready for the line's next one.
TEST_F(PasteLandingTest, AMarkdownFeedStoppedInsideALongLineKeepsWhatLanded) {
  openPage();
  controller->insertFeed(std::make_unique<MarkdownFeed>(longLineOf(MarkdownFeed::kPartsAhead * 3)));
  ASSERT_TRUE(controller->isPasting());
  int landed = 0;
  for (int i = 0; i < controller->document().nodeCount(); ++i) {
    if (!controller->document().blockAt(i).text().isEmpty()) ++landed;
  }
  ASSERT_GE(landed, 5) << "the page's blocks and the line's first block";
  controller->stopPaste();
  EXPECT_FALSE(controller->isPasting());
  EXPECT_FALSE(timers.turn()) << "nothing lands after the stop";
  const auto page = drafts();
  ASSERT_EQ(page.size(), std::size_t(landed));
  EXPECT_EQ(page.back(), R"(b3 paragraph 0 [{"t":"after"}] {})");
}

TEST_F(PasteLandingTest, AnEditWhileAPasteLandsLandsTheRestFirst) {
  const auto specs = pastedBlocks(2 * EditorController::kPasteStep);
  struct Case {
    const char* name;
    std::function<void(EditorController&)> edit;
  };
  const std::vector<Case> cases = {
      {"typed text", [](EditorController& c) { c.handleIntent(InsertTextIntent{"!"}); }},
      {"another paste", [](EditorController& c) {
         c.insertSpecs({BlockSpec::forType(BlockType::paragraph, 0, InlineContent::fromText("!"))});
       }},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    openPage();
    const auto before = drafts();
    controller->insertSpecs(specs);
    ASSERT_TRUE(controller->isPasting());
    row.edit(*controller);
    EXPECT_FALSE(controller->isPasting());
    auto expected = expectedAfter(specs);
    expected[expected.size() - 2] = R"(new paragraph 0 [{"t":"last!tail"}] {})";
    EXPECT_EQ(drafts(), expected);
    // The edit is a step of its own after the paste's one.
    controller->handleIntent(UndoIntent{});
    EXPECT_EQ(drafts(), expectedAfter(specs));
    controller->handleIntent(UndoIntent{});
    EXPECT_EQ(drafts(), before);
  }
}

// After a long block the next one lands in an empty block left for it the
// turn before: the page ends as a paste at once would leave it, with no
// empty block left over, saved or undone, however the paste ends.
TEST_F(PasteLandingTest, LongBlocksLandLikeShortOnesAndLeaveNoEmptyBlockBehind) {
  const qsizetype length = EditorController::kLongPastedBlock + 1000;
  std::vector<BlockSpec> specs;
  std::vector<std::string> texts;
  for (int i = 0; i < 4; ++i) {
    texts.push_back(std::string(std::size_t(length), char('k' + i)));
    specs.push_back(BlockSpec::forType(i == 2 ? BlockType::heading2 : BlockType::paragraph, i == 3 ? 1 : 0,
                                       InlineContent::fromText(texts.back())));
  }
  specs.push_back(BlockSpec::forType(BlockType::paragraph, 0, InlineContent::fromText("last")));
  const auto run = [](const std::string& text) { return R"([{"t":")" + text + R"("}])"; };
  // The page with each long text written as its letter and length, so a
  // failure reads.
  const auto shortened = [](std::vector<std::string> page) {
    static const std::regex repeated("([a-z])\\1{99,}");
    for (auto& block : page) {
      std::string out;
      auto at = block.cbegin();
      for (std::sregex_iterator it(block.begin(), block.end(), repeated), end; it != end; ++it) {
        out.append(at, block.cbegin() + it->position()) += (*it)[1].str() + "*" + std::to_string(it->length());
        at = block.cbegin() + it->position() + it->length();
      }
      block = out.append(at, block.cend());
    }
    return page;
  };
  const std::vector<std::string> landed = {
      R"(b1 paragraph 0 [{"t":"first"}] {})",
      "b2 paragraph 0 " + run("head" + texts[0]) + " {}",
      "new paragraph 0 " + run(texts[1]) + " {}",
      "new heading2 0 " + run(texts[2]) + " {}",
      "new paragraph 1 " + run(texts[3]) + " {}",
      "new paragraph 0 " + run("lasttail") + " {}",
      R"(b3 paragraph 0 [{"t":"after"}] {})",
  };
  struct Case {
    const char* name;
    std::function<void(EditorController&)> end;
    std::size_t blocks;  // of `landed`, then the tail and b3
  };
  const std::vector<Case> cases = {
      {"landed over its turns", [this](EditorController&) { turnsUntilLanded(); }, landed.size()},
      {"what needs the whole page lands the rest first", [](EditorController& c) { c.ensureComplete(); },
       landed.size()},
      {"stopped after its first part", [](EditorController& c) { c.stopPaste(); }, 4},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    openPage();
    const auto before = drafts();
    batches.clear();
    controller->insertSpecs(specs);
    ASSERT_TRUE(controller->isPasting());
    EXPECT_EQ(controller->document().nodeCount(), 7) << "the first part leaves an empty block for the next long one";
    row.end(*controller);
    ASSERT_FALSE(controller->isPasting());
    const auto after = drafts();
    if (row.blocks == landed.size()) {
      EXPECT_EQ(shortened(after), shortened(landed));
    } else {
      std::vector<std::string> expected(landed.begin(), landed.begin() + std::ptrdiff_t(row.blocks));
      expected.push_back(R"(new paragraph 0 [{"t":"tail"}] {})");
      expected.push_back(landed.back());
      EXPECT_EQ(shortened(after), shortened(expected));
    }
    // The store ends with the landed blocks only.
    const auto stored = saved();
    EXPECT_EQ(stored.size(), after.size() - 2) << "every block but b1 and b3";
    for (const auto& [uid, block] : stored) EXPECT_NE(block.find("\"t\""), std::string::npos) << uid << " is empty";
    controller->handleIntent(UndoIntent{});
    EXPECT_EQ(drafts(), before);
    controller->handleIntent(RedoIntent{});
    EXPECT_EQ(shortened(drafts()), shortened(after));
  }
}

TEST_F(PasteLandingTest, StoppingMidwayKeepsWhatLandedAndTheTextAfterTheCaret) {
  const auto specs = pastedBlocks(3 * EditorController::kPasteStep);
  openPage();
  controller->insertSpecs(specs);
  ASSERT_TRUE(timers.turn());
  ASSERT_TRUE(controller->isPasting());
  const int landed = controller->document().nodeCount();
  controller->stopPaste();
  EXPECT_FALSE(controller->isPasting());
  EXPECT_FALSE(timers.turn()) << "nothing lands after the stop";
  EXPECT_EQ(controller->document().nodeCount(), landed);
  const auto page = drafts();
  ASSERT_EQ(page.size(), std::size_t(landed));
  EXPECT_EQ(page[1], R"(b2 paragraph 0 [{"t":"headline 0"}] {})");
  EXPECT_EQ(page[page.size() - 2], R"(new paragraph 0 [{"t":"tail"}] {})");
  EXPECT_EQ(page.back(), R"(b3 paragraph 0 [{"t":"after"}] {})");
  // What landed is in the batches, so the save queue writes it.
  EXPECT_EQ(saved().size(), std::size_t(landed) - 2);
  controller->handleIntent(UndoIntent{});
  EXPECT_EQ(drafts().size(), 3u) << "what landed is still one step";
}

}  // namespace
}  // namespace vellumo
