// ExportTargetCache: the pages of an export's index that the files read so
// far link to, kept for the files after them, so that a page many files
// link to is read from the index once. It keeps at most as many pages as
// the file with the most targets so far links to (and a few thousand in
// any case): it takes about as much memory as that file's own targets do,
// however large the workspace. Pages are kept as they come and none is
// dropped; a page that does not fit is read from the index each time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "export/export_page_index.h"
#include "export/export_targets.h"
#include "export/link_text_cache.h"

namespace vellumo {

class ExportTargetCache {
 public:
  static constexpr std::size_t kLeastPages = 4096;

  // Borrows `reader`, which must outlive the cache.
  explicit ExportTargetCache(ExportPageIndex::Reader& reader) : reader_(reader) {}
  ExportTargetCache(const ExportTargetCache&) = delete;
  ExportTargetCache& operator=(const ExportTargetCache&) = delete;

  // The pages of `uids` (sorted, each once) that the index holds, added
  // to `into`, which is then sorted.
  void findAll(const std::vector<std::string_view>& uids, ExportTargets& into);
  // The pages kept, and how many may be.
  std::size_t size() const { return kept_.size(); }
  std::size_t room() const { return room_; }

 private:
  ExportPageIndex::Reader& reader_;
  LinkTextCache kept_;  // by uid, each page as encode() gives it
  std::vector<std::string_view> missing_;  // of the request at hand, kept for its room
  std::size_t room_ = kLeastPages;
};

}  // namespace vellumo
