// The quick-search palette in its route, offscreen, over a real search
// controller whose source answers at once: typing and Enter, the alternate
// choice, the empty field's groups, nothing found with and without
// filters, a failed search, recent searches and the filter chips' menus.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include <map>
#include <stdexcept>

#include "../kits/tessary/kit_test_window.h"
#include "kits/tessary/palette/ui/ty_command_palette.h"
#include "kits/tessary/palette/ui/ty_command_palette_route.h"
#include "kits/tessary/ui/ty_form_controls.h"
#include "l10n/locale.h"
#include "search/recent_searches.h"
#include "search/search_controller.h"
#include "search/search_source.h"
#include "search/ui/search_palette.h"
#include "search/ui/search_palette_opener.h"
#include "support/await_task.h"
#include "support/fake_preference_store.h"
#include "support/recording_log_sink.h"

namespace vellumo {
namespace {

using namespace std::chrono_literals;
using kits::kit_test::settle;
using kits::TyCommandPalette;
using kits::TyMenuEntry;
using kits::TyMenuItem;

// Drives the quick-search palette as a user would, by keys, clicks and chip menus, then checks the
// rows it shows and the callbacks it fires. Typed text passes from the field through the
// controller's debounce to InstantSource, and the answer comes back as palette rows. A test
// therefore advances the timers and calls settle() before it looks at results. The callbacks wired
// up in open() write to the fixture's opened, created and menuRuns, which the tests read
// afterwards. The last test goes through SearchPaletteOpener instead, which works with a
// controller of its own.
Page page(std::string uid, std::string title, PageKind kind = PageKind::page) {
  Page p;
  p.uid = std::move(uid);
  p.title = std::move(title);
  p.kind = kind;
  return p;
}

// Answers every query at once from its table; a query missing from it
// finds nothing, and "boom" fails.
class InstantSource final : public SearchSource {
 public:
  // The query is recorded before the failure is raised, so a failed search counts as a run too.
  // Since this is a coroutine, the exception is kept in the task and reaches whoever awaits it,
  // not the plain call. Any offset but 0 gives an empty page, so the table holds first pages only.
  QCoro::Task<SearchPage> page(QString query, SearchFilters filters, int offset) override {
    queries.push_back(query.toStdString());
    lastFilters = std::move(filters);
    if (query == "boom") throw std::runtime_error("search failed");
    const auto found = answers.find(query.toStdString());
    co_return offset == 0 && found != answers.end() ? found->second : SearchPage{};
  }
  // Gives every page the path "Work", which the first test expects as the subtitle of the found
  // row. The qualified vellumo::page is needed because the member function page hides the free
  // helper of that name.
  QCoro::Task<std::vector<PageWithPath>> pagesWithPaths(std::vector<std::string> uids) override {
    std::vector<PageWithPath> out;
    for (const std::string& uid : uids) out.emplace_back(vellumo::page(uid, "Page " + uid), std::vector<std::string>{"Work"});
    co_return out;
  }
  QCoro::Task<std::vector<PageWithPath>> recentlyVisited(int) override {
    co_return std::vector<PageWithPath>{{vellumo::page("r1", "Recent one"), {}}};
  }
  std::map<std::string, SearchPage> answers;
  std::vector<std::string> queries;
  SearchFilters lastFilters;
};

class SearchPaletteTest : public kits::kit_test::KitWindowTest {
 protected:
  void SetUp() override {
    KitWindowTest::SetUp();
    window.resize(1200, 800);
    SearchResult hit;
    hit.pageUid = "p1";
    hit.title = "Garden plans";
    hit.titleRanges = {{0, 6}};
    // The ranges count from the start of the snippet, and the snippet starts at 40 in its block.
    // The match at 4 to 10 is therefore 44 to 50 in block b1, the range that Enter must open.
    hit.snippet = SearchSnippet{"the garden\tin spring", 40, {{4, 10}}, "b1", std::nullopt};
    hit.moreHits = 2;
    source.answers["garden"] = SearchPage{{hit}, false};
    // The stored form is a JSON array with the newest search first. It has to be in place before
    // open(), because SearchOpened makes the controller load it.
    preferences.values[RecentSearches::kKey] = R"(["roses","tulips"])";
  }
  void TearDown() override {
    // Closes a palette that a test left open while the window still exists. The pointer is not
    // reset when a palette closes, so isOpen() must be asked before field() goes through it; it is
    // null when a test never called open().
    if (shown && TyCommandPalette::isOpen()) QTest::keyClick(field(), Qt::Key_Escape);
    settle();
    KitWindowTest::TearDown();
  }

