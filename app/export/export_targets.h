// ExportTargets: the pages of an export's index that one file links to or
// names, by uid, as the file's records bring them (ExportTargetCache). The
// list is filled again file after file: the pages it held keep their
// texts' storage for the next file's, so that once the texts have grown
// to the longest seen a file's pages take no allocation, where a map of
// its own took a node and four texts a page for every file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "export/export_page_index.h"

namespace vellumo {

class ExportTargets {
 public:
  using Entry = ExportPageIndex::Entry;

  // A page to fill in, every field of it: it may hold another file's
  // page. find() sees it once sort() has run.
  Entry& add();
  // Orders the pages added by uid for find(), leaving them where they
  // lie; each uid may be added once.
  void sort();
  // The page with this uid, or none; valid until the next add().
  const Entry* find(std::string_view uid) const;
  // Forgets the pages and keeps their storage.
  void clear() {
    size_ = 0;
    order_.clear();
  }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // The room kept: the most pages a file has had.
  std::size_t capacity() const { return entries_.size(); }

  const Entry* begin() const { return entries_.data(); }
  const Entry* end() const { return entries_.data() + size_; }

 private:
  std::vector<Entry> entries_;  // the first size_ are the file's
  std::size_t size_ = 0;
  std::vector<std::uint32_t> order_;  // places in entries_ by uid

};

}  // namespace vellumo
