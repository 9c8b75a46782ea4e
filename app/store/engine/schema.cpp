/*
 * Builds the table and index descriptions from which a new or upgraded file gets its SQL. Each
 * description is made on first use and then shared as a constant, so references and pointers to it
 * stay valid until the process ends. Tables with row records come from the column macros, the
 * others are written out through fixedTable(). allEntities() puts tables and indexes in the order
 * SchemaMigrator::ensureSchema() runs them. Files that already have a schema are checked by index
 * name and by some module texts, so an edit here reaches them only through such a check or a
 * migration step.
 */
#include "store/engine/schema.h"

#include <sqlite3.h>

#include <stdexcept>

#include "store/engine/row_fields.h"

namespace vellumo {

namespace {

// Text leaves the switch for the shared return, so the function has a result on every path.
const char* typeWord(StorageType type) {
  switch (type) {
    case StorageType::integer: return "INTEGER";
    case StorageType::real: return "REAL";
    case StorageType::text: break;
  }
  return "TEXT";
}

// Works on the spelling of the kind, as VELLUMO_SPEC_COLUMN passes it: "OptInteger" gives integer,
// and any name not listed gives text. A new numeric kind has to be added here, or its column is
// declared TEXT and SQLite turns the numbers stored in it into text.
constexpr StorageType storageOf(std::string_view kind) {
  if (kind == "Integer" || kind == "OptInteger") return StorageType::integer;
  if (kind == "Real" || kind == "OptReal") return StorageType::real;
  return StorageType::text;
}

// Nullability is read from the constraint text by an exact, case-sensitive search: "NOT NULL
// PRIMARY KEY" gives false, an empty constraint gives true. It is worked out before the constraint
// is moved into the result.
TableColumn column(const std::string& table, std::string name, StorageType type, std::string constraint) {
  const bool nullable = constraint.find("NOT NULL") == std::string::npos;
  return TableColumn{std::move(name), table, nullable, type, std::move(constraint)};
}

struct ColumnDef {
  const char* name;
  StorageType type;
  const char* constraint;
};

// A table with a fixed name (no alias), outside the row-record tables.
TableSpec fixedTable(std::string name, std::initializer_list<ColumnDef> columns, std::vector<std::string> primaryKey,
                     std::string module = {}) {
  // The name is set before the columns are added, because each column copies it as its table name.
  TableSpec spec;
  spec.name = std::move(name);
  for (const auto& def : columns) spec.columns.push_back(column(spec.name, def.name, def.type, def.constraint));
  spec.primaryKey = std::move(primaryKey);
  spec.module = std::move(module);
  return spec;
}

// Adds one column to the `spec` in scope. `#kind` passes the kind as the word written in the
// column list. The second parameter is called columnName because one called `column` would also
// replace the name of the function called here.
#define VELLUMO_SPEC_COLUMN(field, columnName, kind, constraint, label) \
  spec.columns.push_back(column(spec.name, columnName, storageOf(#kind), constraint));

// Defines one Schema accessor whose description is built by a lambda on the first call, once even
// when several threads arrive together. The trailing arguments are statements that work on the
// local `spec`. They are variadic because the preprocessor splits {"page_uid", "property_uid"} at
// its comma, and __VA_ARGS__ puts the pieces back together.
#define VELLUMO_TABLE_SPEC(function, table, COLUMNS, ...)  \
  const TableSpec& Schema::function() {                   \
    static const TableSpec instance = [] {                \
      TableSpec spec;                                     \
      spec.name = table;                                  \
      COLUMNS(VELLUMO_SPEC_COLUMN)                        \
      __VA_ARGS__;                                        \
      return spec;                                        \
    }();                                                  \
    return instance;                                      \
  }

}  // namespace

// The space before the constraint is added only when there is one: "request_id TEXT NOT NULL
// PRIMARY KEY", but plain "title TEXT".
std::string TableColumn::definition() const {
  std::string text = name + " " + typeWord(type);
  if (!constraint.empty()) text += " " + constraint;
  return text;
}

// For meta this gives "CREATE TABLE IF NOT EXISTS meta (key TEXT NOT NULL PRIMARY KEY, value TEXT
// NOT NULL);". The primaryKey member is not written out, so a key must also stand in a column's
// constraint or in `constraints` to take effect.
std::string TableSpec::createStatement() const {
  // The column list is left out, since the module text names the columns itself. The migrator
  // finds that text again by searching the stored SQL for " USING ", so the capitals and the
  // single spaces matter.
  if (isVirtual()) return "CREATE VIRTUAL TABLE IF NOT EXISTS " + name + " USING " + module + ";";
  std::string text = "CREATE TABLE IF NOT EXISTS " + name + " (";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) text += ", ";
    text += columns[i].definition();
  }
  // Each constraint brings its own leading comma, which relies on at least one column standing
  // before it.
  for (const auto& constraint : constraints) text += ", " + constraint;
  return text + ");";
}

// Exact, case-sensitive search; null when there is no such column. The pointer leads into this
// spec's own vector and lives as long as the spec does. SchemaMigrator::migrate() dereferences the
// result for "full_width", so the pages list must keep that column.
const TableColumn* TableSpec::column(const std::string& columnName) const {
  for (const auto& c : columns) {
    if (c.name == columnName) return &c;
  }
  return nullptr;
}

// Tables keyed by several columns state the key twice below, as the primaryKey list and as the
// PRIMARY KEY text that reaches the SQL. The two have to be changed together.
VELLUMO_TABLE_SPEC(pages, "pages", VELLUMO_PAGES_COLUMNS, spec.primaryKey = {"uid"})
VELLUMO_TABLE_SPEC(pageVisits, "page_visits", VELLUMO_PAGE_VISITS_COLUMNS, spec.primaryKey = {"page_uid"})
VELLUMO_TABLE_SPEC(blocks, "blocks", VELLUMO_BLOCKS_COLUMNS, spec.primaryKey = {"uid"})
VELLUMO_TABLE_SPEC(properties, "properties", VELLUMO_PROPERTIES_COLUMNS, spec.primaryKey = {"uid"})
VELLUMO_TABLE_SPEC(propertyOptions, "property_options", VELLUMO_PROPERTY_OPTIONS_COLUMNS,
                   spec.primaryKey = {"uid"})
VELLUMO_TABLE_SPEC(propertyValues, "property_values", VELLUMO_PROPERTY_VALUES_COLUMNS,
                   spec.primaryKey = {"page_uid", "property_uid"};
                   spec.constraints = {"PRIMARY KEY(page_uid, property_uid)"})
VELLUMO_TABLE_SPEC(relationLinks, "relation_links", VELLUMO_RELATION_LINKS_COLUMNS,
                   spec.primaryKey = {"from_page_uid", "property_uid", "to_page_uid"};
                   spec.constraints = {"PRIMARY KEY(from_page_uid, property_uid, to_page_uid)"})
VELLUMO_TABLE_SPEC(views, "views", VELLUMO_VIEWS_COLUMNS, spec.primaryKey = {"uid"})
VELLUMO_TABLE_SPEC(links, "links", VELLUMO_LINKS_COLUMNS,
                   spec.primaryKey = {"source_block_uid", "target_page_uid"};
                   spec.constraints = {"PRIMARY KEY(source_block_uid, target_page_uid)"})
VELLUMO_TABLE_SPEC(attachments, "attachments", VELLUMO_ATTACHMENTS_COLUMNS, spec.primaryKey = {"uid"})
VELLUMO_TABLE_SPEC(syncTombstones, "sync_tombstones", VELLUMO_SYNC_TOMBSTONES_COLUMNS,
                   spec.primaryKey = {"entity", "uid"};
                   spec.constraints = {"PRIMARY KEY(entity, uid)"})

const TableSpec& Schema::executedRequests() {
  // migrate() runs this same definition for files below version 3, so a column added here also
  // appears in the table such an upgrade creates, while files that already have the table keep
  // their old form.
  static const TableSpec instance = fixedTable("orbisk_executed_requests",
                                               {{"request_id", StorageType::text, "NOT NULL PRIMARY KEY"},
                                                {"caller_app_id", StorageType::text, "NOT NULL"},
                                                {"action", StorageType::text, "NOT NULL"},
                                                {"fingerprint", StorageType::text, "NOT NULL"},
                                                {"response", StorageType::text, "NOT NULL"},
                                                {"executed_at", StorageType::integer, "NOT NULL"}},
                                               {"request_id"});
  return instance;
}

const TableSpec& Schema::meta() {
  static const TableSpec instance = fixedTable(
      "meta", {{"key", StorageType::text, "NOT NULL PRIMARY KEY"}, {"value", StorageType::text, "NOT NULL"}}, {"key"});
  return instance;
}

// The type word INTEGER with PRIMARY KEY makes `id` the table's rowid in SQLite, and the full-text
// tables store their rows under the same number. Kind 't' marks a title row; a block's row has
// 'b:' plus the block's uid as its ref, which UNIQUE also makes quick to look up.
const TableSpec& Schema::searchRows() {
  static const TableSpec instance = fixedTable("search_rows",
                                               {{"id", StorageType::integer, "NOT NULL PRIMARY KEY"},
                                                {"kind", StorageType::text, "NOT NULL"},
                                                {"ref", StorageType::text, "NOT NULL UNIQUE"},
                                                {"page_uid", StorageType::text, "NOT NULL"}},
                                               {"id"});
  return instance;
}

// The module text is compared with the one stored in the file on each open, and any difference,
// even in spacing, makes rebuildSearchWords() copy the whole table into a new one. `title` has to
// stay the first column, because the filling of search_titles reads it as c0 from the content
// table.
const TableSpec& Schema::searchWords() {
  static const TableSpec instance =
      fixedTable("search_words", {{"title", StorageType::text, ""}, {"body", StorageType::text, ""}}, {},
                 // Prefix indexes of one to four characters: a short typed
                 // prefix reads one list of rows instead of merging those
                 // of every word it starts.
                 "fts5(title, body, tokenize = 'unicode61 remove_diacritics 2', prefix = '1 2 3 4')");
  return instance;
}

// addSearchTitles() creates and fills this table in files that lack it. It tests only for
// presence, so a changed module text does not reach files that already have the table.
const TableSpec& Schema::searchTitles() {
  // The title rows of search_words again, under the same ids and with the
  // same tokenizer and prefix indexes: a short prefix matches tens of
  // thousands of rows and a few thousand titles, and a title match read
  // here walks only those.
  static const TableSpec instance =
      fixedTable("search_titles", {{"title", StorageType::text, ""}}, {},
                 "fts5(title, tokenize = 'unicode61 remove_diacritics 2', prefix = '1 2 3 4')");
  return instance;
}

// SQLite numbers its versions as major * 1000000 + minor * 1000 + patch: 3.45.0 is 3045000 and
// gets the option, 3.44.2 is 3044002 and gets the plain form. Taking the number as a parameter
// lets either text be produced whatever engine is linked.
std::string Schema::searchGramsModuleFor(int sqliteVersionNumber) {
  return sqliteVersionNumber >= 3045000 ? "fts5(body, tokenize = 'trigram remove_diacritics 1')"
                                        : "fts5(body, tokenize = 'trigram')";
}

// Asks the library that is running, not the header compiled against; with a shared library the two
// can differ.
std::string Schema::searchGramsModule() { return searchGramsModuleFor(sqlite3_libversion_number()); }

// The module text is settled on the first call. A file may hold the form of another engine
// version; when preparing a read then fails on the tokenizer, repairSearchGrams() creates the
// table again from this definition and refills it.
const TableSpec& Schema::searchGrams() {
  static const TableSpec instance =
      fixedTable("search_grams", {{"body", StorageType::text, ""}}, {}, searchGramsModule());
  return instance;
}

// With detail = 'column' the index knows which column a word is in but not its position, so column
// filters work and phrase queries do not. addSearchShorts() fills one of the two columns per row
// and leaves the other empty, and it skips files that already have the table.
const TableSpec& Schema::searchShorts() {
  // One word per piece, kept whole by the ascii tokenizer (none holds an
  // ASCII separator), which folds ASCII letters as LIKE does; no column
  // sizes, since nothing ranks these rows.
  static const TableSpec instance =
      fixedTable("search_shorts", {{"title", StorageType::text, ""}, {"body", StorageType::text, ""}}, {},
                 "fts5(title, body, tokenize = 'ascii', detail = 'column', columnsize = 0)");
  return instance;
}

// Each name must equal the one inside its statement: the migrator looks for it in sqlite_master
// and runs the statement when it is not found, which fails if the index exists under the name in
// the statement. Since only names are compared, a changed definition under an old name does not
// reach existing files. SQLite uses an index with a WHERE clause only for queries whose own
// conditions imply that clause, so those queries must keep matching terms.
const std::vector<IndexSpec>& Schema::indexes() {
  static const std::vector<IndexSpec> instance = {
      {"pages_children", "CREATE INDEX pages_children ON pages (parent_uid, sort_key)"},
      {"pages_entries", "CREATE INDEX pages_entries ON pages (collection_uid, sort_key)"},
      // The entries a collection view lists, in view order, without reading
      // the rows of trashed, archived or template pages.
      {"pages_live_entries",
       "CREATE INDEX pages_live_entries ON pages (collection_uid, sort_key, uid) "
       "WHERE trashed_at IS NULL AND archived_at IS NULL AND is_template = 0"},
      // A collection's templates, in order, without reading its entries.
      {"pages_templates",
       "CREATE INDEX pages_templates ON pages (collection_uid, sort_key, uid) "
       "WHERE trashed_at IS NULL AND is_template = 1"},
      {"pages_pinned", "CREATE INDEX pages_pinned ON pages (favorite_key) WHERE favorite_key IS NOT NULL"},
      {"pages_trash", "CREATE INDEX pages_trash ON pages (trash_root_uid) WHERE trashed_at IS NOT NULL"},
      {"pages_archive", "CREATE INDEX pages_archive ON pages (archive_root_uid) WHERE archived_at IS NOT NULL"},
      // Whether a page is live (not trashed, archived or a template), found
      // by its uid from the index alone: a search tests hundreds of hits'
      // pages this way without reading their rows.
      {"pages_search_filter", "CREATE INDEX pages_search_filter ON pages (uid, trashed_at, is_template, archived_at)"},
      {"page_visits_recent", "CREATE INDEX page_visits_recent ON page_visits (opened_at)"},
      {"blocks_page", "CREATE INDEX blocks_page ON blocks (page_uid, sort_key)"},
      {"properties_collection", "CREATE INDEX properties_collection ON properties (collection_uid, sort_key)"},
      {"options_property", "CREATE INDEX options_property ON property_options (property_uid, sort_key)"},
      {"values_uid", "CREATE UNIQUE INDEX values_uid ON property_values (uid)"},
      {"values_num", "CREATE INDEX values_num ON property_values (property_uid, num_value)"},
      {"values_text", "CREATE INDEX values_text ON property_values (property_uid, text_value)"},
      // A property's values in page order with every column a view filter
      // tests: a filter reads its pages from this index alone.
      {"values_filter",
       "CREATE INDEX values_filter ON property_values (property_uid, page_uid, num_value, text_value, value)"},
      // The few rows of a property that keep a legacy value, without reading
      // the property's other rows: their count, their discard, and the
      // legacy texts a type change restores.
      {"values_legacy", "CREATE INDEX values_legacy ON property_values (property_uid) WHERE legacy_value IS NOT NULL"},
      {"relation_uid", "CREATE UNIQUE INDEX relation_uid ON relation_links (uid)"},
      {"relation_to", "CREATE INDEX relation_to ON relation_links (to_page_uid)"},
      {"views_collection", "CREATE INDEX views_collection ON views (collection_uid, sort_key)"},
      {"links_target", "CREATE INDEX links_target ON links (target_page_uid)"},
      {"links_source", "CREATE INDEX links_source ON links (source_page_uid)"},
      // Every link pair in order without visiting the rows: the map reads
      // all distinct pairs at once.
      {"links_pairs", "CREATE INDEX links_pairs ON links (source_page_uid, target_page_uid)"},
      {"attachments_sha", "CREATE INDEX attachments_sha ON attachments (sha256)"},
      {"attachments_page", "CREATE INDEX attachments_page ON attachments (page_uid)"},
      {"search_rows_page", "CREATE INDEX search_rows_page ON search_rows (page_uid)"},
  };
  return instance;
}

// An unknown name throws, so a misspelt entry in allEntities() shows on the first call instead of
// leaving an index out.
const IndexSpec& Schema::index(const std::string& name) {
  for (const auto& spec : indexes()) {
    if (spec.name == name) return spec;
  }
  throw std::out_of_range("no index " + name);
}

// An index from indexes() that is not also named here is missing from a newly created file until
// the next open, when addMissingIndexes() adds it.
const std::vector<SchemaEntity>& Schema::allEntities() {
  static const std::vector<SchemaEntity> instance = [] {
    std::vector<SchemaEntity> entities;
    // Appends the table and then its indexes, since CREATE INDEX needs the table to exist:
    // pageVisits() gives page_visits followed by page_visits_recent. The entries hold pointers
    // into the shared constants and own nothing.
    auto table = [&](const TableSpec& spec, std::initializer_list<const char*> indexNames) {
      entities.push_back({SchemaEntity::Kind::table, &spec, nullptr});
      for (const char* name : indexNames) entities.push_back({SchemaEntity::Kind::index, nullptr, &index(name)});
    };
    table(pages(),
          {"pages_children", "pages_entries", "pages_live_entries", "pages_templates", "pages_pinned", "pages_trash",
           "pages_archive", "pages_search_filter"});
    table(pageVisits(), {"page_visits_recent"});
    table(blocks(), {"blocks_page"});
    table(properties(), {"properties_collection"});
    table(propertyOptions(), {"options_property"});
    table(propertyValues(), {"values_uid", "values_num", "values_text", "values_filter", "values_legacy"});
    table(relationLinks(), {"relation_uid", "relation_to"});
    table(views(), {"views_collection"});
    table(links(), {"links_target", "links_source", "links_pairs"});
    table(attachments(), {"attachments_sha", "attachments_page"});
    table(syncTombstones(), {});
    table(executedRequests(), {});
    table(meta(), {});
    table(searchRows(), {"search_rows_page"});
    // The full-text tables list no indexes, as SQLite does not allow CREATE INDEX on a virtual
    // table.
    table(searchWords(), {});
    table(searchGrams(), {});
    table(searchShorts(), {});
    table(searchTitles(), {});
    return entities;
  }();
  return instance;
}

}  // namespace vellumo