  // Shows a palette over the fixture's one controller, so filters and state carry over when a test
  // opens it a second time. SearchOpened is sent by hand here, a step the opener takes itself in
  // the last test. The content is read from the route after settle().
  SearchPalette* open(std::vector<Page> collections = {}) {
    SearchPaletteDeps deps{controller, recent, SearchPaletteTexts::load(Locale::parse("en")), {}, {}, {}, {}, {}};
    deps.open = [this](SearchOpenRequest request) { opened.push_back(request); };
    deps.createPage = [this](const QString& title) { created.push_back(title); };
    deps.pageMenu = [this](const Page& p) {
      return std::vector<TyMenuEntry>{TyMenuItem{.label = "Duplicate", .onSelected = [this, p] {
                                        // Notes whether the palette was still open at the moment
                                        // the entry ran, which is how a test can tell that closing
                                        // came first.
                                        menuRuns.push_back(p.uid + (TyCommandPalette::isOpen() ? " open" : " closed"));
                                      }}};
    };
    deps.actions = [] {
      return std::vector<kits::TyCommandItem>{{.id = "action-new-page", .title = "New page", .closesPalette = true}};
    };
    deps.loadCollections = [this, collections]() -> QCoro::Task<std::vector<Page>> {
      // The flag is read when the load runs, not when the palette is set up, so a test must set it
      // before open(). The collections passed in are then never returned.
      if (failCollections) throw std::runtime_error("collections failed");
      co_return collections;
    };
    auto* route = SearchPalette::show(&window, std::move(deps));
    controller.send(SearchOpened{});
    settle();
    shown = dynamic_cast<SearchPalette*>(route->content());
    return shown;
  }
  QLineEdit* field() const { return shown->palette()->field(); }
  // Sends one key at a time and only then lets the debounce run out, so a whole word leads to a
  // single query: the six keys of "garden" leave one entry in source.queries.
  void type(const char* text) {
    QTest::keyClicks(field(), QString::fromUtf8(text));
    timers.advance(SearchController::kDebounce);
    settle();
  }
  std::vector<QString> groupTitles() const {
    std::vector<QString> out;
    // A group without a title shows up as "-", so it still takes a place in the compared list.
    for (const auto& g : shown->palette()->highlight().groups()) out.push_back(g.title.value_or("-"));
    return out;
  }
  std::vector<QString> ids() const {
    std::vector<QString> out;
    for (const auto& g : shown->palette()->highlight().groups()) {
      for (const auto& i : g.items) out.push_back(i.id);
    }
    return out;
  }
  const kits::TyCommandItem* item(const QString& id) const { return shown->palette()->highlight().item(id); }
  std::optional<QString> message() const { return shown->palette()->showsEmptyText() ? std::nullopt : status(); }
  // Worked out from the controller's state by the palette's rules, not read from a widget. It is
  // nullopt when there is nothing to say, as for a field of spaces.
  std::optional<QString> status() const { return SearchPaletteRules::statusText(controller.state(), texts.app); }
  std::vector<std::string> stored() { return testing::awaitTask(recent.load()); }
  // Builds the chip's menu anew and runs the first entry with exactly this label, without showing
  // the menu. A label that is not there fails the test but does not stop it.
  void choose(const QString& key, const QString& label) {
    for (TyMenuEntry& entry : shown->chipMenu(key)) {
      // An entry's kind is a variant; get_if gives null for entries that are not plain items, and
      // those are skipped.
      if (auto* i = std::get_if<TyMenuItem>(&entry.kind); i && i->label == label) {
        i->onSelected();
        settle();
        return;
      }
    }
    ADD_FAILURE() << "no entry " << label.toStdString();
  }
  std::vector<QString> checked(const QString& key) {
    std::vector<QString> out;
    for (TyMenuEntry& entry : shown->chipMenu(key)) {
      // An item with no checked state at all counts as unchecked.
      if (auto* i = std::get_if<TyMenuItem>(&entry.kind); i && i->checked.value_or(false)) out.push_back(i->label);
    }
    return out;
  }

