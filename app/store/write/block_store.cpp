#include "store/write/block_store.h"

#include <algorithm>

#include "log/diagnostic_log.h"
#include "model/blocks/block_type.h"
#include "model/blocks/inline_content.h"
#include "model/blocks/stable_json.h"
#include "json/stored_json.h"
#include "store/engine/chunked.h"
#include "store/engine/db_time.h"
#include "store/write/insert_validation.h"
#include "store/write/save_blocks.h"
#include "store/engine/schema.h"
#include "store/engine/row_fields.h"
#include "store/engine/row_upsert.h"
#include "store/engine/sql_cursor.h"
#include "store/engine/sql_session.h"
#include "store/write/store_context.h"

namespace vellumo {
namespace {

using nlohmann::ordered_json;

// Every column in the table's order: the upsert and the values it binds.
constexpr const char* kBlockColumns[] = {VELLUMO_BLOCKS_COLUMNS(VELLUMO_COLUMN_NAME)};
const std::string& upsertBlockSql() {
  static const std::string sql = upsertSql("blocks", {VELLUMO_BLOCKS_COLUMNS(VELLUMO_COLUMN_NAME)}, "uid");
  return sql;
}
// IN lists are completed with one placeholder per uid of a slice.
constexpr const char* kStampsOf = "SELECT uid, hlc FROM blocks WHERE uid IN (";
constexpr const char* kDeleteBlocksOf = "DELETE FROM blocks WHERE uid IN (";
constexpr const char* kBlocksOf = "SELECT * FROM blocks WHERE uid IN (";
constexpr const char* kTextsOf = "SELECT uid, text FROM blocks WHERE uid IN (";
// A Block holds neither the plain text (a second copy of the text, kept for
// search) nor the sync columns: a page's reading leaves them in the file.
// The index gives the page's rows by sort key; blocks with equal keys are
// put in uid order afterwards (orderTiesByUid), since a tie-break in the
// query has the engine copy every row of the page into a sorter.
constexpr const char* kBlocksOfPage =
    "SELECT uid, page_uid, sort_key, depth, type, text, props, '' AS plain, created_at, updated_at, hlc, "
    "NULL AS base_hlc, 0 AS local_edit FROM blocks WHERE page_uid = ? ORDER BY sort_key";
constexpr std::size_t kBlocksOfMostPages = 64;
constexpr const char* kBlockByUid = "SELECT * FROM blocks WHERE uid = ?";
constexpr const char* kMarkPageEdited = "UPDATE pages SET edited_at = ? WHERE uid = ?";

std::string inList(const char* head, std::size_t count) { return head + placeholders(count) + ")"; }

std::vector<Block> readBlocks(SqlRows rows) {
  return readEachRow(rows, [](SqlRow& row) { return BlockRecords::toBlock(BlockRow::take(row)); });
}

// Blocks given in sort key order, with each run of equal keys put in uid
// order: the order of "ORDER BY sort_key, uid" (both compared byte by byte).
void orderTiesByUid(std::vector<Block>& blocks) {
  for (auto run = blocks.begin(); run != blocks.end();) {
    const auto end = std::find_if(run + 1, blocks.end(), [&run](const Block& b) { return b.sortKey != run->sortKey; });
    if (end - run > 1) std::sort(run, end, [](const Block& a, const Block& b) { return a.uid < b.uid; });
    run = end;
  }
}

// The columns of a block that a Block keeps, as texts taken over from a
// row (std::string) or read where the engine keeps them (std::string_view).
template <typename Text>
struct StoredBlockFields {
  Text uid;
  Text pageUid;
  Text sortKey;
  std::int64_t depth;
  Text type;
  Text text;
  Text props;
  std::int64_t createdAt;
  std::int64_t updatedAt;
  Text hlc;
};

// A text column into a block's field: taken over from a row, or copied
// from where the engine keeps it into the field's own storage, which a
// block filled again keeps.
void setText(std::string& field, std::string&& text) { field = std::move(text); }
void setText(std::string& field, std::string_view text) { field.assign(text); }

// The stored block into `block`, every field replaced.
template <typename Text>
void setStoredBlock(StoredBlockFields<Text>&& row, Block& block) {
  setText(block.uid, std::move(row.uid));
  setText(block.pageUid, std::move(row.pageUid));
  setText(block.sortKey, std::move(row.sortKey));
  // Kept within the bounds a save enforces: a stored depth from elsewhere
  // may be anything.
  block.depth = static_cast<int>(std::clamp<std::int64_t>(row.depth, 0, SaveBlocks::kMaxDepth));
  // A row without a type name reads as a block of a type this version does
  // not know, so that saving it back passes the insert check. A missing
  // stamp stays empty: the next save gives the block a fresh one.
  if (row.type.empty()) {
    block.type = std::string(BlockType(BlockType::unsupported).name());
  } else {
    setText(block.type, std::move(row.type));
  }
  setText(block.hlc, std::move(row.hlc));
  block.createdAt = DbTime::fromMillis(row.createdAt);
  block.updatedAt = DbTime::fromMillis(row.updatedAt);
  // A damaged row must not keep its page from opening; it reads empty and
  // leaves a trace in the log.
  block.text = BlockRecords::decodeText(row.text);
  // Most blocks have no props: their empty object needs no parsing, and
  // the object a block filled again holds already is emptied in place.
  if (block.props.is_object()) {
    block.props.clear();
  } else {
    block.props = ordered_json::object();
  }
  if (row.props == "{}") return;
  ordered_json props = StoredJson::read(row.props);
  if (props.is_discarded() || !props.is_object()) {
    DiagnosticLog::warn("blocks", "unreadable_props");
  } else {
    block.props = std::move(props);
  }
}

template <typename Text>
Block storedBlockOf(StoredBlockFields<Text>&& row) {
  Block block;
  setStoredBlock(std::move(row), block);
  return block;
}

// The columns of kBlocksOfPage.
enum BlockOfPageColumn : int {
  kPageBlockUidColumn, kPageBlockPageUidColumn, kPageBlockSortKeyColumn, kPageBlockDepthColumn, kPageBlockTypeColumn, kPageBlockTextColumn, kPageBlockPropsColumn,
  kPageBlockPlainColumn, kPageBlockCreatedAtColumn, kPageBlockUpdatedAtColumn, kPageBlockHlcColumn,
};

// The block of a row of kBlocksOfPage read in place into `block`, when
// each column it keeps holds a value of its own kind, as every row the
// program wrote does; false, with `block` as it was, for any other row,
// which the general reading takes (with its conversions and its trace of a
// damaged row).
bool setUsualPageBlock(const SqlCursor& row, Block& block) {
  const auto uid = row.exactText(kPageBlockUidColumn);
  const auto pageUid = row.exactText(kPageBlockPageUidColumn);
  const auto sortKey = row.exactText(kPageBlockSortKeyColumn);
  const auto depth = row.exactInteger(kPageBlockDepthColumn);
  const auto type = row.exactText(kPageBlockTypeColumn);
  const auto text = row.exactText(kPageBlockTextColumn);
  const auto props = row.exactText(kPageBlockPropsColumn);
  const auto createdAt = row.exactInteger(kPageBlockCreatedAtColumn);
  const auto updatedAt = row.exactInteger(kPageBlockUpdatedAtColumn);
  const auto hlc = row.exactText(kPageBlockHlcColumn);
  if (!uid || !pageUid || !sortKey || !depth || !type || !text || !props || !createdAt || !updatedAt || !hlc)
    return false;
  setStoredBlock(StoredBlockFields<std::string_view>{*uid, *pageUid, *sortKey, *depth, *type, *text, *props, *createdAt,
                                                     *updatedAt, *hlc},
                 block);
  return true;
}

}  // namespace

BlocksCompanion BlockRecords::toCompanion(const Block& block) {
  BlocksCompanion c;
  c.uid = block.uid;
  c.pageUid = block.pageUid;
  c.sortKey = block.sortKey;
  c.depth = std::int64_t{block.depth};
  // An empty type name is no type at all: the insert check rejects it.
  if (!block.type.empty()) c.type = block.type;
  c.text = block.text.toJsonText();
  c.props = stableJsonOfMap(block.props);
  c.plain = InlineContent::toPlainText(block.text);
  c.createdAt = DbTime::toMillis(block.createdAt);
  c.updatedAt = DbTime::toMillis(block.updatedAt);
  c.hlc = block.hlc;
  return c;
}

BlockText BlockRecords::decodeText(std::string_view stored) {
  auto text = BlockText::readStored(stored);
  if (!text) {
    DiagnosticLog::warn("blocks", "unreadable_text");
    return {};
  }
  return std::move(*text);
}

Block BlockRecords::toBlock(BlockRow row) {
  return storedBlockOf(StoredBlockFields<std::string>{std::move(row.uid), std::move(row.pageUid), std::move(row.sortKey),
                                                row.depth, std::move(row.type), std::move(row.text),
                                                std::move(row.props), row.createdAt, row.updatedAt,
                                                std::move(row.hlc)});
}

void BlockStore::upsertBlocks(SqlSession& session, const std::vector<Block>& blocks,
                              const std::unordered_map<std::string, std::string>& baseStamps) const {
  if (blocks.empty()) return;
  std::vector<std::string> uids;
  uids.reserve(blocks.size());
  for (const Block& block : blocks) uids.push_back(block.uid);
  std::unordered_map<std::string, std::string> stored;
  for (const auto slice : chunked(uids)) {
    for (const SqlRow& row : session.select(inList(kStampsOf, slice.size()), SqlArgs(slice.begin(), slice.end()))) {
      // A row stored without a stamp gives no base to compare against.
      if (auto hlc = row.optionalText("hlc"); hlc && !hlc->empty()) stored.emplace(row.text("uid"), std::move(*hlc));
    }
  }
  std::vector<SqlArgs> rows;
  rows.reserve(blocks.size());
  for (const Block& block : blocks) {
    ColumnMap columns = BlockRecords::toCompanion(block).toColumns();
    SqlValue base = SqlNull{};
    if (const auto given = baseStamps.find(block.uid); given != baseStamps.end() && !given->second.empty()) {
      base = given->second;
    } else if (const auto was = stored.find(block.uid); was != stored.end()) {
      base = was->second;
    }
    columns.emplace_back("base_hlc", std::move(base));
    columns.emplace_back("local_edit", std::int64_t{1});
    InsertValidation::check(Schema::blocks(), columns, true,
                            [&block] { return BlockRecords::toCompanion(block).toString(); });
    SqlArgs args;
    args.reserve(std::size(kBlockColumns));
    for (const char* name : kBlockColumns) args.push_back(*findColumn(columns, name));  // all present once checked
    rows.push_back(std::move(args));
  }
  session.executeBatch(upsertBlockSql(), rows);
  context_.enqueue(session, kEntity, uids);
}

void BlockStore::deleteBlocks(SqlSession& session, const std::vector<std::string>& uids) const {
  if (uids.empty()) return;
  for (const auto slice : chunked(uids)) {
    session.execute(inList(kDeleteBlocksOf, slice.size()), SqlArgs(slice.begin(), slice.end()));
  }
  context_.tombstone(session, kEntity, uids);
}

void BlockStore::markPageEdited(SqlSession& session, const std::string& pageUid, Block::Time time) const {
  session.execute(kMarkPageEdited, {DbTime::toMillis(time), pageUid});
}

std::vector<Block> BlockStore::blocksOfPage(SqlSession& session, const std::string& pageUid) {
  std::vector<Block> blocks;
  readBlocksOfPage(session, pageUid, blocks);
  return blocks;
}

void BlockStore::readBlocksOfPage(SqlSession& session, const std::string& pageUid, std::vector<Block>& blocks) {
  // The blocks the list holds are filled again, row by row, so that their
  // texts' storage serves again; the list keeps room for most pages from
  // the start: growing block by block would move every block of a long
  // page several times. Each row becomes its block as it is read: a long
  // page never holds all of its rows and all of its blocks at once.
  blocks.reserve(kBlocksOfMostPages);
  std::size_t filled = 0;
  session.scan(kBlocksOfPage, {pageUid}, [&blocks, &filled](const SqlCursor& view) {
    if (filled == blocks.size()) blocks.emplace_back();
    try {
      if (!setUsualPageBlock(view, blocks[filled])) {
        SqlRow row = view.row();
        blocks[filled] = BlockRecords::toBlock(BlockRow::take(row));
      }
      ++filled;
    } catch (const std::exception&) {
      noteUnreadableRow();
    }
  });
  blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(filled), blocks.end());
  orderTiesByUid(blocks);
}

