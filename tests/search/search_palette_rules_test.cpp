// What the quick-search palette shows for a search state: its groups, the
// status line, highlighted runs, the texts of result rows, the filter
// choices and where a chosen result opens.
#include <gtest/gtest.h>

#include "l10n/locale.h"
#include "search/search_palette_rules.h"

namespace vellumo {
namespace {

namespace Rules = SearchPaletteRules;
using S = SearchPaletteSection;

// Loaded on the first call and shared by all tests here. The locale is fixed to English, so the
// literal strings expected below do not depend on the machine's language.
const SearchPaletteTexts& texts() {
  static const SearchPaletteTexts t = SearchPaletteTexts::load(Locale::parse("en"));
  return t;
}

// Gives the hit and its page the same uid and title, so an expectation holds whichever of the two
// the rules read. Tests that need them to differ change one side afterwards.
SearchResultItem item(std::string uid, std::string title = "Plans") {
  SearchResultItem i;
  i.result.pageUid = uid;
  i.result.title = title;
  i.page.uid = uid;
  i.page.title = title;
  return i;
}

// Ranges are half-open and count QString units, so {0, 2} covers both characters of "東京". The
// expected runs put the text back together without gaps, whichever ranges are dropped.
TEST(SearchPaletteHighlight, WalksRangesInOrderAndSkipsThoseItCannotShow) {
  struct Case {
    const char* name;
    QString text;
    std::vector<MatchRange> ranges;
    std::vector<SearchTextRun> runs;
  };
  // A range that starts before the last shown one ends is dropped whole, not trimmed: after {0,
  // 3}, the range {2, 5} goes and "ns" stays plain. A range past the end is not clamped either, so
  // {1, 9} on "abc" leaves one plain run. Ranges that only touch stay two separate runs.
  const std::vector<Case> cases = {
      {"no ranges", "Plans", {}, {{"Plans", false}}},
      {"overlap keeps the first", "Plans", {{0, 3}, {2, 5}}, {{"Pla", true}, {"ns", false}}},
      {"two apart", "ab cd ef", {{0, 2}, {6, 8}}, {{"ab", true}, {" cd ", false}, {"ef", true}}},
      {"end beyond the text", "abc", {{1, 9}}, {{"abc", false}}},
      {"empty and reversed", "abc", {{1, 1}, {2, 1}}, {{"abc", false}}},
      {"touching", "abcd", {{0, 2}, {2, 4}}, {{"ab", true}, {"cd", true}}},
      {"whole text", "東京", {{0, 2}}, {{"東京", true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Rules::highlight(c.text, c.ranges), c.runs);
  }
}

TEST(SearchPaletteSections, FollowTheQueryTheStatusTheRecentsAndTheFilters) {
  SearchState noRecents;
  SearchState recents;
  recents.recentsLoaded = true;
  SearchState withRecents = recents;
  withRecents.recentSearches = {"plans"};
  withRecents.recentPages = {RecentPageItem{}};
  // Has recents as well as a query of blanks, so the case shows that blanks are treated like an
  // empty field and the recents stay visible.
  SearchState spaces = withRecents;
  spaces.query = "   ";
  SearchState failed;
  failed.query = "x";
  failed.status = SearchStatus::error;
  SearchState nothing;
  nothing.query = "x";
  nothing.status = SearchStatus::ready;
  SearchState nothingFiltered = nothing;
  nothingFiltered.edited = SearchEdited::today;
  SearchState found = nothing;
  found.results = {item("p1")};
  // Loading with no results yet must give no group at all. Offering to create a page here would
  // claim that nothing was found before the search has answered.
  SearchState loadingFirst = nothing;
  loadingFirst.status = SearchStatus::loading;
  // Keeps the results of the previous search while the next one loads, so the list does not empty
  // between keystrokes.
  SearchState loadingAgain = found;
  loadingAgain.status = SearchStatus::loading;
  struct Case {
    const char* name;
    // A reference to one of the states above, which therefore have to outlive the table.
    const SearchState& state;
    std::vector<S> sections;
  };
  // The vectors are compared in order, so these cases fix the sequence of the groups as well as
  // their presence.
  const std::vector<Case> cases = {
      {"before the recents", noRecents, {}},
      {"no recents", recents, {S::actions}},
      {"recents", withRecents, {S::recentSearches, S::recentPages, S::actions}},
      {"spaces are no query", spaces, {S::recentSearches, S::recentPages, S::actions}},
      {"failed", failed, {S::retry}},
      {"nothing found", nothing, {S::createPage}},
      {"nothing found with a filter", nothingFiltered, {S::createPage, S::clearFilters}},
      {"found", found, {S::results}},
      {"first load", loadingFirst, {}},
      {"old results while loading", loadingAgain, {S::results}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Rules::sections(c.state), c.sections);
  }
  EXPECT_EQ(Rules::statusText(spaces, texts().app), std::nullopt);
  EXPECT_EQ(Rules::statusText(failed, texts().app), "Search failed. Try again.");
  SearchState padded = nothing;
  // The blanks around the query are cut in the status line, in the label for creating a page and
  // in the query to remember. A query of blanks alone leaves nothing to remember.
  padded.query = "  Plans ";
  EXPECT_EQ(Rules::statusText(padded, texts().app), "Nothing found for \"Plans\".");
  EXPECT_EQ(Rules::createPageLabel(padded, texts().app), "Create page \"Plans\"");
  EXPECT_EQ(Rules::queryToRemember(padded), "Plans");
  EXPECT_EQ(Rules::queryToRemember(spaces), std::nullopt);
  EXPECT_EQ(Rules::statusText(found, texts().app), std::nullopt);
  EXPECT_EQ(Rules::statusText(loadingFirst, texts().app), std::nullopt);
}

TEST(SearchPaletteResultTexts, TitlePathSnippetMentionsCountAndBadge) {
  // A title of blanks counts as missing and is replaced by "Untitled". The range {0, 1} belongs to
  // the original title, so it must not highlight the "U" of the replacement. An empty name in the
  // path is replaced in the same way.
  SearchResultItem untitled = item("p1", "  ");
  untitled.result.titleRanges = {{0, 1}};
  untitled.path = {"Work", ""};
  SearchResultTexts t = Rules::resultTexts(untitled, texts());
  EXPECT_EQ(t.title, "Untitled");
  EXPECT_FALSE(t.titleHighlighted);
  EXPECT_EQ(t.subtitle, QString::fromUtf8("Work › Untitled"));
  EXPECT_TRUE(t.snippet.empty());
  EXPECT_EQ(t.moreHits, std::nullopt);
  EXPECT_EQ(t.badge, std::nullopt);

  SearchResultItem hit = item("p2");
  hit.result.titleRanges = {{0, 3}, {2, 5}};
  // The tab and the line break each become one space. As the length stays the same, the range {3,
  // 5} still falls on "cd" afterwards.
  hit.result.snippet = SearchSnippet{"ab\tcd\nef", 40, {{3, 5}}, "b1", std::nullopt};
  hit.result.archived = true;
  struct Count {
    int hits;
    std::optional<QString> text;
  };
  // Zero further hits give no text rather than "+0 matches", and one hit takes the singular.
  for (const Count& c : {Count{0, std::nullopt}, Count{1, QString("+1 match")}, Count{4, QString("+4 matches")}}) {
    hit.result.moreHits = c.hits;
    EXPECT_EQ(Rules::resultTexts(hit, texts()).moreHits, c.text);
  }
  t = Rules::resultTexts(hit, texts());
  EXPECT_TRUE(t.titleHighlighted);
  EXPECT_EQ(t.titleRuns, (std::vector<SearchTextRun>{{"Pla", true}, {"ns", false}}));
  EXPECT_EQ(t.subtitle, std::nullopt);
  EXPECT_EQ(t.snippet, (std::vector<SearchTextRun>{{"ab ", false}, {"cd", true}, {" ef", false}}));
  EXPECT_EQ(t.badge, "Archived");
  EXPECT_EQ(t.mentions, std::nullopt);

  SearchResultItem mention = item("p3");
  mention.result.snippet = SearchSnippet{"see [[Plans]]", 0, {}, "b9", QString("Plans")};
  EXPECT_EQ(Rules::resultTexts(mention, texts()).mentions, "mentions Plans");
  // The linked title is present but empty, which still makes the row a mention and shows
  // "Untitled". Only std::nullopt, as in the block hit above, means that there is no mention.
  mention.result.snippet->linkedTitle = QString();
  EXPECT_EQ(Rules::resultTexts(mention, texts()).mentions, "mentions Untitled");
}

TEST(SearchPaletteOpen, ABlockHitSelectsItsFirstRangeShiftedByTheSnippetStart) {
  SearchResultItem block = item("p1");
  // The ranges count from the start of the snippet, which itself starts at 40 in the block. The
  // first range {3, 7} therefore selects 43 to 47, and the second is ignored.
  block.result.snippet = SearchSnippet{"text", 40, {{3, 7}, {9, 12}}, "b1", std::nullopt};
  SearchResultItem mention = item("p2");
  // Has a block but no ranges, so the page opens at the block without a selection.
  mention.result.snippet = SearchSnippet{"see", 0, {}, "b2", QString("Plans")};
  SearchResultItem titleOnly = item("p3");
  SearchResultItem titleSnippet = item("p4");
  // Has a range but no block to apply it to, so only the page is opened.
  titleSnippet.result.snippet = SearchSnippet{"prop", 0, {{0, 2}}, std::nullopt, std::nullopt};
  SearchResultItem collection = item("c1");
  collection.page.kind = PageKind::collection;
  // The same snippet as the block hit. The page kind decides first, so the route carries neither
  // the block nor the range.
  collection.result.snippet = block.result.snippet;
  struct Case {
    const char* name;
    const SearchResultItem& item;
    bool newTab;
    SearchOpenRequest request;
  };
  // Both flags of the request follow newTab, as the first two cases show with the same route.
  const std::vector<Case> cases = {
      {"block hit", block, false, {TabRoute::page("p1", "b1", TextRange{43, 47}), false, false}},
      {"block hit behind", block, true, {TabRoute::page("p1", "b1", TextRange{43, 47}), true, true}},
      {"mention", mention, false, {TabRoute::page("p2", "b2"), false, false}},
      {"title", titleOnly, false, {TabRoute::page("p3"), false, false}},
      {"no block", titleSnippet, false, {TabRoute::page("p4"), false, false}},
      {"collection", collection, false, {TabRoute::collection("c1"), false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Rules::openResult(c.item, c.newTab), c.request);
  }
}

TEST(SearchPaletteFilters, ACollectionMeansEntriesAndOtherKindsDropIt) {
  Page work;
  work.uid = "c1";
  work.kind = PageKind::collection;
  SearchState state;
  EXPECT_EQ(Rules::effectiveKind(state), std::nullopt);
  state.kind = SearchKind::page;
  EXPECT_EQ(Rules::effectiveKind(state), SearchKind::page);
  // The kind is still page at this point. A chosen collection outweighs it, because the search is
  // then for entries.
  state.collection = work;
  EXPECT_EQ(Rules::effectiveKind(state), SearchKind::entry);

  const SearchFiltersChanged chosen = Rules::collectionChosen(work);
  // The filter changes nest two optionals: an empty outer one leaves the filter as it is, and a
  // filled outer one sets it to the inner value, where an empty inner one means no filter.
  EXPECT_EQ(chosen.kind, std::optional<std::optional<SearchKind>>(SearchKind::entry));
  EXPECT_EQ(chosen.collection, std::optional<std::optional<Page>>(work));
  const SearchFiltersChanged all = Rules::collectionChosen(std::nullopt);
  EXPECT_FALSE(all.kind.has_value());  // the kind stays
  // The outer optional is filled and the inner one is empty, so the collection is cleared rather
  // than left alone.
  EXPECT_EQ(all.collection, std::optional<std::optional<Page>>(std::optional<Page>()));
  const SearchFiltersChanged entries = Rules::kindChosen(SearchKind::entry);
  EXPECT_FALSE(entries.collection.has_value());  // the collection stays
  // Only entries go with a collection. Choosing any other kind, or no kind, must clear the
  // collection in the same change, or effectiveKind would go on answering entry.
  for (std::optional<SearchKind> kind : {std::optional<SearchKind>(), std::optional(SearchKind::page),
                                         std::optional(SearchKind::collection)}) {
    const SearchFiltersChanged change = Rules::kindChosen(kind);
    EXPECT_EQ(change.kind, std::optional<std::optional<SearchKind>>(kind));
    EXPECT_EQ(change.collection, std::optional<std::optional<Page>>(std::optional<Page>()));
  }
  const SearchFiltersChanged none = Rules::noFilters();
  EXPECT_EQ(none.edited, SearchEdited::any);
  EXPECT_EQ(none.includeArchived, false);
}

}  // namespace
}  // namespace vellumo
