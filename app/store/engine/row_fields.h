// The columns of the eleven tables that have row records, in declared order.
//
// One list per table drives the table's creation statement, its row record,
// its companion and the row mapping, so the four can never disagree. Each
// entry: F(field, column, kind, constraint text, text-form label). Kinds are
// Text, Integer and Real, with Opt* for nullable columns.
#pragma once

// Each F entry expands through whichever macro is passed in. With VELLUMO_MAP_FIELD, the parentUid
// entry becomes `out.parentUid = row_codec::read<row_codec::OptText>(row, keyOf("parent_uid"),
// damaged, hint);`. Entry order is therefore the order of reading, of the text form and of the
// JSON keys. NOT NULL is spelled out beside PRIMARY KEY because SQLite otherwise accepts null in a
// text primary key. Every line but the last needs its backslash, or the list ends early.
#define VELLUMO_PAGES_COLUMNS(F)                                              \
  F(uid, "uid", Text, "NOT NULL PRIMARY KEY", "uid")                          \
  F(parentUid, "parent_uid", OptText, "", "parentUid")                        \
  F(kind, "kind", Text, "NOT NULL", "kind")                                   \
  F(collectionUid, "collection_uid", OptText, "", "collectionUid")            \
  F(title, "title", Text, "NOT NULL DEFAULT ''", "title")                     \
  F(icon, "icon", OptText, "", "icon")                                        \
  F(cover, "cover", OptText, "", "cover")                                     \
  F(sortKey, "sort_key", Text, "NOT NULL", "sortKey")                         \
  F(favoriteKey, "favorite_key", OptText, "", "favoriteKey")                  \
  F(isTemplate, "is_template", Integer, "NOT NULL DEFAULT 0", "isTemplate")   \
  F(collectionConfig, "collection_config", OptText, "", "collectionConfig")   \
  F(createdAt, "created_at", Integer, "NOT NULL", "createdAt")                \
  F(updatedAt, "updated_at", Integer, "NOT NULL", "updatedAt")                \
  F(editedAt, "edited_at", Integer, "NOT NULL", "editedAt")                   \
  F(archivedAt, "archived_at", OptInteger, "", "archivedAt")                  \
  F(archiveRootUid, "archive_root_uid", OptText, "", "archiveRootUid")        \
  F(trashedAt, "trashed_at", OptInteger, "", "trashedAt")                     \
  F(trashRootUid, "trash_root_uid", OptText, "", "trashRootUid")              \
  F(fullWidth, "full_width", Integer, "NOT NULL DEFAULT 0", "fullWidth")      \
  F(hlc, "hlc", Text, "NOT NULL", "hlc")

// The page uid is itself the primary key, so a page has at most one row, and a later visit has to
// replace opened_at rather than add a second row. There is no hlc column, and `backfillV2` does
// not touch this table.
#define VELLUMO_PAGE_VISITS_COLUMNS(F)                           \
  F(pageUid, "page_uid", Text, "NOT NULL PRIMARY KEY", "pageUid") \
  F(openedAt, "opened_at", Integer, "NOT NULL", "openedAt")

// The defaults '[]' and '{}' are empty JSON values, so a row inserted without text or props still
// parses. The label "text$" appears only in the text form; the JSON key stays "text". base_hlc and
// local_edit stand last because ALTER TABLE appends columns, so an upgraded file gets them in the
// same place as a new one.
#define VELLUMO_BLOCKS_COLUMNS(F)                                         \
  F(uid, "uid", Text, "NOT NULL PRIMARY KEY", "uid")                      \
  F(pageUid, "page_uid", Text, "NOT NULL", "pageUid")                     \
  F(sortKey, "sort_key", Text, "NOT NULL", "sortKey")                     \
  F(depth, "depth", Integer, "NOT NULL DEFAULT 0", "depth")               \
  F(type, "type", Text, "NOT NULL", "type")                               \
  F(text, "text", Text, "NOT NULL DEFAULT '[]'", "text$")                 \
  F(props, "props", Text, "NOT NULL DEFAULT '{}'", "props")               \
  F(plain, "plain", Text, "NOT NULL DEFAULT ''", "plain")                 \
  F(createdAt, "created_at", Integer, "NOT NULL", "createdAt")            \
  F(updatedAt, "updated_at", Integer, "NOT NULL", "updatedAt")            \
  F(hlc, "hlc", Text, "NOT NULL", "hlc")                                  \
  F(baseHlc, "base_hlc", OptText, "", "baseHlc")                          \
  F(localEdit, "local_edit", Integer, "NOT NULL DEFAULT 0", "localEdit")

