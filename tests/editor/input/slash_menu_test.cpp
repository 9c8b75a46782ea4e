/*
 * Checks the way from a slash query to the block it leaves in the page. The filter and menu tests
 * need no page: a lookup gives labels and search words for the actions, the filter orders the
 * hits, and the menu state turns them into rows with a highlight that Enter picks. The run tests
 * load a page, place the caret, run an action and compare the page's drafts as text. Labels come
 * from the English locale except where a test brings its own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../editor_fixture.h"
#include "editor/input/slash_action_runner.h"
#include "editor/input/slash_item_text.h"
#include "editor/input/slash_menu_state.h"
#include "l10n/locale.h"

namespace vellumo {
namespace {

// The lookups made here capture this object, so it has to outlive the menus and filters that use
// them; the tests declare it first.
struct SlashCatalogue {
  VellumoCoreLocalizations core = VellumoCoreLocalizations::load(Locale::parse("en"));
  AppLocalizations app = AppLocalizations::load(Locale::parse("en"));
  SlashMenuState::TextLookup texts() const {
    return [this](SlashAction action) { return SlashItemText::of(core, app, action); };
  }
  SlashMenuState menu() const {
    return SlashMenuState(
        texts(), [this](SlashSection section) { return SlashItemText::sectionLabel(core, section); },
        core.slashNoBlockFound());
  }
};

std::vector<std::string> slashLabels(const SlashCatalogue& catalogue, const std::vector<SlashAction>& actions) {
  std::vector<std::string> out;
  for (SlashAction action : actions) out.push_back(SlashItemText::of(catalogue.core, catalogue.app, action).label.toStdString());
  return out;
}

// Text leads the menu but comes after Divider for "h", since it is a mere substring hit; inside
// both groups the menu's order is kept. "link" is not part of the label "Page mention", so the
// search covers the aliases as well. The query is trimmed and its case ignored, as "  HEAD "
// shows.
TEST(SlashMenuFilter, OrdersWordPrefixHitsBeforeSubstringHits) {
  const SlashCatalogue catalogue;
  const struct {
    const char* query;
    std::vector<std::string> labels;
  } cases[] = {
      {"h", {"Heading 1", "Heading 2", "Heading 3", "Divider", "Text", "To-do", "Image", "File", "Subpage"}},
      {"ordered", {"Numbered list"}},
      {"dered", {"Numbered list"}},
      {"  HEAD ", {"Heading 1", "Heading 2", "Heading 3"}},
      {"link", {"Page mention"}},
      {"[[", {"Page mention"}},
      {"list", {"Bulleted list", "Numbered list", "To-do"}},
      {"page", {"Subpage", "Page mention"}},
      // Folding: accents in the query match plain labels and aliases.
      {"cállóut", {"Callout"}},
      {"QUÓTE", {"Quote"}},
      {"zzz", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(slashLabels(catalogue, SlashMenuState::filter(QString::fromUtf8(c.query), catalogue.texts())), c.labels)
        << c.query;
  }
}

TEST(SlashMenuFilter, FoldsAccentedLabelsOfOtherLanguages) {
  const SlashCatalogue catalogue;
  // A label with accents is found by the plain query and by the accented one.
  auto texts = [](SlashAction action) {
    // The other actions share the label "x" and have no alias, so a hit can come from heading1
    // alone.
    return action == SlashAction::heading1 ? SlashItemText{QStringLiteral("Título 1"), QStringLiteral("h1")}
                                           : SlashItemText{QStringLiteral("x"), QString()};
  };
  // Case and accents are folded on both sides: "titu" and "TÍTULO 1" both reach the label "Título
  // 1".
  for (const char* query : {"titu", "títu", "TÍTULO 1"}) {
    EXPECT_EQ(SlashMenuState::filter(QString::fromUtf8(query), texts), std::vector{SlashAction::heading1}) << query;
  }
}

// Marks headers with "# ", notes with "~ " and the highlighted row with " *"; plain items get no
// prefix.
std::vector<std::string> slashRowTexts(const std::vector<InlineMenuRow>& rows) {
  std::vector<std::string> out;
  for (const auto& row : rows) {
    const char* kind = row.kind == InlineMenuRow::Kind::header ? "# " : row.kind == InlineMenuRow::Kind::note ? "~ " : "";
    out.push_back(kind + row.text.toStdString() + (row.highlighted ? " *" : ""));
  }
  return out;
}

// The highlight starts on Text, the first item, and not on the header above it. Once a query is
// set the headers are gone, and a query without hits leaves a single note row.
TEST(SlashMenuRows, UnfilteredMenuShowsFiveHeadedSectionsInOrder) {
  const SlashCatalogue catalogue;
  auto menu = catalogue.menu();
  EXPECT_EQ(slashRowTexts(menu.rows()),
            (std::vector<std::string>{"# Basics", "Text *", "Heading 1", "Heading 2", "Heading 3", "Quote", "Callout",
                                      "Code", "Divider", "# Lists", "Bulleted list", "Numbered list", "To-do", "Toggle",
                                      "# Media", "Image", "File", "# Pages", "Subpage", "Collection", "Page mention",
                                      "# Other", "Today's date"}));
  // Index 2 counts the header too: "# Basics" is 0, Text is 1 and Heading 1 is 2.
  EXPECT_EQ(menu.rows()[2].key, QStringLiteral("slash-heading1"));

  menu.setQuery(QStringLiteral("hea"));
  EXPECT_EQ(slashRowTexts(menu.rows()), (std::vector<std::string>{"Heading 1 *", "Heading 2", "Heading 3"}));
  menu.setQuery(QStringLiteral("qqq"));
  EXPECT_EQ(slashRowTexts(menu.rows()), (std::vector<std::string>{"~ No block with that name."}));
}

TEST(SlashMenuKeys, ArrowsWrapEnterPicksAndAnEmptyResultHandlesNothing) {
  const SlashCatalogue catalogue;
  auto menu = catalogue.menu();
  std::vector<SlashAction> picked;
  auto pick = [&](SlashAction action) { picked.push_back(action); };

  EXPECT_TRUE(menu.handleKey(InlineMenuKey::up, pick));
  // The highlight counts items and skips headers: the unfiltered menu has 18 items in 23 rows, so
  // Up from the first item lands on 17.
  EXPECT_EQ(menu.highlighted(), kSlashActionCount - 1);
  EXPECT_TRUE(menu.handleKey(InlineMenuKey::down, pick));
  EXPECT_EQ(menu.highlighted(), 0);
  EXPECT_FALSE(menu.handleKey(InlineMenuKey::other, pick));

  // For "h" the first four hits are the three headings and Divider, so three steps down from 0
  // reach index 3.
  menu.setQuery(QStringLiteral("h"));
  menu.handleKey(InlineMenuKey::down, pick);
  menu.handleKey(InlineMenuKey::down, pick);
  menu.handleKey(InlineMenuKey::down, pick);
  EXPECT_TRUE(menu.handleKey(InlineMenuKey::enter, pick));
  EXPECT_EQ(picked, std::vector{SlashAction::divider});

  // A new query starts at the first row again.
  menu.setQuery(QStringLiteral("he"));
  EXPECT_EQ(menu.highlighted(), 0);

  menu.setQuery(QStringLiteral("qqq"));
  for (auto key : {InlineMenuKey::up, InlineMenuKey::down, InlineMenuKey::enter}) {
    EXPECT_FALSE(menu.handleKey(key, pick));
  }
  // The one pick is the divider from before; the keys on the empty result were refused and did not
  // call pick.
  EXPECT_EQ(picked.size(), 1u);
}

class SlashRunTest : public testing::EditorTest {};

// A draft reads "uid type depth text props", with "new" in place of the uid for a block that is
// not stored yet. The block lands between b1 and b2, and both keep their text.
TEST_F(SlashRunTest, BlockActionsInsertTheirTypeWithDefaultProps) {
  const struct {
    SlashAction action;
    std::string draft;
  } cases[] = {
      {SlashAction::paragraph, "new paragraph 0 [] {}"},
      {SlashAction::heading2, "new heading2 0 [] {}"},
      {SlashAction::quote, "new quote 0 [] {}"},
      {SlashAction::callout, R"(new callout 0 [] {"icon":"emoji:💡","color":"yellow"})"},
      {SlashAction::code, R"(new code 0 [] {"language":"","wrap":false})"},
      {SlashAction::divider, "new divider 0 [] {}"},
      {SlashAction::numbered, "new numbered 0 [] {}"},
      {SlashAction::todo, R"(new todo 0 [] {"checked":false})"},
      {SlashAction::toggle, R"(new toggle 0 [] {"collapsed":false})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(slashActionInfo(c.action).name));
    // Every case loads b1 and b2 again, so the uids kept from the previous case are cleared first.
    storedUids.clear();
    load({testing::storedBlock("b1", "a0", "paragraph", "one"), testing::storedBlock("b2", "a1", "paragraph", "two")});
    placeCaret(0, 3);
    runSlashAction(controller.get(), {c.action}, {});
    const auto now = drafts();
    // Stops the test here on a wrong count, since the next lines read the drafts by index.
    ASSERT_EQ(now.size(), 3u);
    EXPECT_EQ(now[0], R"(b1 paragraph 0 [{"t":"one"}] {})");
    EXPECT_EQ(now[1], c.draft);
    EXPECT_EQ(now[2], R"(b2 paragraph 0 [{"t":"two"}] {})");
  }
}

// Runs the two ways into the menu on one page, so the second run starts with the heading the first
// one added.
TEST_F(SlashRunTest, TypedQueryIsRemovedAndGutterMenuFocusesItsBlockFirst) {
  load({testing::storedBlock("b1", "a0", "paragraph", "one"), testing::storedBlock("b2", "a1", "paragraph", "two")});
  // The detector sees " /hea" typed at the end of the first block.
  placeCaret(0, 3);
  // The leading space matters, as a slash right after a letter starts no query. Running the action
  // takes out "/hea" and leaves that space, hence "one " in the draft.
  edit->textCursor().insertText(QStringLiteral(" /hea"));
  ASSERT_TRUE(controller->activeQuery());
  int closed = 0;
  SlashCommands commands;
  commands.closeGutterMenu = [&] { ++closed; };
  runSlashAction(controller.get(), {SlashAction::heading1, true, std::nullopt}, commands);
  EXPECT_EQ(drafts(), (std::vector<std::string>{R"(b1 paragraph 0 [{"t":"one "}] {})", "new heading1 0 [] {}",
                                                R"(b2 paragraph 0 [{"t":"two"}] {})"}));

  // From the gutter: no query, the caret goes to the end of b2 first.
  placeCaret(0, 0);
  // The caret is at the start of b1, yet the divider has to follow b2, the block named in the
  // pick.
  runSlashAction(controller.get(), {SlashAction::divider, false, std::string("b2")}, commands);
  const auto now = drafts();
  // Four drafts are needed to read index 3: b1, the heading, b2 and the divider.
  ASSERT_GE(now.size(), 4u);
  EXPECT_EQ(now[2], R"(b2 paragraph 0 [{"t":"two"}] {})");
  EXPECT_EQ(now[3], "new divider 0 [] {}");
  // Both runs called closeGutterMenu, also the one that began with a typed query.
  EXPECT_EQ(closed, 2);
}

TEST_F(SlashRunTest, CommandAndTextActionsGoWhereTheyBelong) {
  load({testing::storedBlock("b1", "a0", "paragraph", "one")});
  std::vector<std::string> calls;
  SlashCommands commands;
  commands.insertCollection = [&] { calls.push_back("collection"); };
  commands.insertSubpage = [&] { calls.push_back("subpage"); };
  commands.insertFiles = [&] { calls.push_back("files"); };
  commands.insertImages = [&] { calls.push_back("images"); };
  // The space at the front is part of the callback's text; it separates the date from "one", as
  // the action inserts what it is given.
  commands.todaysDate = [] { return QStringLiteral(" December 17, 2026"); };
  for (auto action : {SlashAction::collection, SlashAction::subpage, SlashAction::file, SlashAction::image}) {
    runSlashAction(controller.get(), {action}, commands);
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"collection", "subpage", "files", "images"}));
  placeCaret(0, 3);
  runSlashAction(controller.get(), {SlashAction::today}, commands);
  EXPECT_EQ(drafts(), std::vector<std::string>{R"(b1 paragraph 0 [{"t":"one December 17, 2026"}] {})"});

  // The caret stands after the inserted date, so the mention action puts its "[[" at the end of
  // the text.
  runSlashAction(controller.get(), {SlashAction::mention}, commands);
  EXPECT_EQ(controller->document().blockAt(0).text(), QStringLiteral("one December 17, 2026[["));
  // Without a controller the call has to return without touching anything; reaching the end of the
  // test is the check.
  runSlashAction(nullptr, {SlashAction::heading1}, commands);
}

// The order of day and month and the punctuation follow the language, not just the month's name;
// the time of day does not show.
TEST(SlashToday, UsesTheLocaleDatePattern) {
  const QDateTime day(QDate(2026, 12, 17), QTime(9, 0));
  EXPECT_EQ(slashTodayText(day, "en"), QStringLiteral("December 17, 2026"));
  EXPECT_EQ(slashTodayText(day, "de"), QStringLiteral("17. Dezember 2026"));
}

}  // namespace
}  // namespace vellumo
