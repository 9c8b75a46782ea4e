// The page menu: which entries each origin offers for each kind of page, in
// their order; the rule for opening beside; and that the entries run their
// page actions.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "pages/open_beside.h"
#include "pages/menu/page_menu.h"
#include "pages/page_actions_fixture.h"

namespace vellumo {
namespace {

using kits::TyMenuEntry;
using testing::awaitTask;

// Builds menus as plain entry lists and compares them as text, without opening a popup. The
// fixture's hooks stand for the surrounding workspace: the navigation ones record what was asked
// in `navigated`, the others do little more than exist. menu() hands page, origin, hooks and these
// texts to PageMenu::buildItems, describe() turns the result into lines, and choose() runs one
// entry's callback and waits for its database write. Tests alter or clear hooks before building a
// menu to see entries switched off. The texts are positional, so one added in the middle shifts
// all that follow.
PageMenuTexts englishMenu() {
  return {"Open", "Open in New Tab", "Open to the Side", "There's no room for another page",
          "Only beside a page or collection", "New Subpage", "New entry", "Pin", "Unpin", "Move to…", "Duplicate",
          "Copy link", "Save as template", "Info", "Open in Map", "Full width", "Table of contents", "Archive",
          "Unarchive", "Move to Trash", "Move Up", "Move Down"};
}

// "Label", with "^" for a shown shortcut, "[x]" or "[ ]" for a check mark,
// "(off)" for a disabled entry and its hint; "—" for a divider.
std::vector<std::string> describe(const std::vector<TyMenuEntry>& entries) {
  std::vector<std::string> out;
  for (const TyMenuEntry& entry : entries) {
    // A divider must be dealt with first, since the code below dereferences the entry's item.
    if (entry.isDivider()) {
      out.emplace_back("—");
      continue;
    }
    const kits::TyMenuItem& item = *entry.item();
    std::string text = item.label.toStdString();
    if (item.shortcut) text += "^";
    // An unset `checked` means the entry can't be ticked and adds no mark; set to false it gives
    // "[ ]". Full width thus reads "Full width[x]" or "Full width[ ]".
    if (item.checked) text += *item.checked ? "[x]" : "[ ]";
    if (!item.isActive()) text += "(off" + (item.disabledReason.isEmpty() ? "" : ": " + item.disabledReason.toStdString()) + ")";
    out.push_back(text);
  }
  return out;
}

// Starts each test with all hooks in place, so that a test only has to change the one it is about.
class PageMenuTest : public testing::PageActionsTest {
 protected:
  void SetUp() override {
    PageActionsTest::SetUp();
    hooks.navigation = PageMenuHooks::Navigation{
        .open = [this](const Page& p) { navigated.push_back("open " + p.title); },
        .openInNewTab = [this](const Page& p) { navigated.push_back("tab " + p.title); },
        .openBeside = [this](const Page& p) { navigated.push_back("beside " + p.title); },
        .openInMap = [this](const Page& p) { navigated.push_back("map " + p.title); },
        .besideBlock = [](const Page&) { return std::optional<OpenBesideBlock>(); }};
    // The empty lambdas matter: a null `info` hook turns its entry off, as the test for opening
    // beside shows.
    hooks.info = [](const Page&) {};
    hooks.moveTo = [](const Page&) {};
    hooks.newEntry = [](const Page&) {};
    // Compares when it is called, so a test may set `withContents` after SetUp() but before it
    // builds the menu.
    hooks.showsContents = [this](const std::string& uid) { return uid == withContents; };
    hooks.toggleContents = [](const std::string&) {};
  }
  // The menu is built from the Page value passed in, so after a change in the database callers
  // pass reload(page) to have the menu reflect it.
  std::vector<TyMenuEntry> menu(const Page& page, PageMenuOrigin origin, std::vector<std::string> siblings = {}) {
    return PageMenu::buildItems(*actions, hooks, englishMenu(), {&view, page, origin, std::move(siblings), {}});
  }
  // Chooses the entry labelled `label` and lets its action finish.
  void choose(const std::vector<TyMenuEntry>& entries, const std::string& label) {
    for (const TyMenuEntry& entry : entries) {
      if (entry.item() && entry.item()->label.toStdString() == label) {
        ASSERT_TRUE(entry.item()->isActive());
        entry.item()->onSelected();
        // Gives the action's asynchronous steps a chance to get as far as the database, so that
        // the empty job below is queued behind the write and not ahead of it.
        for (int i = 0; i < 50; ++i) QCoreApplication::processEvents();
        awaitTask(db->run([](SqlSession&) {}));  // the write has committed
        return;
      }
    }
    // Reached only if no entry has the label, so a renamed or missing entry fails the test instead
    // of passing without doing anything.
    FAIL() << "no entry " << label;
  }

