// ExportPageIndex: what an export keeps of every page of the workspace
// while it writes (the uid, the title its links show, the flags the tree
// needs and, once named, the page's file name and folder) and the exported
// path of every attachment. It lies in a database of its own: a private
// temporary one, or a file the workspace export names, whose pages the
// engine keeps in a small cache and writes out when there are more. The
// memory it takes is that cache's, however large the workspace; a page is
// read back when a file or a link needs it.
//
// Used by one thread at a time; a Reader, on a connection of its own,
// lists the files on another thread once the index is committed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "export/export_data.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vellumo {

class ExportTargets;
class SqliteConnection;

class ExportPageIndex {
 public:
  // A page's place in the index, from 1 on in the order the pages were
  // added.
  using Position = std::int64_t;
  // The groups of pages named together: the subpages of a page are the
  // group of its position; these two are the pages at the root and those
  // of the archive folder.
  static constexpr Position kRootGroup = 0;
  static constexpr Position kArchiveGroup = -1;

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

  // A page as the index gives it back.
  struct Entry {
    Position at = 0;
    std::string uid;
    std::string title;  // the stored title without its edge blanks (empty when blank)
    bool archived = false;
    bool collection = false;
    bool collectionTemplate = false;
    std::int64_t rank = 0;  // its place when the pages are ordered by sort key, then uid
    std::optional<ExportRecord> record;
    // Another record bears the same name in lower case (full Unicode
    // lower-casing).
    bool sharesName = false;
  };

  // An attachment file of the export: the content's key
  // ("<sha256>[.<ext>]") and its path under the root.
  struct Content {
    std::int64_t at = 0;
    std::string key;
    std::string path;
  };

  // In a private temporary database.
  ExportPageIndex();
  // In the database file at `file`, created for it (emptied when it is
  // there); the file is left for the caller to remove.
  explicit ExportPageIndex(const std::filesystem::path& file);
  ~ExportPageIndex();
  ExportPageIndex(ExportPageIndex&&) noexcept;
  ExportPageIndex& operator=(ExportPageIndex&&) noexcept;

  // Adds a page; a uid given twice keeps its first page.
  void add(const Facts& facts);
  // Resolves the parents, the groups and the order once every page is in.
  // A page joins the group of its parent when that is among the pages and
  // the page is not archived or the parent is archived too; otherwise an
  // archived page joins the archive group and any other the root group.
  void finish();

  std::size_t size() const;
  // The uid of every collection, in the order of adding.
  void forEachCollection(const std::function<void(const std::string&)>& each) const;
  std::optional<Entry> find(std::string_view uid) const;
  // The page's position alone; unlike find, it does not count the names
  // again after records changed.
  std::optional<Position> positionOf(std::string_view uid) const;
  // The pages of `group`, by sort key, then uid; `each` runs no statement
  // on the index. These two are for the naming: while records change
  // their sharesName is not kept up to date (find and nextRecorded count
  // the names again first).
  void forEachInGroup(Position group, const std::function<void(const Entry&)>& each) const;
  // The first page of `group` after the rank `after` whose own group has
  // pages.
  std::optional<Entry> nextParentInGroup(Position group, std::int64_t after) const;

  // Where the page's file lies: its name without extension and its folder.
  void setRecord(Position at, const ExportRecord& record);
  // The names of the records in the folder whose path, in lower case, is
  // `folderKey`, each in lower case.
  void forEachNameIn(const std::string& folderKey, const std::function<void(const std::string&)>& each) const;
  // The number of records whose name is `name` when both are compared in
  // lower case.
  int nameCount(std::string_view name) const;
  // The first recorded page after `after` in the order of adding.
  std::optional<Entry> nextRecorded(Position after) const;
  // The files of the recorded pages: one each, two for a collection.
  std::size_t fileCount() const;

  // Keeps the exported path of an attachment (the first one given).
  void setAttachmentPath(std::string_view attachmentUid, std::string_view path);
  std::optional<std::string> attachmentPath(std::string_view attachmentUid) const;
  // The path of an attachment content already exported, or none.
  std::optional<std::string> contentPath(std::string_view key) const;
  void addContent(std::string_view key, std::string_view path);
  // The first content after `after` in the order of adding.
  std::optional<Content> nextContent(std::int64_t after) const;

  // Makes what was written visible to Readers of the file; the index
  // stays usable.
  void commit();
  // The bytes of memory the index's database takes.
  std::size_t memoryBytes() const;

 private:
  struct Finalize {
    void operator()(sqlite3_stmt* statement) const;
  };
  // The recorded pages in the order of adding through one statement that
  // steps on from the page it gave last: going through the files one
  // after the other runs that statement once rather than once a file.
  class RecordedWalk {
   public:
    explicit RecordedWalk(SqliteConnection& db);
    std::optional<Entry> next(Position after);
    // Before the pages change: the next call starts afresh.
    void stop();

   private:
    sqlite3* db_;
    std::unique_ptr<sqlite3_stmt, Finalize> statement_;
    std::optional<Position> at_;  // the page the statement stands on
  };

 public:
  // The files of a committed index in the file at `file`, read through a
  // connection of its own.
  class Reader {
   public:
    explicit Reader(const std::filesystem::path& file);
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    // The uid and collection flag of the first recorded page after `after`.
    std::optional<Entry> nextRecorded(Position after);
    // As ExportPageIndex::find.
    std::optional<Entry> find(std::string_view uid);
    // The pages of these uids that the index holds added to `into`, in
    // one statement; `into` is then sorted.
    void findAll(const std::vector<std::string_view>& uids, ExportTargets& into);

   private:
    std::unique_ptr<SqliteConnection> db_;
    std::unique_ptr<sqlite3_stmt, Finalize> find_;
    std::unique_ptr<RecordedWalk> recorded_;
  };

 private:
  void open();
  void countNamesIfChanged() const;

  std::unique_ptr<SqliteConnection> db_;
  // The look-up by uid, which every link of every page makes, prepared once
  // and run without the statement cache's argument lists.
  std::unique_ptr<sqlite3_stmt, Finalize> find_;
  // The writes made once a page, prepared once too and given their texts
  // where they lie.
  std::unique_ptr<sqlite3_stmt, Finalize> add_;
  std::unique_ptr<sqlite3_stmt, Finalize> setRecord_;
  std::unique_ptr<RecordedWalk> recorded_;
  // The pages added so far, and whether they came by sort key, then uid.
  std::int64_t added_ = 0;
  bool inOrder_ = true;
  std::string lastSortKey_;
  std::string lastUid_;
  // Records changed since the names were last counted.
  mutable bool namesChanged_ = false;
};


}  // namespace vellumo
