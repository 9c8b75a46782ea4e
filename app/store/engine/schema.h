// Schema: the tables and indexes of schema version 4, in creation order.
//
// The definitions are process-wide constants; AppDatabase hands out
// descriptors over them. Every statement text here is part of the stored
// file's form: sqlite_master keeps it as written.
#pragma once

#include <string>
#include <vector>

namespace vellumo {

enum class StorageType { text, integer, real };

struct TableColumn {
  std::string name;
  // The (aliased) name of the table the column belongs to.
  std::string table;
  bool nullable = true;
  StorageType type = StorageType::text;
  // The constraint text exactly as declared; empty for none.
  std::string constraint;

  // name + " " + type word, + " " + constraint when there is one.
  std::string definition() const;
  bool operator==(const TableColumn&) const = default;
};

struct TableSpec {
  std::string name;
  std::vector<TableColumn> columns;
  std::vector<std::string> primaryKey;
  // Table constraints appended after the columns ("PRIMARY KEY(a, b)").
  std::vector<std::string> constraints;
  // For a virtual table its module text ("fts5(...)"); empty otherwise.
  std::string module;

  bool isVirtual() const { return !module.empty(); }
  // "CREATE TABLE IF NOT EXISTS name (defs, constraints);" or
  // "CREATE VIRTUAL TABLE IF NOT EXISTS name USING module;".
  std::string createStatement() const;
  const TableColumn* column(const std::string& name) const;
};

struct IndexSpec {
  std::string name;
  // Executed unchanged; carries no IF NOT EXISTS.
  std::string statement;
};

struct SchemaEntity {
  enum class Kind { table, index };
  Kind kind;
  const TableSpec* table = nullptr;
  const IndexSpec* index = nullptr;

  const std::string& name() const { return kind == Kind::table ? table->name : index->name; }
  std::string statement() const { return kind == Kind::table ? table->createStatement() : index->statement; }
};

struct Schema {
  static constexpr int kVersion = 4;

  static const TableSpec& pages();
  static const TableSpec& pageVisits();
  static const TableSpec& blocks();
  static const TableSpec& properties();
  static const TableSpec& propertyOptions();
  static const TableSpec& propertyValues();
  static const TableSpec& relationLinks();
  static const TableSpec& views();
  static const TableSpec& links();
  static const TableSpec& attachments();
  static const TableSpec& syncTombstones();
  static const TableSpec& executedRequests();
  static const TableSpec& meta();
  static const TableSpec& searchRows();
  static const TableSpec& searchWords();
  static const TableSpec& searchGrams();
  // The short CJK pieces of titles and block texts (QueryCharacters::
  // shortCjkGrams of the stored text), under the ids of their search_rows.
  static const TableSpec& searchShorts();
  static const TableSpec& searchTitles();

  // The twenty-three indexes, in creation order.
  static const std::vector<IndexSpec>& indexes();
  static const IndexSpec& index(const std::string& name);

  // The 39 entities in creation order: each table followed by its indexes.
  static const std::vector<SchemaEntity>& allEntities();

  // The trigram module text the linked engine supports: remove_diacritics
  // exists from SQLite 3.45 on. Texts are folded before indexing either way,
  // so both forms find the same rows.
  static std::string searchGramsModule();
  static std::string searchGramsModuleFor(int sqliteVersionNumber);
};

}  // namespace vellumo
