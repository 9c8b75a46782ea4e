// The synced tables the killed-computers run writes and compares: for each
// entity its table, the fields a later version of a record replaces (as
// one text, which the work journals after each save) and the columns two
// computers must hold alike.
#pragma once

#include <stdexcept>
#include <string>

namespace vellumo::testing {

struct SyncedTable {
  const char* entity;
  const char* table;
  const char* digest;
  const char* columns;
};

inline constexpr SyncedTable kSyncedTables[] = {
    {"page", "pages", "title || '|' || coalesce(parent_uid, '') || '|' || (trashed_at IS NOT NULL)",
     "uid, parent_uid, title, sort_key, trashed_at, hlc"},
    {"block", "blocks", "plain || '|' || page_uid || '|' || sort_key", "uid, page_uid, sort_key, type, text, props, hlc"},
    {"property", "properties", "name || '|' || collection_uid",
     "uid, collection_uid, name, type, config, sort_key, deleted_at, hlc"},
    {"property_value", "property_values", "value || '|' || page_uid || '|' || property_uid",
     "uid, page_uid, property_uid, value, legacy_value, hlc"},
    {"attachment", "attachments", "sha256 || '|' || page_uid",
     "uid, page_uid, block_uid, sha256, ext, original_name, mime, size, hlc"},
};

inline const SyncedTable& syncedTable(const std::string& entity) {
  for (const SyncedTable& table : kSyncedTables) {
    if (entity == table.entity) return table;
  }
  throw std::invalid_argument("not a synced entity: " + entity);
}

}  // namespace vellumo::testing
