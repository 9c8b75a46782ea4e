/*
 * Brings the tables of an older file to the shape and content that schema version 2 expects.
 * `backfillV2` first adds the missing columns through `addColumnIfMissing`, then fills the derived
 * ids, rewrites the stamps of the tables in `kStampedTables`, and builds the indexes on the ids
 * last. Each stage relies on the one before: the ids need their column, and the indexes need the
 * ids.
 */
#include "store/engine/migration.h"

#include "store/engine/derived_uid.h"
#include "store/engine/hlc_text.h"

namespace vellumo {

namespace {

// The tables whose rows carry a stamp, each with the time a stamp in neither
// known form falls back to.
struct StampedTable {
  const char* select;
  const char* update;
};
// The aliases `r` and `t` give every table the same result shape, so one loop serves them all.
// Attachments have no updated_at column, so created_at stands in as their fallback time.
const StampedTable kStampedTables[] = {
    {"SELECT rowid AS r, hlc, updated_at AS t FROM pages", "UPDATE pages SET hlc = ? WHERE rowid = ?"},
    {"SELECT rowid AS r, hlc, updated_at AS t FROM blocks", "UPDATE blocks SET hlc = ? WHERE rowid = ?"},
    {"SELECT rowid AS r, hlc, updated_at AS t FROM properties", "UPDATE properties SET hlc = ? WHERE rowid = ?"},
    {"SELECT rowid AS r, hlc, updated_at AS t FROM property_options",
     "UPDATE property_options SET hlc = ? WHERE rowid = ?"},
    {"SELECT rowid AS r, hlc, updated_at AS t FROM property_values",
     "UPDATE property_values SET hlc = ? WHERE rowid = ?"},
    {"SELECT rowid AS r, hlc, updated_at AS t FROM relation_links",
     "UPDATE relation_links SET hlc = ? WHERE rowid = ?"},
    {"SELECT rowid AS r, hlc, updated_at AS t FROM views", "UPDATE views SET hlc = ? WHERE rowid = ?"},
    {"SELECT rowid AS r, hlc, created_at AS t FROM attachments", "UPDATE attachments SET hlc = ? WHERE rowid = ?"},
};

// `name` must be a column that `table` declares, since the lookup result is dereferenced
// unchecked.
const TableColumn& columnOf(const TableSpec& table, const char* name) { return *table.column(name); }

// Every row of `selectSql`; the statements `each` runs are prepared once and reused.
template <typename Each>
void forEachRow(SqlSession& session, const char* selectSql, Each each) {
  for (const SqlRow& row : session.select(selectSql)) each(row);
}

}  // namespace

// SQLite adds a NOT NULL column to an existing table only with a non-null default, so a definition
// passed here needs one if it is NOT NULL. Rows already present then read as that default, such as
// 0 for local_edit.
void Migration::addColumnIfMissing(SqlSession& session, const TableSpec& table, const TableColumn& column) {
  // Table names come from the schema's constants only.
  const SqlRows columns = session.select("PRAGMA table_info('" + table.name + "')");
  for (const SqlRow& row : columns) {
    if (row.text("name") == column.name) return;
  }
  session.execute("ALTER TABLE " + table.name + " ADD COLUMN " + column.definition() + ";");
}

void Migration::backfillV2(SqlSession& session) {
  addColumnIfMissing(session, Schema::blocks(), columnOf(Schema::blocks(), "base_hlc"));
  addColumnIfMissing(session, Schema::blocks(), columnOf(Schema::blocks(), "local_edit"));
  addColumnIfMissing(session, Schema::propertyValues(), columnOf(Schema::propertyValues(), "uid"));
  addColumnIfMissing(session, Schema::relationLinks(), columnOf(Schema::relationLinks(), "uid"));
  addColumnIfMissing(session, Schema::attachments(), columnOf(Schema::attachments(), "blob_id"));
  session.execute(Schema::syncTombstones().createStatement());

  // A uid column that was just added reads as '' in every old row, which is what this selects.
  // Rows that already have an id are left alone.
  forEachRow(session, "SELECT page_uid, property_uid FROM property_values WHERE uid = ''", [&](const SqlRow& row) {
    const std::string page = row.text("page_uid");
    const std::string property = row.text("property_uid");
    session.execute("UPDATE property_values SET uid = ? WHERE page_uid = ? AND property_uid = ?",
                    {DerivedUid::propertyValue(page, property), page, property});
  });
  forEachRow(session, "SELECT from_page_uid, property_uid, to_page_uid FROM relation_links WHERE uid = ''",
             [&](const SqlRow& row) {
               const std::string from = row.text("from_page_uid");
               const std::string property = row.text("property_uid");
               const std::string to = row.text("to_page_uid");
               session.execute(
                   "UPDATE relation_links SET uid = ? WHERE from_page_uid = ? AND property_uid = ? AND to_page_uid = ?",
                   {DerivedUid::relationLink(from, property, to), from, property, to});
             });

  for (const StampedTable& table : kStampedTables) {
    forEachRow(session, table.select, [&](const SqlRow& row) {
      // Every row is written, also when its stamp is already current.
      const SqlValue* hlc = row.find("hlc");
      // A null stamp becomes empty text, which is in neither known form, so the row's time is
      // used: t = 1700000000000 gives "1700000000000-0000-" and 32 zeros. The legacy
      // "0018bcfe56800-0003-1a2b3c4d" gives "1700000000000-0003-" and 32 zeros.
      const std::string stamp = hlc && !isNull(*hlc) ? sqlToText(*hlc) : std::string();
      session.execute(table.update, {HlcText::normalize(stamp, row.integer("t")), row.integer("r")});
    });
  }

  // These come last because a unique index cannot be built while several rows still share the uid
  // ''.
  session.execute(Schema::index("values_uid").statement);
  session.execute(Schema::index("relation_uid").statement);
}

}  // namespace vellumo