  SearchPaletteTexts texts = SearchPaletteTexts::load(Locale::parse("en"));
  testing::FakePreferenceStore preferences;
  RecentSearches recent{preferences};
  InstantSource source;
  // Members are built in the order they are declared and destroyed in reverse. The controller
  // takes source and recent, and recent takes preferences, so it must stay below them.
  SearchController controller{source, recent, clock, timers};
  SearchPalette* shown = nullptr;
  std::vector<SearchOpenRequest> opened;
  std::vector<QString> created;
  std::vector<std::string> menuRuns;
  bool failCollections = false;
};

TEST_F(SearchPaletteTest, TypingFindsAPageAndEnterOpensItAtTheMatchInItsBlock) {
  open();
  EXPECT_EQ(field()->objectName(), "search-palette-field");
  EXPECT_EQ(field()->placeholderText(), "Search for a page or choose an action");
  type("garden");
  EXPECT_EQ(source.queries, std::vector<std::string>{"garden"});
  EXPECT_EQ(ids(), std::vector<QString>{"result-p1"});
  const kits::TyCommandItem* row = item("result-p1");
  // An assertion that ends the test, because the lines below go through both the row and its title
  // span.
  ASSERT_TRUE(row && row->titleSpan);
  // The title range 0 to 6 of "Garden plans" covers "Garden", so the first span is the highlighted
  // part.
  EXPECT_EQ(row->titleSpan->front().text, "Garden");
  EXPECT_TRUE(row->titleSpan->front().strong);
  EXPECT_EQ(row->titleSpan->front().background, QColor(0xFFF3A6));
  EXPECT_EQ(row->subtitle, "Work");
  EXPECT_TRUE(bool(row->details));
  QTest::keyClick(field(), Qt::Key_Return);
  settle();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], (SearchOpenRequest{TabRoute::page("p1", "b1", TextRange{44, 50}), false, false}));
  EXPECT_FALSE(TyCommandPalette::isOpen());
  // Opening a result stores its query in front of the two searches from SetUp.
  EXPECT_EQ(stored(), (std::vector<std::string>{"garden", "roses", "tulips"}));
}

TEST_F(SearchPaletteTest, TheAlternateChoiceOpensInATabBehindAndThePageMenuClosesFirst) {
  open();
  type("garden");
  QTest::keyClick(field(), Qt::Key_Return, Qt::ControlModifier);
  settle();
  ASSERT_EQ(opened.size(), 1u);
  // Control with Enter sets both flags; in the test above, plain Enter leaves both false.
  EXPECT_TRUE(opened[0].newTab);
  EXPECT_TRUE(opened[0].background);
  EXPECT_FALSE(TyCommandPalette::isOpen());

  open();
  type("garden");
  std::vector<TyMenuEntry> menu = item("result-p1")->menuItems();
  ASSERT_EQ(menu.size(), 1u);
  // Runs the entry's callback directly. It must find the palette already closed, hence "p1
  // closed".
  std::get<TyMenuItem>(menu[0].kind).onSelected();
  settle();
  EXPECT_EQ(menuRuns, std::vector<std::string>{"p1 closed"});
}

