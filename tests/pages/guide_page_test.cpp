// The guide page's blocks: their order, types, props and texts, the bold
// word put where each language's text takes it, and the page they make on
// a real database.
#include <gtest/gtest.h>

#include "l10n/vellumo_core_localizations.h"
#include "pages/guide_page.h"
#include "model/blocks/inline_run.h"
#include "store/pages_fixture.h"
#include "store/write/save_blocks.h"

namespace vellumo {
namespace {

using testing::awaitTask;

// "text" for a plain run, "**word**" for a bold one.
std::string shown(const BlockText& text) {
  std::string out;
  for (const InlineRun& run : text.runs()) {
    const auto* textRun = std::get_if<TextRun>(&run);
    // Ends the string at the first run that is not text, so the marker shows how far the
    // comparison got.
    if (textRun == nullptr) return out + "<not a text run>";
    if (textRun->marks().empty()) {
      out += textRun->text();
    } else if (textRun->marks() == std::vector<TextMark>{TextMark::bold}) {
      // Reached only when bold is the single mark; bold together with another mark falls through
      // to the marker below.
      out += "**" + textRun->text() + "**";
    } else {
      out += "<other marks>";
    }
  }
  return out;
}

TEST(GuidePageTest, EighteenBlocksInOrderWithTheirPropsAndEnglishTexts) {
  const auto english = VellumoCoreLocalizations::load(Locale{"en", ""});
  struct Expected {
    const char* type;
    const char* props;
    const char* text;
  };
  // Positions matter beyond this test: the paragraph with Connections is at index 9 and the line
  // with Map at index 17, counted from zero, and the language test below looks for its bold words
  // there.
  const std::vector<Expected> expected = {
      {"callout", R"({"icon":"emoji:💡","color":"yellow"})", "Your data stays on this device. Back it up in Settings → Data."},
      {"heading2", "{}", "Write"},
      {"paragraph", "{}", "Write freely: everything saves on its own."},
      {"bulleted", "{}", "# and space makes a heading"},
      {"bulleted", "{}", "- and space makes a list"},
      {"bulleted", "{}", "[] and space makes a to-do"},
      {"bulleted", "{}", "> and space makes a quote"},
      {"bulleted", "{}", "Tap / to see every block"},
      {"heading2", "{}", "Link ideas"},
      {"paragraph", "{}",
       "Type [[ and choose a page to create a link. On the linked page, **Connections** shows who mentions it."},
      {"todo", R"({"checked":false})", "Try it: create a page called \"Ideas\" and link it here."},
      {"heading2", "{}", "Organize"},
      {"bulleted", "{}", "Pages can have subpages."},
      {"bulleted", "{}", "Long-press a page on Home to move, pin or archive it."},
      {"bulleted", "{}", "Collections hold entries with properties, like tasks, readings or meetings."},
      {"heading2", "{}", "Find"},
      {"bulleted", "{}", "Search finds titles and text, even without accents."},
      {"bulleted", "{}", "The **Map** shows how your pages connect."},
  };
  const std::vector<GuideBlockSpec> blocks = GuidePage::blocks(english);
  // Both sizes must hold before the loop, which indexes the two lists with the same i.
  ASSERT_EQ(blocks.size(), GuidePage::kBlockCount);
  ASSERT_EQ(expected.size(), GuidePage::kBlockCount);
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(blocks[i].type, expected[i].type);
    EXPECT_EQ(blocks[i].depth, 0);
    // Compares the dumped text, so the order of keys counts too: icon comes before color.
    EXPECT_EQ(blocks[i].props.dump(), expected[i].props);
    EXPECT_EQ(shown(blocks[i].text), expected[i].text);
  }
  EXPECT_EQ(GuidePage::title(english), "Vellumo Guide");
}

TEST(GuidePageTest, TheBoldWordGoesAtEveryNulAndEmptyPartsVanish) {
  using namespace std::string_literals;
  // The s suffix keeps the NUL characters. A plain literal would be cut at the first one, turning
  // "\0 leads" into an empty string.
  const std::pair<std::string, const char*> cases[] = {
      {"no slot", "no slot"},
      {"\0 leads"s, "**W** leads"},
      {"ends with \0"s, "ends with **W**"},
      {"a \0 and \0 b"s, "a **W** and **W** b"},
      {"\0"s, "**W**"},
      {"\0\0"s, "**WW**"},  // two bold runs side by side merge into one
      {""s, ""},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(shown(GuidePage::withBold(text, "W")), expected);
}

TEST(GuidePageTest, EveryLanguageHasItsBoldWordsOnceInTheirPlaces) {
  for (const char* language : {"de", "en", "eo", "es", "fi", "fr", "it", "ja", "nl", "pl", "pt", "pt_BR", "ru", "tr",
                               "uk"}) {
    SCOPED_TRACE(language);
    const std::string name(language);
    const auto split = name.find('_');
    // "pt_BR" splits into "pt" and "BR"; a name without an underscore gets an empty second part.
    const Locale locale = split == std::string::npos ? Locale{name, ""} : Locale{name.substr(0, split), name.substr(split + 1)};
    const auto texts = VellumoCoreLocalizations::load(locale);
    const std::vector<GuideBlockSpec> blocks = GuidePage::blocks(texts);
    ASSERT_EQ(blocks.size(), GuidePage::kBlockCount);
    // The words come from the same loaded texts as the blocks, so no translation is spelled out
    // here.
    for (const auto& [index, word] : {std::pair{9, texts.guideConnections()}, std::pair{17, texts.guideMapName()}}) {
      const std::string text = shown(blocks[index].text);
      const std::string bold = "**" + word.toStdString() + "**";
      EXPECT_NE(text.find(bold), std::string::npos) << text;
      // Searches again from one character after the first hit, so a second copy fails. If there
      // was no first hit, npos + 1 wraps to 0 and the search simply runs from the start, leaving
      // the failure to the check above.
      EXPECT_EQ(text.find(bold, text.find(bold) + 1), std::string::npos) << text;
      // A NUL left in the text would be a slot that never received its bold word.
      EXPECT_EQ(text.find('\0'), std::string::npos);
    }
  }
}

class GuidePageDatabaseTest : public testing::PagesTest {};

TEST_F(GuidePageDatabaseTest, TheGuideIsATopLevelPageHoldingTheBlocksInOrder) {
  // Made first so that the guide has a neighbour to be compared with: its sort key must come out
  // greater.
  const Page before = makePage("Already here");
  const auto german = VellumoCoreLocalizations::load(Locale{"de", ""});
  SaveBlocks save(*context, *unitOfWork, *stamps);
  CreateGuidePage create(*pages, save, *unitOfWork);
  const Page guide = awaitTask(create.call(GuidePage::title(german), GuidePage::blocks(german)));
  EXPECT_FALSE(guide.parentUid.has_value());
  EXPECT_GT(guide.sortKey, before.sortKey);
  EXPECT_EQ(guide.title, german.guideTitle().toStdString());

  const std::vector<GuideBlockSpec> specs = GuidePage::blocks(german);
  // Reads the rows back with SQL ordered by sort_key, so the check covers the order that was
  // stored and not the order in which the blocks were passed in.
  const auto rows = run([uid = guide.uid](SqlSession& s) {
    return s.select("SELECT type, text, props FROM blocks WHERE page_uid = ? ORDER BY sort_key", {uid});
  });
  ASSERT_EQ(rows.size(), specs.size());
  for (std::size_t i = 0; i < specs.size(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(rows[i].text("type"), specs[i].type);
    // Both sides go through shown(), which compares text and bold marks and leaves the stored
    // encoding of the runs out of it.
    EXPECT_EQ(shown(BlockText::decodeStored(rows[i].text("text"))), shown(specs[i].text));
    // The store keeps props with sorted keys.
    EXPECT_EQ(nlohmann::json::parse(rows[i].text("props")), nlohmann::json::parse(specs[i].props.dump()));
  }
}

}  // namespace
}  // namespace vellumo
