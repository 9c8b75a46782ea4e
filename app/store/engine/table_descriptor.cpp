/*
 * Descriptors borrow one TableSpec and copy its columns out under the aliased name, so the shared
 * spec stays unaltered and must outlive each of them, those from withAlias() included.
 */
#include "store/engine/table_descriptor.h"

#include <functional>
#include <stdexcept>

namespace vellumo {

TableDescriptor::TableDescriptor(const TableSpec& spec, const void* owner, std::string alias)
    : spec_(&spec), owner_(owner), alias_(std::move(alias)) {
  if (!alias_.empty() && !spec.acceptsAlias) throw std::invalid_argument("table " + spec.name + " has a fixed name");
}

std::vector<TableColumn> TableDescriptor::columns() const {
  std::vector<TableColumn> out = spec_->columns;
  for (auto& column : out) column.table = aliasedName();
  return out;
}

TableDescriptor TableDescriptor::withAlias(std::string alias) const { return TableDescriptor(*spec_, owner_, std::move(alias)); }

bool TableDescriptor::operator==(const TableDescriptor& other) const {
  return spec_ == other.spec_ && aliasedName() == other.aliasedName() && owner_ == other.owner_;
}

// Equality compares the spec's address while this hashes its name: equal descriptors share a spec
// and so a hash, and two specs of the same name merely collide.
std::size_t TableDescriptor::hash() const {
  std::size_t h = std::hash<std::string>()(aliasedName());
  h = h * 31 + std::hash<std::string>()(actualName());
  return h * 31 + std::hash<const void*>()(owner_);
}

}  // namespace vellumo