TEST_F(SearchPaletteTest, AnEmptyFieldListsRecentSearchesRecentPagesAndActions) {
  open();
  EXPECT_EQ(groupTitles(), (std::vector<QString>{"Recent searches", "Recent pages", "Actions"}));
  EXPECT_EQ(ids(), (std::vector<QString>{"recent-search-0", "recent-search-1", "recent-page-r1", "action-new-page"}));
  EXPECT_EQ(shown->palette()->highlight().groups()[0].trailing->objectName(), "search-palette-clear-recent");
  // Spaces are no query: the same groups and no status line.
  type("   ");
  EXPECT_EQ(groupTitles(), (std::vector<QString>{"Recent searches", "Recent pages", "Actions"}));
  EXPECT_EQ(status(), std::nullopt);
  EXPECT_TRUE(source.queries.empty());
  field()->clear();
  settle();

  // A recent search goes into the field and runs at once; the palette stays.
  shown->palette()->activate("recent-search-1", false);
  settle();
  EXPECT_EQ(field()->text(), "tulips");
  // The cursor stands after the last of the six letters, so typing goes on at the end.
  EXPECT_EQ(field()->cursorPosition(), 6);
  EXPECT_EQ(source.queries, std::vector<std::string>{"tulips"});
  EXPECT_TRUE(TyCommandPalette::isOpen());
  // A search run again moves to the front and is not listed twice: roses, tulips becomes tulips,
  // roses.
  EXPECT_EQ(stored(), (std::vector<std::string>{"tulips", "roses"}));
  // Putting the text in the field started no second, debounced run.
  timers.advance(SearchController::kDebounce);
  settle();
  EXPECT_EQ(source.queries, std::vector<std::string>{"tulips"});
}

TEST_F(SearchPaletteTest, NothingFoundOffersThePageAndWithAFilterToRemoveIt) {
  open();
  // Set before typing, so that the search that finds nothing has a filter to remove and
  // "clear-filters" is offered.
  choose("search-palette-edited", "Today");
  EXPECT_EQ(shown->chip("search-palette-edited")->label(), "Today");
  EXPECT_TRUE(shown->chip("search-palette-edited")->isChipSelected());
  type("  Plans ");
  // The source has no answer for "Plans" and returns an empty page. The spaces around the typed
  // text are gone from the row's title, the status and the created page.
  EXPECT_EQ(ids(), (std::vector<QString>{"create-page", "clear-filters"}));
  EXPECT_EQ(item("create-page")->title, "Create page \"Plans\"");
  EXPECT_EQ(status(), "Nothing found for \"Plans\".");
  shown->palette()->activate("clear-filters", false);
  settle();
  EXPECT_EQ(controller.state().edited, SearchEdited::any);
  EXPECT_EQ(shown->chip("search-palette-edited")->label(), "Edited");
  EXPECT_EQ(ids(), std::vector<QString>{"create-page"});
  // "create-page" is now the only row, so Enter chooses it without moving the highlight.
  QTest::keyClick(field(), Qt::Key_Return);
  settle();
  EXPECT_EQ(created, std::vector<QString>{"Plans"});
  EXPECT_FALSE(TyCommandPalette::isOpen());
  EXPECT_EQ(stored().front(), "Plans");
}

TEST_F(SearchPaletteTest, AFailedSearchOffersToTryAgainInPlace) {
  open();
  type("boom");
  EXPECT_EQ(ids(), std::vector<QString>{"retry"});
  EXPECT_EQ(status(), "Search failed. Try again.");
  shown->palette()->activate("retry", false);
  timers.advance(SearchController::kDebounce);
  settle();
  // The first entry is the failed run, the second the retry, which fails again and leaves the
  // palette open.
  EXPECT_EQ(source.queries, (std::vector<std::string>{"boom", "boom"}));
  EXPECT_TRUE(TyCommandPalette::isOpen());
}

