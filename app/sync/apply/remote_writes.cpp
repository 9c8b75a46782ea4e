/*
 * Carries a remote change to one record into its table and into what is derived from that table:
 * search entries, link rows, tombstones and page edit times. upsert picks the write by the type
 * the record variant holds, while deleteEntity picks the delete by entity name. Both finish by
 * touching the tombstone and setting dataChanged in the caller's ApplyEffects. Page edit times
 * from block changes are first gathered in effects.pageEdits by afterBlocksApplied and reach the
 * pages table when flushPageEdits runs.
 */
#include "sync/apply/remote_writes.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "model/properties/property_value.h"
#include "model/properties/property_value_columns.h"
#include "model/blocks/block.h"
#include "platform/clock.h"
#include "store/search_index/search_index_writer.h"
#include "model/search_text/search_refs.h"
#include "store/collections/collection_schema_store.h"
#include "store/engine/meta_store.h"
#include "store/engine/sql_session.h"
#include "store/write/block_store.h"
#include "store/write/link_index.h"
#include "sync/apply/local_records.h"
#include "sync/apply/remote_block_write.h"
#include "sync/apply/remote_rows.h"

namespace vellumo {
namespace {

constexpr const char* kPageEditedAt = "SELECT edited_at FROM pages WHERE uid = ?";
// The last condition keeps time from running backwards: a page at 500 noted with 400 matches no
// row and stays at 500, while a note of 600 moves it.
constexpr const char* kMovePageEdited = "UPDATE pages SET edited_at = ? WHERE uid = ? AND edited_at < ?";
constexpr const char* kRemoveTombstone = "DELETE FROM sync_tombstones WHERE entity = ? AND uid = ?";
constexpr const char* kWriteTombstone =
    "INSERT OR REPLACE INTO sync_tombstones (entity, uid, hlc, deleted_at) VALUES (?, ?, ?, ?)";
constexpr const char* kDeleteVisit = "DELETE FROM page_visits WHERE page_uid = ?";
constexpr const char* kDeletePage = "DELETE FROM pages WHERE uid = ?";
constexpr const char* kDeleteBlock = "DELETE FROM blocks WHERE uid = ?";
constexpr const char* kValueByUid = "SELECT page_uid, property_uid FROM property_values WHERE uid = ?";
constexpr const char* kDeleteValue = "DELETE FROM property_values WHERE uid = ?";

void applyPage(SqlSession& session, PageRow row) {
  // The edit time is this device's: a later local edit keeps it.
  const SqlRows local = session.select(kPageEditedAt, {row.uid});
  // The stored time has to be read before the write, which replaces the whole row. With updatedAt
  // 100 and a stored edited_at of 150 the page is written with 150; with a stored 80 it gets 100.
  // A page not stored yet keeps the editedAt it came with.
  if (!local.empty()) row.editedAt = std::max(row.updatedAt, local.front().integer("edited_at"));
  RemoteRows::write(session, row);
  SearchIndexWriter::indexPageTitle(session, row.uid, row.title);
}

// Rebuilds the search text of one value from its property's type and options. The text stays unset
// when the property is unknown or deleted, or when the value does not parse for that type. The
// index is called in those cases too, with no text, just as deleteEntity does for a removed value.
void indexPropertyValue(SqlSession& session, const PropertyValueRow& row) {
  std::optional<std::string> text;
  const std::optional<PropertyDef> property = CollectionSchemaStore::propertyByUid(session, row.propertyUid);
  if (property && !property->deletedAt) {
    if (const auto value = PropertyValue::tryParse(property->type, row.value)) {
      std::map<std::string, PropertyOption> options;
      for (PropertyOption& option : CollectionSchemaStore::optionsOfProperty(session, row.propertyUid)) {
        // Copied out first, so that the map key does not depend on an option that is being moved
        // from.
        std::string uid = option.uid;
        options.emplace(std::move(uid), std::move(option));
      }
      text = PropertyValueColumns::of(*value, options).searchText;
    }
  }
  SearchIndexWriter::indexPropertyValue(session, row.pageUid, row.propertyUid, text);
}

// The uid the row is stored under: derived for values and links.
std::string rowUid(const SyncRecord& record) {
  return std::visit(
      [](const auto& row) -> std::string {
        // Decided at compile time for the type held, so a record type without a uid field still
        // compiles and answers an empty string.
        if constexpr (requires { row.uid; }) {
          return row.uid;
        } else {
          return {};
        }
      },
      record);
}

}  // namespace

void RemoteWrites::upsert(SqlSession& session, ApplyEffects& effects, const std::string& entity,
                          const SyncRecord& record, const nlohmann::ordered_json& payload,
                          const ConflictCopies* copies, const Clock& clock, bool isNew) {
  if (const auto* page = std::get_if<PageRow>(&record)) {
    applyPage(session, *page);
  } else if (const auto* block = std::get_if<BlockRow>(&record)) {
    RemoteBlockWrite::apply(session, effects, *block, payload, copies, clock, isNew);
  } else if (const auto* value = std::get_if<PropertyValueRow>(&record)) {
    RemoteRows::write(session, *value);
    indexPropertyValue(session, *value);
  } else {
    std::visit(
        [&](const auto& row) {
          // Tests at compile time whether RemoteRows has an overload for this type, so a new row
          // type with a write needs no branch here. A type without one throws before the tombstone
          // and the effects are touched.
          if constexpr (requires { RemoteRows::write(session, row); }) {
            RemoteRows::write(session, row);
          } else {
            throw std::invalid_argument("entidade desconhecida: " + entity);
          }
        },
        record);
  }
  if (!isNew) session.execute(kRemoveTombstone, {entity, rowUid(record)});
  effects.dataChanged = true;
}

void RemoteWrites::deleteEntity(SqlSession& session, ApplyEffects& effects, const std::string& entity,
                                const std::string& uid, const std::string& hlc, const Clock& clock) {
  if (entity == "page") {
    const std::string ref = SearchRefs::titleRef(uid);
    SearchIndexWriter::removeRefs(session, {ref});
    session.execute(kDeleteVisit, {uid});
    MetaStore::removeIn(session, MetaStore::kPositionPrefix + uid);
    session.execute(kDeletePage, {uid});
  } else if (entity == "block") {
    // Read before the delete, because afterwards nothing here would tell which page the block was
    // on. Without a row there is no page to report, and the upkeep is skipped.
    const std::optional<BlockRow> row = BlockStore::rowByUid(session, uid);
    session.execute(kDeleteBlock, {uid});
    // No edit time is passed, so a remote block deletion does not move the page's edited_at.
    if (row) afterBlocksApplied(session, effects, row->pageUid, {}, {uid}, std::nullopt);
  } else if (entity == "property_value") {
    // The search entry is keyed by page and property rather than by the value's uid, so the pair
    // must be fetched while the row still exists.
    const SqlRows rows = session.select(kValueByUid, {uid});
    session.execute(kDeleteValue, {uid});
    if (!rows.empty()) {
      SearchIndexWriter::indexPropertyValue(session, rows.front().text("page_uid"), rows.front().text("property_uid"),
                                            std::nullopt);
    }
  } else {
    // Throws for an entity without a table, before anything is written.
    session.execute(std::string("DELETE FROM ") + LocalRecords::tableOf(entity) + " WHERE uid = ?", {uid});
  }
  // Shared by all branches and not tied to a row having been found: a deletion that arrives for an
  // unknown uid is remembered as well.
  session.execute(kWriteTombstone, {entity, uid, hlc, clock.nowMs()});
  effects.dataChanged = true;
}

void RemoteWrites::afterBlocksApplied(SqlSession& session, ApplyEffects& effects, const std::string& pageUid,
                                      const std::vector<Block>& changed, const std::vector<std::string>& removed,
                                      std::optional<std::int64_t> editedAtMs) {
  SearchIndexWriter::indexBlocks(session, changed);
  SearchIndexWriter::removeBlocks(session, removed);
  LinkIndex::replaceForBlocks(session, changed, removed);
  if (editedAtMs) {
    // Keeps the latest time per page: notes of 300 and then 200 leave 300. Many block changes on
    // one page thus end in a single UPDATE.
    auto [at, added] = effects.pageEdits.try_emplace(pageUid, *editedAtMs);
    if (!added) at->second = std::max(at->second, *editedAtMs);
  }
  for (const Block& block : changed) effects.changedBlocks[pageUid].insert(block.uid);
  if (!removed.empty()) effects.removedBlocks[pageUid].insert(removed.begin(), removed.end());
}

void RemoteWrites::flushPageEdits(SqlSession& session, ApplyEffects& effects) {
  // The time is bound twice, as the new value and as the limit in the condition.
  for (const auto& [pageUid, editedAt] : effects.pageEdits) session.execute(kMovePageEdited, {editedAt, pageUid, editedAt});
  effects.pageEdits.clear();
}

}  // namespace vellumo
