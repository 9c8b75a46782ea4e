// ExportFolders: the folders of one export, each kept as its parent folder
// and its own name, so that a folder deep in the tree costs its last name
// only, however long its path. Folder 0 is the root (the empty path); equal
// paths are one folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vellumo {

class ExportFolders {
 public:
  using Id = std::uint32_t;
  static constexpr Id kRoot = 0;

  ExportFolders();

  // The folder `name` inside `parent`, added when it is new. `name` holds
  // no "/".
  Id child(Id parent, std::string_view name);
  // The folder at `path` ("a/b/c", the empty text for the root).
  Id of(std::string_view path);
  // "a/b/c", the empty text for the root.
  std::string path(Id id) const;
  // The same appended to `out`.
  void appendPath(Id id, std::string& out) const;
  std::size_t size() const { return nodes_.size(); }
  // The bytes the folders take.
  std::size_t footprint() const;

 private:
  struct Node {
    Id parent;
    std::uint32_t at;    // the name's place in names_
    std::uint32_t size;  // the name's size
  };
  static constexpr Id kFree = 0xFFFFFFFFu;

  static std::size_t hashOf(Id parent, std::string_view name);
  std::string_view nameOf(const Node& node) const { return {names_.data() + node.at, node.size}; }
  void grow();
  void put(Id id);

  std::vector<Node> nodes_;
  std::string names_;
  std::vector<Id> table_;  // open addressing over nodes_ but the root; at most half full
};

}  // namespace vellumo