// deleted_at is nullable with no default, so a row inserted without it holds null there. The name,
// type, sort_key, time and hlc columns have no default either, but are NOT NULL: an insert that
// leaves one out fails. collection_uid carries no REFERENCES, so this entry does not make SQLite
// check that the collection exists.
#define VELLUMO_PROPERTIES_COLUMNS(F)                                  \
  F(uid, "uid", Text, "NOT NULL PRIMARY KEY", "uid")                   \
  F(collectionUid, "collection_uid", Text, "NOT NULL", "collectionUid") \
  F(name, "name", Text, "NOT NULL", "name")                            \
  F(type, "type", Text, "NOT NULL", "type")                            \
  F(config, "config", Text, "NOT NULL DEFAULT '{}'", "config")         \
  F(sortKey, "sort_key", Text, "NOT NULL", "sortKey")                  \
  F(deletedAt, "deleted_at", OptInteger, "", "deletedAt")              \
  F(createdAt, "created_at", Integer, "NOT NULL", "createdAt")         \
  F(updatedAt, "updated_at", Integer, "NOT NULL", "updatedAt")         \
  F(hlc, "hlc", Text, "NOT NULL", "hlc")

// Unlike a property, an option has no created_at; updated_at is the time `backfillV2` falls back
// to for its stamp. An absent color or status_group is null, which stays distinct from an empty
// text.
#define VELLUMO_PROPERTY_OPTIONS_COLUMNS(F)                          \
  F(uid, "uid", Text, "NOT NULL PRIMARY KEY", "uid")                 \
  F(propertyUid, "property_uid", Text, "NOT NULL", "propertyUid")    \
  F(name, "name", Text, "NOT NULL", "name")                          \
  F(color, "color", OptText, "", "color")                            \
  F(statusGroup, "status_group", OptText, "", "statusGroup")         \
  F(sortKey, "sort_key", Text, "NOT NULL", "sortKey")                \
  F(deletedAt, "deleted_at", OptInteger, "", "deletedAt")            \
  F(updatedAt, "updated_at", Integer, "NOT NULL", "updatedAt")       \
  F(hlc, "hlc", Text, "NOT NULL", "hlc")

// No single column is marked as the key; `backfillV2` finds a row by page_uid and property_uid
// together and derives uid from the same pair. The default '' for uid lets the column be added to
// a filled table and marks the rows still waiting for an id. The number columns are nullable, so
// "no number" differs from 0.
#define VELLUMO_PROPERTY_VALUES_COLUMNS(F)                           \
  F(pageUid, "page_uid", Text, "NOT NULL", "pageUid")                \
  F(propertyUid, "property_uid", Text, "NOT NULL", "propertyUid")    \
  F(value, "value", Text, "NOT NULL", "value")                       \
  F(textValue, "text_value", OptText, "", "textValue")               \
  F(numValue, "num_value", OptReal, "", "numValue")                  \
  F(numValue2, "num_value2", OptReal, "", "numValue2")               \
  F(legacyValue, "legacy_value", OptText, "", "legacyValue")         \
  F(updatedAt, "updated_at", Integer, "NOT NULL", "updatedAt")       \
  F(hlc, "hlc", Text, "NOT NULL", "hlc")                             \
  F(uid, "uid", Text, "NOT NULL DEFAULT ''", "uid")