  PageMenuHooks hooks;
  std::vector<std::string> navigated;
  std::string withContents;
};

// Prepares one page of each kind and state, then compares whole menus, so that an extra, missing
// or misplaced entry or divider fails its case.
TEST_F(PageMenuTest, EachOriginAndKindOfPageGetsItsEntriesInOrder) {
  const Page plain = makePage("Plain");
  const Page collection = makeCollection("Table");
  const Page entry = makeEntry(collection, "Entry");
  const Page templ = makeEntry(collection, "Template", true);
  const Page trashedCollection = makeCollection("Old table");
  awaitTask(trash->moveToTrash(trashedCollection.uid));
  const Page trashedPage = makePage("Old");
  awaitTask(trash->moveToTrash(trashedPage.uid));
  const Page pinnedArchived = makePage("Kept");
  awaitTask(pin->call(true, pinnedArchived.uid));
  awaitTask(archive->archive(pinnedArchived.uid));
  const Page second = makePage("Second");
  withContents = plain.uid;
  // Written straight to the table, so `plain` still holds the old value and the header case has to
  // use reload(plain).
  sql("UPDATE pages SET full_width = 1 WHERE uid = ?", {plain.uid});

  using Lines = std::vector<std::string>;
  // The opening block that the list, pinned and tree origins begin with; the header menu has none
  // of it.
  const Lines open = {"Open", "Open in New Tab", "Open to the Side", "—"};
  // Takes its first argument by value, so `open` stays unchanged for the next case.
  const auto join = [](Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Case {
    const char* name;
    Page page;
    PageMenuOrigin origin;
    std::vector<std::string> siblings;
    Lines expected;
  };
  // Shortcuts appear only in the header menu. Collections offer "New entry" in a list, which a
  // trashed one loses, along with its divider. An entry of a collection has no "Move to…" but can
  // be saved as a template; a template can't be again. "Move Up" and "Move Down" need the pinned
  // or tree origin and more than one sibling, and the one that would lead past the end is off: the
  // first of two shows "Move Up(off)", the last "Move Down(off)".
  const std::vector<Case> cases = {
      {"header of a plain page", reload(plain), PageMenuOrigin::header, {},
       {"New Subpage^", "—", "Pin^", "Move to…", "Duplicate", "Copy link^", "Info", "Open in Map", "Full width[x]",
        "Table of contents[x]", "—", "Archive", "Move to Trash"}},
      {"header of a collection", collection, PageMenuOrigin::header, {},
       {"Pin^", "Move to…", "Duplicate", "Copy link^", "Info", "Open in Map", "—", "Archive", "Move to Trash"}},
      {"header of a trashed page", reload(trashedPage), PageMenuOrigin::header, {},
       {"New Subpage^", "—", "Pin^", "Move to…", "Duplicate", "Copy link^", "Info", "Full width[ ]",
        "Table of contents[ ]", "—", "Archive", "Move to Trash"}},
      {"an entry in a list", entry, PageMenuOrigin::list, {},
       join(open, {"New Subpage", "—", "Pin", "Duplicate", "Copy link", "Save as template", "—", "Archive",
                   "Move to Trash"})},
      {"a template in a list", templ, PageMenuOrigin::list, {},
       join(open, {"New Subpage", "—", "Pin", "Duplicate", "Copy link", "—", "Archive", "Move to Trash"})},
      {"a collection in a list", collection, PageMenuOrigin::list, {},
       join(open, {"New entry", "—", "Pin", "Move to…", "Duplicate", "Copy link", "—", "Archive", "Move to Trash"})},
      {"a trashed collection in a list", reload(trashedCollection), PageMenuOrigin::list, {},
       join(open, {"Pin", "Move to…", "Duplicate", "Copy link", "—", "Archive", "Move to Trash"})},
      {"a pinned, archived page in the pinned list, first of two", reload(pinnedArchived), PageMenuOrigin::pinned,
       {pinnedArchived.uid, second.uid},
       join(open, {"New Subpage", "—", "Unpin", "Move to…", "Duplicate", "Copy link", "—", "Unarchive",
                   "Move to Trash", "—", "Move Up(off)", "Move Down"})},
      {"the last of two in the tree", second, PageMenuOrigin::tree, {pinnedArchived.uid, second.uid},
       join(open, {"New Subpage", "—", "Pin", "Move to…", "Duplicate", "Copy link", "—", "Archive", "Move to Trash",
                   "—", "Move Up", "Move Down(off)"})},
      {"an only child in the tree", second, PageMenuOrigin::tree, {second.uid},
       join(open, {"New Subpage", "—", "Pin", "Move to…", "Duplicate", "Copy link", "—", "Archive",
                   "Move to Trash"})},
      {"siblings in a plain list", second, PageMenuOrigin::list, {pinnedArchived.uid, second.uid},
       join(open, {"New Subpage", "—", "Pin", "Move to…", "Duplicate", "Copy link", "—", "Archive",
                   "Move to Trash"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(describe(menu(c.page, c.origin, c.siblings)), c.expected);
  }
}

// Checks the rule on bare workspace values first, then how each outcome shows in the menu.
TEST_F(PageMenuTest, OpeningBesideFollowsTheRoomOfThePanesArea) {
  using D = BesideWorkspace::Destination;
  struct Case {
    const char* name;
    BesideWorkspace workspace;
    std::optional<OpenBesideBlock> block;
  };
  // The first three cases have three panes in 10 points, yet aren't blocked, so those conditions
  // come before the question of room. Room is judged with the new pane counted in: 960 / 3 and 640
  // / 2 both leave exactly 320 points each and are refused, while 962 / 3 and 640.5 / 2 leave
  // slightly more and pass. The trash has 2000 points, so only its kind can block it.
  const std::vector<Case> cases = {
      {"no active tab", {.hasActiveTab = false, .activeDestination = D::page, .paneCount = 3, .paneAreaWidth = 10},
       std::nullopt},
      {"already shown", {true, true, D::page, 3, 10}, std::nullopt},
      {"beside the new-tab page", {true, false, D::newTab, 3, 10}, std::nullopt},
      {"two panes in 960 points", {true, false, D::page, 2, 960}, OpenBesideBlock::noRoom},
      {"two panes in 962 points", {true, false, D::page, 2, 962}, std::nullopt},
      {"one pane in 640 points", {true, false, D::page, 1, 640}, OpenBesideBlock::noRoom},
      {"one pane in 640.5 points", {true, false, D::page, 1, 640.5}, std::nullopt},
      {"beside the trash", {true, false, D::other, 1, 2000}, OpenBesideBlock::notBesidePage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OpenBeside::blockReason(c.workspace), c.block);
  }

  const Page page = makePage("Page");
  hooks.navigation->besideBlock = [](const Page&) { return std::optional(OpenBesideBlock::noRoom); };
  // Index 2 is "Open to the Side", after "Open" and "Open in New Tab". The hint differs with the
  // reason the hook gives.
  EXPECT_EQ(describe(menu(page, PageMenuOrigin::list)).at(2), "Open to the Side(off: There's no room for another page)");
  hooks.navigation->besideBlock = [](const Page&) { return std::optional(OpenBesideBlock::notBesidePage); };
  EXPECT_EQ(describe(menu(page, PageMenuOrigin::list)).at(2), "Open to the Side(off: Only beside a page or collection)");
  // Without navigation there is no reason to quote, so the entry is off with no hint. This has to
  // follow the steps above, which reach into the navigation hooks.
  hooks.navigation.reset();
  EXPECT_EQ(describe(menu(page, PageMenuOrigin::list)).at(2), "Open to the Side(off)");
  hooks.info = nullptr;
  // The header menu has no opening block, so "Info" comes at 6, after New Subpage, a divider, Pin,
  // Move to…, Duplicate and Copy link.
  EXPECT_EQ(describe(menu(page, PageMenuOrigin::header)).at(6), "Info(off)");
}

// Covers both kinds of effect: changes that are read back from the database, and navigation that
// only reaches the hooks.
TEST_F(PageMenuTest, EntriesRunTheirPageActions) {
  const Page first = makePage("First");
  const Page second = makePage("Second");
  const std::vector<std::string> siblings = {first.uid, second.uid};
  choose(menu(second, PageMenuOrigin::tree, siblings), "Move Up");
  EXPECT_EQ(childTitles(std::nullopt), (std::vector<std::string>{"Second", "First"}));
  choose(menu(first, PageMenuOrigin::list), "Pin");
  EXPECT_TRUE(reload(first).favoriteKey.has_value());
  choose(menu(first, PageMenuOrigin::list), "Open to the Side");
  choose(menu(first, PageMenuOrigin::header), "Open in Map");
  EXPECT_EQ(navigated, (std::vector<std::string>{"beside First", "map First"}));
  // Reloaded because `first` was read before it was pinned.
  choose(menu(reload(first), PageMenuOrigin::header), "Move to Trash");
  EXPECT_TRUE(reload(first).isTrashed());
  // Exactly two notices, in this order: moving up and the two navigation entries leave none.
  EXPECT_EQ(noticeTexts(), (std::vector<std::string>{"Pinned", "In the Trash. The page stays there for 30 days."}));
}

}  // namespace
}  // namespace vellumo
