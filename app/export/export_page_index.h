// ExportPageIndex: what an export keeps of every page of the workspace
// while it writes: the uid, the title its links show, the flags the tree
// needs and, once named, the page's file name and folder. The texts lie
// side by side in one buffer and a page takes a few dozen bytes beside
// them; everything else a page file says is read when its turn comes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "export/export_folders.h"

namespace vellumo {

class ExportPageIndex {
 public:
  friend class ExportPageIndexBuilder;

  // A page's place in the index, in the order the pages were added.
  using Position = std::uint32_t;
  static constexpr Position kNone = 0xFFFFFFFFu;

  // What the index is told of a page.
  struct Facts {
    std::string_view uid;
    std::string_view parentUid;  // empty: none
    std::string_view title;      // as stored
    std::string_view sortKey;
    bool archived = false;
    bool collection = false;
    bool collectionTemplate = false;  // a template of a collection
  };

  std::size_t size() const { return pages_.size(); }
  // The page with this uid, or kNone.
  Position find(std::string_view uid) const;

  std::string_view uid(Position at) const { return view(pages_[at].uid); }
  // The stored title without its edge blanks (empty when blank).
  std::string_view title(Position at) const { return view(pages_[at].title); }
  // The parent among the indexed pages, or kNone.
  Position parent(Position at) const { return pages_[at].parent; }
  // The page's place when the pages are ordered by sort key, then uid.
  std::uint32_t rank(Position at) const { return pages_[at].rank; }
  bool archived(Position at) const { return has(at, kArchived); }
  bool collection(Position at) const { return has(at, kCollection); }
  bool collectionTemplate(Position at) const { return has(at, kCollectionTemplate); }

  // Where the page's file lies: its name without extension and its folder.
  void setRecord(Position at, std::string_view name, ExportFolders::Id folder);
  bool hasRecord(Position at) const { return has(at, kRecorded); }
  std::string_view name(Position at) const { return view(pages_[at].name); }
  ExportFolders::Id folder(Position at) const { return pages_[at].folder; }
  ExportFolders& folders() { return folders_; }
  const ExportFolders& folders() const { return folders_; }

  // The number of records whose name is `name` when both are compared in
  // lower case (full Unicode lower-casing). Names are told apart by a
  // 64-bit hash of their lower case: two names that differ but share it
  // would count as one name, which only makes their links name their
  // folders too.
  int nameCount(std::string_view name) const;
  // Whether another record bears the page's name (nameCount above 1).
  bool sharesName(Position at) const;
  // Counts the names now, for readers on other threads; setRecord makes
  // them be counted again.
  void countNames() const;

  // Gives back the room its buffers grew by beyond their contents (the
  // names added since the index was built).
  void shrinkToFit();
  // The bytes the index takes, its folders included.
  std::size_t footprint() const;

 private:
  struct Span {
    std::uint32_t at = 0;
    std::uint32_t size = 0;
  };
  struct Entry {
    Span uid;
    Span title;
    Span name;
    Position parent = kNone;
    ExportFolders::Id folder = ExportFolders::kRoot;
    std::uint32_t rank = 0;
    std::uint8_t flags = 0;
  };
  enum Flag : std::uint8_t {
    kArchived = 1,
    kCollection = 2,
    kCollectionTemplate = 4,
    kRecorded = 8,
  };

  static std::uint64_t nameKey(std::string_view name);
  std::string_view view(Span span) const { return {texts_.data() + span.at, span.size}; }
  bool has(Position at, Flag flag) const { return (pages_[at].flags & flag) != 0; }
  Span keep(std::string_view text);
  void putInTable(Position at);

  std::vector<Entry> pages_;
  std::string texts_;
  std::vector<Position> table_;  // open addressing by uid, at most half full
  ExportFolders folders_;
  // The counts of the names, made when first asked for after a change.
  mutable bool counted_ = false;
  mutable std::vector<std::uint64_t> nameKeys_;  // of every record, sorted
  mutable std::vector<bool> sharesName_;         // by position
};

// Takes the pages of an ExportPageIndex one by one, then resolves their
// parents and their order among siblings; what that needs is dropped once
// it is done.
class ExportPageIndexBuilder {
 public:
  void add(const ExportPageIndex::Facts& facts);
  ExportPageIndex finish();

 private:
  struct Pending {
    std::uint32_t parentAt, parentSize, keyAt, keySize;
  };
  ExportPageIndex index_;
  std::string scratch_;  // the parents' uids and the sort keys
  std::vector<Pending> pending_;
};

}  // namespace vellumo
