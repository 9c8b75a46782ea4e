// Graph building over what a real database file returns: edge priority,
// inbound counts, the whole map's filters, the local graph's depth, the
// order of the nodes and the caps.
#include <gtest/gtest.h>

#include "graph/graph_builder.h"
#include "graph/graph_source_service.h"
#include "graph_fixture.h"

namespace vellumo {
namespace {

using Strings = std::vector<std::string>;
using testing::awaitTask;

// Each database test writes its own pages, links and relations, reads them with source() and gives
// that one result to GraphBuilder, so filters and depth are applied when the graph is built and
// not when it is loaded. Pages must be written before source() is called, because a loaded source
// does not follow later writes. Where a test is table-driven, the rows share a single loaded
// source and are told apart on failure by a name or by their flags. The tests at the end need no
// database: they fill GraphSource by hand or compare MapFilters values.
class GraphBuilderTest : public testing::GraphStoreTest {
 protected:
  // a, b, c plain (c edited exactly seven days ago, d a millisecond
  // earlier); col a collection with entries e1 and e2; u and its child v
  // have no page link; t is trashed, tp a template, ar archived.
  void workspace() {
    // One reading of the clock serves as the base of the edit times, which keeps c and d exactly
    // one millisecond apart on the two sides of the seven-day cutoff.
    const std::int64_t t0 = clock.nowMs();
    page("a", t0);
    page("b", t0);
    page("c", t0 - 7 * kDayMs);
    page("d", t0 - 7 * kDayMs - 1);
    page("col", t0, "kind = 'collection'");
    page("e1", t0, "parent_uid = 'col', collection_uid = 'col'");
    page("e2", t0, "parent_uid = 'col', collection_uid = 'col'");
    page("u", t0);
    page("v", t0, "parent_uid = 'u'");
    page("t", t0, "trashed_at = 5");
    page("tp", t0, "is_template = 1");
    page("ar", t0, "archived_at = 5");
    link("a", "b");
    link("e1", "a");
    // This link makes d a connected page even in maps that hide entries, so d is absent from the
    // unconnected rows although it is drawn there without an edge by default.
    link("d", "e2");
    link("t", "u");   // from a trashed page: u stays unconnected
    link("ar", "c");  // from an archived page: c stays unconnected
    // u and v are now joined twice, by this relation and by v's parent, so a map that shows both
    // kinds must choose one edge for the pair.
    relation("u", "v");
  }
};

TEST_F(GraphBuilderTest, OneEdgePerPairWithLinksBeforeRelationsBeforeHierarchy) {
  const std::int64_t t0 = clock.nowMs();
  page("a", t0);
  page("b", t0);
  page("c", t0, "parent_uid = 'a'");
  page("k", t0, "parent_uid = 'a'");
  // The pair a and b gets two equal links, a link back and a relation, and has to end up as the
  // single edge "a>b link" in every row.
  link("a", "b");
  link("a", "b");  // a second block with the same link
  link("b", "a");
  link("a", "a");
  relation("a", "b");
  // c is already a child of a, so the pair shows the order of priority: with hierarchy alone the
  // edge is "c>a hierarchy", with relations added it becomes "c>a relation". k has only its parent
  // and stays a hierarchy edge.
  relation("c", "a");
  relation("b", "b");
  // The loaded source is expected to hold the repeated link once and no link from a to itself,
  // while a>b and b>a are still two entries. Joining the two directions is left to the builder.
  const GraphSource loaded = source();
  EXPECT_EQ(linkUids(loaded), (std::vector<std::pair<std::string, std::string>>{{"a", "b"}, {"b", "a"}}));

  struct Row {
    MapFilters filters;
    Strings edges;
  };
  const std::vector<Row> rows = {
      {{}, {"a>b link"}},
      {{.relations = true}, {"a>b link", "c>a relation"}},
      {{.hierarchy = true}, {"a>b link", "c>a hierarchy", "k>a hierarchy"}},
      {{.relations = true, .hierarchy = true}, {"a>b link", "c>a relation", "k>a hierarchy"}},
  };
  for (const Row& row : rows) {
    const GraphData data = GraphBuilder::whole(loaded, row.filters, now());
    EXPECT_EQ(edges(data), row.edges) << row.filters.relations << row.filters.hierarchy;
    // Every expected edge has a at one end, so its degree must equal the number of edges in the
    // row: 1, 2, 2 and 3... counted after merging, not per stored link.
    EXPECT_EQ(node(data, "a").degree, static_cast<int>(row.edges.size()));
  }
}

TEST_F(GraphBuilderTest, InboundCountsDistinctLivePagesOverAllLinks) {
  workspace();
  link("a", "x");
  link("a", "x");
  link("b", "x");
  link("e1", "x");  // an entry: not in the default map, still counted
  link("t", "x");   // trashed: not counted
  // The page is written after the links that point to it, which still count because they are
  // matched to pages when source() reads them.
  page("x", clock.nowMs());
  const GraphData data = GraphBuilder::whole(source(), {}, now());
  // The three are a, b and e1: the second link from a adds nothing and the trashed t is left out.
  EXPECT_EQ(node(data, "x").inbound, 3);
  // The one page linking to a is the entry e1, which is not a node of this map. Inbound counts are
  // therefore taken from the source and not from the edges drawn.
  EXPECT_EQ(node(data, "a").inbound, 1);
  EXPECT_EQ(node(data, "u").inbound, 0);
  // Degree, unlike inbound, counts only the edges of this map: a and b, without e1.
  EXPECT_EQ(node(data, "x").degree, 2);
}

TEST_F(GraphBuilderTest, EachFilterOfTheWholeMap) {
  workspace();
  const GraphSource loaded = source();
  struct Row {
    const char* name;
    MapFilters filters;
    Strings nodes;
    Strings edges;
  };
  // Unconnected looks at page links of live pages only, whatever the map draws: u and v qualify
  // despite their relation and parent, and c despite the link from an archived page. For a
  // collection the step outward starts at its members, so a is reached through e1 and d through
  // e2, but b would be a second step from a and stays out. With the day limit, d goes and takes
  // its edge along.
  const std::vector<Row> rows = {
      {"defaults", {}, {"a", "b", "c", "col", "d", "u", "v"}, {"a>b link"}},
      {"entries",
       {.entries = true},
       {"a", "b", "c", "col", "d", "e1", "e2", "u", "v"},
       {"a>b link", "d>e2 link", "e1>a link"}},
      {"relations", {.relations = true}, {"a", "b", "c", "col", "d", "u", "v"}, {"a>b link", "u>v relation"}},
      {"hierarchy", {.hierarchy = true}, {"a", "b", "c", "col", "d", "u", "v"}, {"a>b link", "v>u hierarchy"}},
      {"hierarchy with entries",
       {.entries = true, .hierarchy = true},
       {"a", "b", "c", "col", "d", "e1", "e2", "u", "v"},
       {"a>b link", "d>e2 link", "e1>a link", "e1>col hierarchy", "e2>col hierarchy", "v>u hierarchy"}},
      {"unconnected", {.unconnected = true}, {"c", "col", "u", "v"}, {}},
      {"unconnected keeps relation and hierarchy edges",
       {.relations = true, .hierarchy = true, .unconnected = true},
       {"c", "col", "u", "v"},
       {"u>v relation"}},
      {"edited within 7 days keeps the page at the cutoff",
       {.editedWithinDays = 7},
       {"a", "b", "c", "col", "u", "v"},
       {"a>b link"}},
      {"edited within 0 days", {.editedWithinDays = 0}, {"a", "b", "col", "u", "v"}, {"a>b link"}},
      {"a collection with its entries and one step of page links",
       {.collectionUid = "col"},
       {"a", "col", "d", "e1", "e2"},
       {"d>e2 link", "e1>a link"}},
      {"a collection under the day limit",
       {.collectionUid = "col", .editedWithinDays = 7},
       {"a", "col", "e1", "e2"},
       {"e1>a link"}},
      {"a collection with only unconnected pages", {.unconnected = true, .collectionUid = "col"}, {"col"}, {}},
      {"an unknown collection", {.collectionUid = "nothing"}, {}, {}},
  };
  for (const Row& row : rows) {
    const GraphData data = GraphBuilder::whole(loaded, row.filters, now());
    EXPECT_EQ(sortedUids(data), row.nodes) << row.name;
    EXPECT_EQ(edges(data), row.edges) << row.name;
    EXPECT_FALSE(data.truncated) << row.name;
    // A whole map comes without a focus, and GraphController sets one afterwards from the last
    // visited page.
    EXPECT_EQ(data.focusIndex, std::nullopt) << row.name;
  }
}

TEST_F(GraphBuilderTest, TheLocalGraphWalksLinksRelationsAndWithHierarchyParents) {
  const std::int64_t t0 = clock.nowMs();
  page("f", t0);
  page("n1", t0);
  // The earlier edit matters at depth 2, where n2 must still come before far, which was edited
  // later but lies two steps away.
  page("n2", t0 - 1);
  page("far", t0);
  page("kid", t0, "parent_uid = 'f'");
  page("gone", t0, "trashed_at = 5");
  // The parent exists as a row but is trashed, so even with hierarchy on, orphan has nowhere to
  // go.
  page("orphan", t0, "parent_uid = 'gone'");
  page("alone", t0);
  page("ent", t0, "collection_uid = 'somewhere'");
  link("f", "n1");
  relation("n2", "f");
  link("n1", "far");
  link("f", "gone");
  // This would be a second way to far. Since gone is trashed, far must be reached through n1
  // alone.
  link("gone", "far");
  // The link points at the focus, so finding ent at depth 1 shows that the walk follows links
  // against their direction too.
  link("ent", "f");
  const GraphSource loaded = source();
  struct Row {
    const char* name;
    std::string focus;
    int depth;
    MapFilters filters;
    Strings nodes;  // in node order
    Strings edges;
  };
  // Nodes are ordered by their distance from the focus first and only then by degree, edit time
  // and uid. At depth 2, n1 leads the first step with degree 2, ent and n2 follow by edit time,
  // and far comes last as the only page of the second step.
  const std::vector<Row> rows = {
      // Relations show in the local map whatever the filter says; entries too.
      {"depth 1", "f", 1, {}, {"f", "ent", "n1", "n2"}, {"ent>f link", "f>n1 link", "n2>f relation"}},
      {"depth 2", "f", 2, {}, {"f", "n1", "ent", "n2", "far"}, {"ent>f link", "f>n1 link", "n1>far link", "n2>f relation"}},
      {"depth 1 with hierarchy",
       "f",
       1,
       {.hierarchy = true},
       {"f", "ent", "kid", "n1", "n2"},
       {"ent>f link", "f>n1 link", "kid>f hierarchy", "n2>f relation"}},
      {"depth 0 gives the focus alone", "f", 0, {}, {"f"}, {}},
      {"a page without connections", "alone", 2, {}, {"alone"}, {}},
      {"a parent in the trash is no way through", "orphan", 2, {.hierarchy = true}, {"orphan"}, {}},
      {"a trashed focus", "gone", 1, {}, {}, {}},
      {"an unknown focus", "nothing", 1, {}, {}, {}},
  };
  for (const Row& row : rows) {
    // Unlike whole(), local() is given no current time.
    const GraphData data = GraphBuilder::local(loaded, row.focus, row.depth, row.filters);
    EXPECT_EQ(uids(data), row.nodes) << row.name;
    EXPECT_EQ(edges(data), row.edges) << row.name;
    // The focus is node 0 whenever there is a graph. A focus that is trashed or unknown gives no
    // nodes and no index rather than an error.
    EXPECT_EQ(data.focusIndex, row.nodes.empty() ? std::nullopt : std::optional<int>(0)) << row.name;
  }
}

TEST_F(GraphBuilderTest, NodesGoByDegreeThenLaterEditThenUid) {
  const std::int64_t t0 = clock.nowMs();
  // Pages are inserted against the expected order, so a result in insertion order would fail.
  page("z", t0);
  page("y", t0);
  page("x", t0);
  page("w", t0 + 1);
  page("hub", t0 - 100);
  page("leaf", t0 - 100);
  link("hub", "leaf");
  link("hub", "x");
  const GraphData data = GraphBuilder::whole(source(), {}, now());
  // hub has degree 2, x and leaf have 1, and x was edited later. Of the three without edges, w is
  // a millisecond newer, and y and z are equal up to their uid.
  EXPECT_EQ(uids(data), (Strings{"hub", "x", "leaf", "w", "y", "z"}));
}

TEST_F(GraphBuilderTest, TheCapsKeepTheBestConnectedPagesAndDropTheirEdges) {
  // A hub linking to 2,000 pages: 2,001 qualify, the last by uid goes.
  std::vector<SqlArgs> pageRows;
  std::vector<SqlArgs> linkRows;
  pageRows.push_back({std::string("hub")});
  for (int i = 0; i < 2000; ++i) {
    // Starting at 10000 gives each number five digits, so the text order of the uids is also their
    // number order and p11999 is surely the last.
    const std::string uid = "p" + std::to_string(10000 + i);
    pageRows.push_back({uid});
    linkRows.push_back({std::string("hub"), uid + "-block", uid});
  }
  run([&](SqlSession& s) {
    s.executeBatch("INSERT INTO pages (uid, kind, title, sort_key, created_at, updated_at, edited_at, hlc) "
                   "VALUES (?, 'page', '', 'a0', 1, 1, 1, 'h')",
                   pageRows);
    s.executeBatch("INSERT INTO links (source_page_uid, source_block_uid, target_page_uid, kind) VALUES (?, ?, ?, 'page')",
                   linkRows);
  });
  const GraphSource loaded = source();
  const GraphData whole = GraphBuilder::whole(loaded, {}, now());
  ASSERT_EQ(whole.nodes.size(), 2000U);
  EXPECT_TRUE(whole.truncated);
  EXPECT_EQ(whole.nodes.front().page.uid, "hub");
  // The hub has 2,000 links in the source, but its degree counts only those whose page survived
  // the cap.
  EXPECT_EQ(whole.nodes.front().degree, 1999);
  EXPECT_EQ(whole.nodes.back().page.uid, "p11998");
  EXPECT_EQ(whole.edges.size(), 1999U);
  // Edges refer to nodes by index, so one left over from the dropped page would point past the
  // 2,000 nodes.
  for (const GraphEdge& edge : whole.edges) EXPECT_LT(edge.to, 2000);

  // The focus is the very page the whole map dropped. It is still found because the cap is applied
  // to the built map and not to the loaded source.
  const GraphData local = GraphBuilder::local(loaded, "p11999", 2, {});
  ASSERT_EQ(local.nodes.size(), 300U);
  EXPECT_TRUE(local.truncated);
  EXPECT_EQ(uids(local)[0], "p11999");
  EXPECT_EQ(uids(local)[1], "hub");
  EXPECT_EQ(local.focusIndex, 0);
  // One edge joins the focus to the hub, and 298 join the hub to the other pages that fit under
  // the cap of 300.
  EXPECT_EQ(local.edges.size(), 299U);

  // One fewer page fits exactly.
  run([](SqlSession& s) { s.execute("UPDATE pages SET trashed_at = 1 WHERE uid = 'p10000'"); });
  // The pages must be loaded again, since the earlier source still holds p10000. The hub keeps
  // degree 1999, this time because one target is trashed and not because of the cap.
  const GraphData fits = GraphBuilder::whole(source(), {}, now());
  EXPECT_EQ(fits.nodes.size(), 2000U);
  EXPECT_FALSE(fits.truncated);
  EXPECT_EQ(fits.nodes.front().degree, 1999);
}

TEST_F(GraphBuilderTest, TheLoadMapsKindsIconsAndTimesAndRefusesDamagedTimes) {
  // Belonging to a collection outweighs the stored kind: this row says 'collection' and is still
  // expected as an entry.
  page("entry", 1500, "kind = 'collection', collection_uid = 'col', icon = '🌱'");
  page("col", -2, "kind = 'collection'");
  // A kind that is not known falls back to a plain page instead of failing the load.
  page("odd", 3, "kind = 'something'");
  const std::vector<GraphPage> pages = pagesByUid(source());
  ASSERT_EQ(pages.size(), 3U);
  EXPECT_EQ(pages[0].kind, GraphNodeKind::collection);
  // Times are stored in milliseconds and held in microseconds, so -2 becomes -2000. Times before
  // the epoch are valid.
  EXPECT_EQ(pages[0].editedAt.time_since_epoch().count(), -2000);
  EXPECT_EQ(pages[1].kind, GraphNodeKind::entry);
  EXPECT_EQ(pages[1].icon, "🌱");
  EXPECT_EQ(pages[1].collectionUid, "col");
  EXPECT_EQ(pages[1].editedAt.time_since_epoch().count(), 1'500'000);
  EXPECT_EQ(pages[2].kind, GraphNodeKind::page);
  EXPECT_EQ(pages[2].icon, std::nullopt);

  // This is the last accepted time. As microseconds it is 8.64e18, still below the 64-bit limit of
  // about 9.22e18. One millisecond more makes the whole load throw, not just that page.
  page("edge", 8'640'000'000'000'000LL);
  EXPECT_NO_THROW(source());
  page("bad", 8'640'000'000'000'001LL);
  EXPECT_THROW(source(), std::range_error);
}

TEST_F(GraphBuilderTest, CollectionsComeByLowerCasedTitle) {
  run([](SqlSession& s) {
    for (const char* title : {"beta", "Alpha", "alpha2", "Ärzte"}) {
      s.execute("INSERT INTO pages (uid, kind, title, sort_key, created_at, updated_at, edited_at, hlc) "
                "VALUES (?, 'collection', ?, 'a0', 1, 1, 1, 'h')",
                {std::string("c-") + title, std::string(title)});
    }
  });
  // An ordinary page whose title would sort first, to show that only collections are listed.
  insertPage("plain", "aaa");
  GraphSourceService service([this] { return GraphDataLoader::inTransaction(*db); }, clock);
  Strings titles;
  for (const GraphPage& page : awaitTask(service.collections())) titles.push_back(page.title);
  // Ärzte comes after beta, so Ä is not treated as a form of a.
  EXPECT_EQ(titles, (Strings{"Alpha", "alpha2", "beta", "Ärzte"}));
}

TEST(GraphSourceTest, EveryPageIsFoundByUidAcrossGrowthAndTheFirstOfAUidStays) {
  GraphSource source;
  std::vector<std::string> uids;
  for (int i = 0; i < 5000; ++i) uids.push_back((i % 2 ? "page-" : "") + std::to_string(i * 7919));
  for (const std::string& uid : uids) source.addPage({.uid = uid, .title = "T" + uid});
  // A repeated uid is ignored: the count stays at 5000 and index 17 keeps its first title.
  source.addPage({.uid = uids[17], .title = "second"});
  ASSERT_EQ(source.pageCount(), 5000);
  // These views point into uids, which must not be changed while they are in use.
  std::vector<std::string_view> asked(uids.begin(), uids.end());
  asked.insert(asked.end(), {"", "page-", "nothing", "7919 "});
  std::vector<std::int32_t> found;
  // The batch lookup writes one index per question in the order asked, with -1 for an unknown uid,
  // and must agree with find() on each.
  source.findAll(asked, found);
  for (std::size_t i = 0; i < asked.size(); ++i) {
    const std::int32_t expected = i < uids.size() ? static_cast<std::int32_t>(i) : -1;
    ASSERT_EQ(source.find(asked[i]), expected) << asked[i];
    ASSERT_EQ(found[i], expected) << asked[i];
  }
  EXPECT_EQ(source.page(17).title, "T" + uids[17]);
  // A reserved source finds the same.
  GraphSource reserved;
  // The reservation is far too small on purpose: it is a hint and not a limit.
  reserved.reservePages(3);
  for (const std::string& uid : uids) reserved.addPage({.uid = uid});
  EXPECT_EQ(reserved.find(uids[4999]), 4999);
}

TEST(GraphSourceTest, AnEmptyTextIsNotAMissingOne) {
  GraphSource source;
  source.addPage({.uid = "a", .title = "", .icon = "", .kind = GraphNodeKind::entry, .parentUid = "",
                  .collectionUid = "c", .editedAt = GraphTime(std::chrono::microseconds(-5))});
  source.addPage({.uid = "b", .title = "Bee"});
  EXPECT_EQ(source.page(0), (GraphPage{"a", "", "", GraphNodeKind::entry, "", "c", GraphTime(std::chrono::microseconds(-5))}));
  EXPECT_EQ(source.page(1), (GraphPage{.uid = "b", .title = "Bee"}));
  // b was given no parent, which reads back as nullopt, while the empty parent of a above stays an
  // empty text.
  EXPECT_EQ(source.parentUid(1), std::nullopt);
  // c occurs only as a collection uid, and naming a collection does not add a page for it.
  EXPECT_EQ(source.find("c"), -1);
}

TEST(MapFiltersTest, CopyWithReplacesWhatItIsGivenAndProducersMayClear) {
  const MapFilters set{.entries = true, .collectionUid = "col", .editedWithinDays = 7};
  EXPECT_FALSE(set.isDefault());
  EXPECT_TRUE(MapFilters{}.isDefault());
  EXPECT_EQ(set.copyWith({}), set);
  EXPECT_EQ(set.copyWith({.relations = true}),
            (MapFilters{.entries = true, .relations = true, .collectionUid = "col", .editedWithinDays = 7}));
  // The optional fields take a function, so that leaving one out (keep the value) differs from a
  // function returning nullopt (clear it). A plain optional could not tell the two apart.
  const MapFilters cleared =
      set.copyWith({.entries = false, .collectionUid = [] { return std::optional<std::string>(); },
                    .editedWithinDays = [] { return std::optional<int>(30); }});
  EXPECT_EQ(cleared, (MapFilters{.editedWithinDays = 30}));
}

}  // namespace
}  // namespace vellumo
