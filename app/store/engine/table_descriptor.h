// TableDescriptor: how the stores name a table and its columns.
//
// A descriptor belongs to one AppDatabase and lives as long as it. The
// aliased name is the alias when one is set ("excluded" in the update clause
// of an upsert), the table's name otherwise.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "store/engine/schema.h"

namespace vellumo {

class TableDescriptor {
 public:
  // Precondition: `alias` is empty unless spec.acceptsAlias.
  TableDescriptor(const TableSpec& spec, const void* owner, std::string alias = {});

  const std::string& actualName() const { return spec_->name; }
  const std::string& aliasedName() const { return alias_.empty() ? spec_->name : alias_; }
  // The columns in declared order, each naming the aliased table.
  std::vector<TableColumn> columns() const;
  const std::vector<std::string>& primaryKey() const { return spec_->primaryKey; }
  const std::vector<std::string>& constraints() const { return spec_->constraints; }
  const TableSpec& spec() const { return *spec_; }
  // The same table under `alias`. Throws std::invalid_argument for a table
  // with a fixed name.
  TableDescriptor withAlias(std::string alias) const;

  // Same table, same aliased name, same database object.
  bool operator==(const TableDescriptor& other) const;
  std::size_t hash() const;

 private:
  const TableSpec* spec_;
  const void* owner_;
  std::string alias_;
};

}  // namespace vellumo
