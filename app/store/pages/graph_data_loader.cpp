#include "store/pages/graph_data_loader.h"

#include <algorithm>

#include "store/engine/app_database.h"
#include "store/engine/sql_session.h"
#include "store/pages/page_list_queries.h"

namespace vellumo {

namespace {

// The largest rowid: about the number of pages, read from the end of the
// table's tree without a scan.
constexpr const char* kPagesSizeHint = "SELECT max(rowid) FROM pages";
constexpr const char* kGraphPages =
    "SELECT uid, title, icon, kind, parent_uid, collection_uid, edited_at FROM pages "
    "WHERE trashed_at IS NULL AND archived_at IS NULL AND is_template = 0";
// In the order of the links_pairs index, which holds both columns: the read
// never visits the table's rows, and a pair that several blocks make comes
// in one run of equal rows, of which the first is kept.
constexpr const char* kGraphLinks =
    "SELECT source_page_uid, target_page_uid FROM links WHERE source_page_uid <> target_page_uid "
    "ORDER BY source_page_uid, target_page_uid";
constexpr const char* kGraphRelationLinks =
    "SELECT DISTINCT from_page_uid, to_page_uid FROM relation_links WHERE from_page_uid <> to_page_uid";

std::optional<std::string_view> optionalText(const SqlCursor& row, int column) {
  if (row.isNull(column)) return std::nullopt;
  return row.text(column);
}

GraphNodeKind kindOf(const SqlCursor& row, int kindColumn, const std::optional<std::string_view>& collection) {
  if (collection) return GraphNodeKind::entry;
  return row.text(kindColumn) == "collection" ? GraphNodeKind::collection : GraphNodeKind::page;
}

// The pairs of `sql` between two live pages, in the statement's order. A
// pair equal to the one before it is the same pair again.
template <typename Add>
class PairReader {
 public:
  PairReader(const GraphSource& source, Add add) : source_(source), add_(add) {}

  void read(SqlSession& session, const char* sql) {
    session.scan(sql, {}, [this](const SqlCursor& row) { take(row.text(0), row.text(1)); });
    flush();
  }

 private:
  // Second pages are looked up a batch at a time; the rows come grouped by
  // their first page, which is looked up once per group.
  static constexpr std::size_t kBatch = 512;

  void take(std::string_view first, std::string_view second) {
    if (!haveFirst_ || first != lastFirst_) {
      lastFirst_.assign(first);
      lastFrom_ = source_.find(first);
      haveFirst_ = true;
    }
    if (lastFrom_ < 0) return;
    froms_.push_back(lastFrom_);
    seconds_.append(second);
    ends_.push_back(seconds_.size());
    if (froms_.size() == kBatch) flush();
  }

  void flush() {
    views_.clear();
    std::size_t begin = 0;
    for (const std::size_t end : ends_) {
      views_.push_back(std::string_view(seconds_).substr(begin, end - begin));
      begin = end;
    }
    source_.findAll(views_, found_);
    for (std::size_t i = 0; i < froms_.size(); ++i) {
      const GraphPair pair{froms_[i], found_[i]};
      if (pair.to < 0 || pair.to == pair.from || pair == previous_) continue;
      previous_ = pair;
      add_(pair);
    }
    froms_.clear();
    ends_.clear();
    seconds_.clear();
  }

  const GraphSource& source_;
  Add add_;
  std::string lastFirst_;
  std::int32_t lastFrom_ = -1;
  bool haveFirst_ = false;
  GraphPair previous_{-1, -1};
  std::vector<std::int32_t> froms_;
  std::vector<std::size_t> ends_;
  std::string seconds_;
  std::vector<std::string_view> views_;
  std::vector<std::int32_t> found_;
};

template <typename Add>
void readPairs(SqlSession& session, const char* sql, const GraphSource& source, Add add) {
  PairReader<Add>(source, add).read(session, sql);
}

}  // namespace

GraphSource GraphDataLoader::load(SqlSession& session) {
  GraphSource source;
  const SqlRows hint = session.select(kPagesSizeHint);
  if (!hint.empty() && !isNull(hint.front().at(0))) {
    // More than the pages a workspace could hold is no hint.
    source.reservePages(static_cast<std::size_t>(std::clamp<std::int64_t>(sqlToInteger(hint.front().at(0)), 0, 1 << 24)));
  }
  session.scan(kGraphPages, {}, [&source](const SqlCursor& row) {
    // Columns in the statement's order.
    GraphPageRecord page;
    page.uid = row.text(0);
    page.title = row.text(1);
    page.icon = optionalText(row, 2);
    page.parentUid = optionalText(row, 4);
    page.collectionUid = optionalText(row, 5);
    page.kind = kindOf(row, 3, page.collectionUid);
    page.editedAt = graphTimeFromMs(row.integer(6));
    source.addPage(page);
  });
  readPairs(session, kGraphLinks, source, [&source](GraphPair p) { source.addLink(p.from, p.to); });
  readPairs(session, kGraphRelationLinks, source, [&source](GraphPair p) { source.addRelationLink(p.from, p.to); });
  return source;
}

QCoro::Task<GraphSource> GraphDataLoader::inTransaction(AppDatabase& database) {
  return database.transaction([](SqlSession& s) { return load(s); });
}

QCoro::Task<std::optional<std::string>> GraphDataLoader::lastVisitedUid(AppDatabase& database) {
  return database.run([](SqlSession& s) -> std::optional<std::string> {
    const std::vector<Page> recent = RecentPages::recentlyVisited(s, 1);
    if (recent.empty()) return std::nullopt;
    return recent.front().uid;
  });
}

}  // namespace vellumo