// The two page uids and the property uid together pick a row in `backfillV2`, and uid is derived
// from those three. Changing sort_key therefore leaves the id valid, while changing one of the
// three calls for a new uid. The uid column stands last, where ALTER TABLE puts it in an upgraded
// file.
#define VELLUMO_RELATION_LINKS_COLUMNS(F)                            \
  F(fromPageUid, "from_page_uid", Text, "NOT NULL", "fromPageUid")   \
  F(propertyUid, "property_uid", Text, "NOT NULL", "propertyUid")    \
  F(toPageUid, "to_page_uid", Text, "NOT NULL", "toPageUid")         \
  F(sortKey, "sort_key", Text, "NOT NULL", "sortKey")                \
  F(updatedAt, "updated_at", Integer, "NOT NULL", "updatedAt")       \
  F(hlc, "hlc", Text, "NOT NULL", "hlc")                             \
  F(uid, "uid", Text, "NOT NULL DEFAULT ''", "uid")

// The same columns in the same order as VELLUMO_PROPERTIES_COLUMNS, less created_at. A view
// inserted without a config gets '{}', an empty JSON object.
#define VELLUMO_VIEWS_COLUMNS(F)                                       \
  F(uid, "uid", Text, "NOT NULL PRIMARY KEY", "uid")                   \
  F(collectionUid, "collection_uid", Text, "NOT NULL", "collectionUid") \
  F(name, "name", Text, "NOT NULL", "name")                            \
  F(type, "type", Text, "NOT NULL", "type")                            \
  F(config, "config", Text, "NOT NULL DEFAULT '{}'", "config")         \
  F(sortKey, "sort_key", Text, "NOT NULL", "sortKey")                  \
  F(deletedAt, "deleted_at", OptInteger, "", "deletedAt")              \
  F(updatedAt, "updated_at", Integer, "NOT NULL", "updatedAt")         \
  F(hlc, "hlc", Text, "NOT NULL", "hlc")

// All four columns are required and have no default, so an insert must give each of them. The list
// has no uid, time or hlc, and it declares no uniqueness, so these entries alone do not stop the
// same link from being stored twice.
#define VELLUMO_LINKS_COLUMNS(F)                                          \
  F(sourcePageUid, "source_page_uid", Text, "NOT NULL", "sourcePageUid")  \
  F(sourceBlockUid, "source_block_uid", Text, "NOT NULL", "sourceBlockUid") \
  F(targetPageUid, "target_page_uid", Text, "NOT NULL", "targetPageUid")  \
  F(kind, "kind", Text, "NOT NULL", "kind")

// created_at is the only time here, which is why `kStampedTables` selects it for this table. width
// and height are nullable, so an unknown size differs from 0. blob_id has to stay nullable or gain
// a default, because `backfillV2` adds it to tables that may hold rows; those rows then read null.
// sha256 is not marked unique, so two attachments may have equal content.
#define VELLUMO_ATTACHMENTS_COLUMNS(F)                                 \
  F(uid, "uid", Text, "NOT NULL PRIMARY KEY", "uid")                   \
  F(pageUid, "page_uid", Text, "NOT NULL", "pageUid")                  \
  F(blockUid, "block_uid", OptText, "", "blockUid")                    \
  F(sha256, "sha256", Text, "NOT NULL", "sha256")                      \
  F(ext, "ext", Text, "NOT NULL", "ext")                               \
  F(originalName, "original_name", Text, "NOT NULL", "originalName")   \
  F(mime, "mime", Text, "NOT NULL", "mime")                            \
  F(size, "size", Integer, "NOT NULL", "size")                         \
  F(width, "width", OptInteger, "", "width")                           \
  F(height, "height", OptInteger, "", "height")                        \
  F(createdAt, "created_at", Integer, "NOT NULL", "createdAt")         \
  F(hlc, "hlc", Text, "NOT NULL", "hlc")                               \
  F(blobId, "blob_id", OptText, "", "blobId")

// Neither entity nor uid is marked as a key by itself. `backfillV2` creates this table whole
// instead of adding columns to it, and it is not among the tables whose stamps that step rewrites.
#define VELLUMO_SYNC_TOMBSTONES_COLUMNS(F)                       \
  F(entity, "entity", Text, "NOT NULL", "entity")                \
  F(uid, "uid", Text, "NOT NULL", "uid")                         \
  F(hlc, "hlc", Text, "NOT NULL", "hlc")                         \
  F(deletedAt, "deleted_at", Integer, "NOT NULL", "deletedAt")