TEST_F(SearchPaletteTest, TheCollectionChipNeedsCollectionsAndMeansEntries) {
  open();
  EXPECT_FALSE(shown->chip("search-palette-collection")->isEnabled());
  QTest::keyClick(field(), Qt::Key_Escape);
  settle();
  {
    // Must exist before open(), since the failing load happens inside that call. The block ends
    // the capture before the last palette is shown.
    testing::LogCapture log;
    failCollections = true;
    open({page("c1", "Books", PageKind::collection)});
    EXPECT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries().front().substr(0, 7), "search/");
    EXPECT_FALSE(shown->chip("search-palette-collection")->isEnabled());
    EXPECT_EQ(checked("search-palette-collection"), std::vector<QString>{"All collections"});
    QTest::keyClick(field(), Qt::Key_Escape);
    settle();
    failCollections = false;
  }

  // The second collection has an empty title on purpose, for the "Untitled" check below.
  open({page("c1", "Books", PageKind::collection), page("c2", "", PageKind::collection)});
  kits::TyFilterChip* kind = shown->chip("search-palette-kind");
  kits::TyFilterChip* collection = shown->chip("search-palette-collection");
  EXPECT_TRUE(collection->isEnabled());
  EXPECT_EQ(checked("search-palette-collection"), std::vector<QString>{"All collections"});
  EXPECT_FALSE(kind->isChipSelected());
  // Choosing a collection also sets the kind to entries, because the pages inside a collection are
  // entries.
  choose("search-palette-collection", "Books");
  EXPECT_EQ(collection->label(), "Books");
  EXPECT_EQ(kind->label(), "Entries");
  EXPECT_TRUE(kind->isChipSelected());
  EXPECT_EQ(checked("search-palette-kind"), std::vector<QString>{"Entries"});
  EXPECT_EQ(checked("search-palette-collection"), std::vector<QString>{"Books"});
  // The opposite direction: the filter for pages admits only those outside a collection, so
  // choosing it must drop the collection.
  choose("search-palette-kind", "Pages");
  EXPECT_EQ(controller.state().collection, std::nullopt);
  EXPECT_EQ(kind->label(), "Pages");
  EXPECT_EQ(collection->label(), "All collections");
  // The untitled collection is listed as such; the archived chip toggles.
  EXPECT_EQ(checked("search-palette-kind"), std::vector<QString>{"Pages"});
  bool untitled = false;
  for (TyMenuEntry& entry : shown->chipMenu("search-palette-collection")) {
    if (auto* i = std::get_if<TyMenuItem>(&entry.kind)) untitled = untitled || i->label == "Untitled";
  }
  EXPECT_TRUE(untitled);
  QTest::mouseClick(shown->chip("search-palette-archived"), Qt::LeftButton);
  settle();
  EXPECT_TRUE(controller.state().includeArchived);
  EXPECT_TRUE(shown->chip("search-palette-archived")->isChipSelected());
}

TEST_F(SearchPaletteTest, TheOpenerShowsOnePaletteUnlockedWithAFreshControllerOfItsOwn) {
  int given = 0;
  SearchController* last = nullptr;
  // Called for each palette the opener really shows, so given counts them; a refused open() must
  // leave it unchanged.
  SearchPaletteOpener opener{source, recent, clock, timers, [&](SearchController& fresh) {
                               ++given;
                               last = &fresh;
                               return SearchPaletteDeps{fresh, recent, texts, {}, {}, {}, {}, {}};
                             }};
  EXPECT_FALSE(opener.open(&window, true)) << "locked";
  EXPECT_FALSE(TyCommandPalette::isOpen());
  ASSERT_TRUE(opener.open(&window, false));
  settle();
  EXPECT_TRUE(TyCommandPalette::isOpen());
  ASSERT_NE(last, nullptr);
  EXPECT_NE(last, &controller);
  // Nothing in this test sends SearchOpened, so loaded recent searches show that the opener did.
  EXPECT_TRUE(last->state().recentsLoaded) << "sent SearchOpened";
  EXPECT_EQ(last->state().recentSearches, (std::vector<std::string>{"roses", "tulips"}));
  EXPECT_FALSE(opener.open(&window, false)) << "one palette at a time";
  EXPECT_EQ(given, 1);
  // The fixture's shown is not set here, so field() cannot be used and the key goes to whatever
  // has the focus.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  settle();
  EXPECT_FALSE(TyCommandPalette::isOpen());
  EXPECT_TRUE(opener.open(&window, false));
  settle();
  EXPECT_EQ(given, 2);
  // Closed by hand, because TearDown closes only a palette that shown points to.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  settle();
}

}  // namespace
}  // namespace vellumo
