/*
 * Stores the folders as nodes whose names lie end to end in one string, and finds them through a
 * hash table of node ids. of() walks a path down through child(), the one place where folders are
 * added; appendPath() walks the parents back up.
 */
#include "export/export_folders.h"

#include <functional>

namespace vellumo {

// The root is its own parent and is not in the table; walks up stop at its id.
ExportFolders::ExportFolders() { nodes_.push_back({kRoot, 0, 0}); }

std::size_t ExportFolders::hashOf(Id parent, std::string_view name) {
  return std::hash<std::string_view>{}(name) ^ (static_cast<std::size_t>(parent) * 0x9E3779B97F4A7C15ull);
}

ExportFolders::Id ExportFolders::child(Id parent, std::string_view name) {
  // A free slot must remain or the probing below would not end. A table of 64 takes 31 folders
  // besides the root; the next call doubles it, and sizes stay powers of two as the mask needs.
  if (2 * nodes_.size() >= table_.size()) grow();
  const std::size_t mask = table_.size() - 1;
  std::size_t i = hashOf(parent, name) & mask;
  for (; table_[i] != kFree; i = (i + 1) & mask) {
    const Node& node = nodes_[table_[i]];
    if (node.parent == parent && nameOf(node) == name) return table_[i];
  }
  const Id id = static_cast<Id>(nodes_.size());
  nodes_.push_back({parent, static_cast<std::uint32_t>(names_.size()), static_cast<std::uint32_t>(name.size())});
  names_.append(name);
  table_[i] = id;
  return id;
}

// For "a/b" this asks for "a" in the root, then "b" in "a". A slash at the end adds nothing: "a/"
// is "a".
ExportFolders::Id ExportFolders::of(std::string_view path) {
  Id id = kRoot;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    id = child(id, path.substr(0, slash));
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return id;
}

void ExportFolders::appendPath(Id id, std::string& out) const {
  // From the folder up to the root, then written down again: a chain of
  // thousands of folders needs no recursion.
  std::vector<Id> chain;
  for (Id at = id; at != kRoot; at = nodes_[at].parent) chain.push_back(at);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (it != chain.rbegin()) out += '/';
    out += nameOf(nodes_[*it]);
  }
}

std::string ExportFolders::path(Id id) const {
  std::string out;
  appendPath(id, out);
  return out;
}

std::size_t ExportFolders::footprint() const {
  return nodes_.capacity() * sizeof(Node) + names_.capacity() + table_.capacity() * sizeof(Id);
}

void ExportFolders::grow() {
  table_.assign(table_.empty() ? 64 : 2 * table_.size(), kFree);
  for (Id id = 1; id < nodes_.size(); ++id) put(id);
}

void ExportFolders::put(Id id) {
  const std::size_t mask = table_.size() - 1;
  std::size_t i = hashOf(nodes_[id].parent, nameOf(nodes_[id])) & mask;
  while (table_[i] != kFree) i = (i + 1) & mask;
  table_[i] = id;
}

}  // namespace vellumo