std::vector<Block> BlockStore::blocksByUids(SqlSession& session, const std::vector<std::string>& uids) {
  const std::vector<std::string> distinct = distinctUids(uids);
  std::vector<Block> blocks;
  for (const auto slice : chunked(distinct)) {
    std::vector<Block> part = readBlocks(session.select(inList(kBlocksOf, slice.size()), SqlArgs(slice.begin(), slice.end())));
    blocks.insert(blocks.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
  }
  return blocks;
}

std::vector<std::pair<std::string, BlockText>> BlockStore::textsByUids(SqlSession& session,
                                                                      const std::vector<std::string>& uids) {
  const std::vector<std::string> distinct = distinctUids(uids);
  std::vector<std::pair<std::string, BlockText>> texts;
  texts.reserve(distinct.size());
  for (const auto slice : chunked(distinct)) {
    for (const SqlRow& row : session.select(inList(kTextsOf, slice.size()), SqlArgs(slice.begin(), slice.end()))) {
      texts.emplace_back(sqlToText(row.at(0)), BlockRecords::decodeText(sqlToText(row.at(1))));
    }
  }
  return texts;
}

std::optional<BlockRow> BlockStore::rowByUid(SqlSession& session, const std::string& uid) {
  const SqlRows rows = session.select(kBlockByUid, {uid});
  if (rows.empty()) return std::nullopt;
  return BlockRow::map(rows.front());
}

}  // namespace vellumo
