// Page: one row of the pages table as the rest of the program sees it.
//
// A page is a plain page or a collection, placed in the tree by its parent
// and its sort key, optionally pinned, archived or trashed, optionally an
// entry or a template of a collection. Values are copied freely; nothing
// holds a database row. The row forms (PageRow, PagesCompanion) stay inside
// the store.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/engine/companions.h"
#include "store/engine/row_records.h"
#include "store/engine/sql_value.h"

namespace vellumo {

enum class PageKind { page, collection };

struct PageKinds {
  // The stored name: "page" or "collection".
  static const char* name(PageKind kind);
  // "collection" gives collection, any other text a plain page; never fails.
  static PageKind parse(std::string_view text);
};

// The configuration of a collection page. Each field is optional.
struct CollectionConfig {
  std::optional<std::string> defaultTemplate;  // uid of the template for new entries
  std::optional<std::string> titleLabel;       // label of the title column
  std::optional<std::string> starter;          // the starter the collection was made from

  // None gives none. Any text gives a configuration: malformed JSON, a value
  // that is not an object, or a field that is neither a text nor null gives
  // the empty configuration, so a damaged row still opens.
  static std::optional<CollectionConfig> parse(const std::optional<std::string>& text);
  // {"defaultTemplate":…, "titleLabel":…} always (null when unset), then
  // "starter" only when set.
  std::string toJson() const;
  friend bool operator==(const CollectionConfig&, const CollectionConfig&) = default;
};

// Marks a nullable field of Page::Changes as changed: Set(std::nullopt)
// clears it, Set("x") sets it; leaving the field out keeps the old value.
template <typename T>
std::optional<std::optional<T>> Set(std::optional<T> value) {
  return std::optional<std::optional<T>>(std::move(value));
}
inline std::optional<std::optional<std::string>> Set(std::string value) {
  return std::optional<std::optional<std::string>>(std::optional<std::string>(std::move(value)));
}

struct Page {
  using Time = std::chrono::sys_time<std::chrono::milliseconds>;

  std::string uid;
  std::optional<std::string> parentUid;  // none: top level; an entry's parent is its collection
  PageKind kind = PageKind::page;
  std::optional<std::string> collectionUid;  // set on the entries of a collection
  std::string title;                         // never none, may be empty
  std::optional<std::string> icon;
  std::optional<std::string> cover;
  std::string sortKey;
  std::optional<std::string> favoriteKey;  // set while pinned; orders the pinned list
  bool isTemplate = false;
  std::optional<CollectionConfig> collectionConfig;
  Time createdAt{};
  Time updatedAt{};
  Time editedAt{};
  std::optional<Time> archivedAt;
  std::optional<std::string> archiveRootUid;
  std::optional<Time> trashedAt;
  std::optional<std::string> trashRootUid;
  std::string hlc;
  bool fullWidth = false;

  // The fields copyWith may replace. A plain field replaces when present;
  // a nullable one holds the new value (possibly none) when present, so
  // "set to none" and "leave unchanged" differ. uid, kind, collectionUid,
  // isTemplate, createdAt and editedAt cannot change this way.
  struct Changes {
    std::optional<std::string> title;
    std::optional<std::string> sortKey;
    std::optional<Time> updatedAt;
    std::optional<std::string> hlc;
    std::optional<bool> fullWidth;
    std::optional<std::optional<std::string>> parentUid;
    std::optional<std::optional<std::string>> icon;
    std::optional<std::optional<std::string>> cover;
    std::optional<std::optional<std::string>> favoriteKey;
    std::optional<std::optional<CollectionConfig>> collectionConfig;
    std::optional<std::optional<Time>> archivedAt;
    std::optional<std::optional<std::string>> archiveRootUid;
    std::optional<std::optional<Time>> trashedAt;
    std::optional<std::optional<std::string>> trashRootUid;
  };
  Page copyWith(const Changes& changes) const;

  bool isCollection() const { return kind == PageKind::collection; }
  bool isTrashed() const { return trashedAt.has_value(); }
  bool isArchived() const { return archivedAt.has_value(); }
  bool isEntry() const { return collectionUid.has_value(); }

  // Every column present: kind by name, flags 1/0, times in epoch ms.
  PagesCompanion toCompanion() const;
  // Takes the row by value: a row read for this page gives up its texts.
  static Page fromRow(PageRow row);
  // A row of a custom query selecting "*" or "p.*" from pages, its columns
  // named prefix + "." + column when a prefix is given. A required column
  // that is missing or null throws NullValueError.
  static Page fromSql(const SqlRow& row, std::optional<std::string_view> prefix = std::nullopt);
  // Every row of such a result, in order; a row that cannot be read is left
  // out (and logged).
  static std::vector<Page> fromSqlRows(const SqlRows& rows);

  friend bool operator==(const Page&, const Page&) = default;
  // Equal but for the times and clock stamp of a change (updatedAt,
  // editedAt, hlc), which every save of the page's blocks moves.
  bool sameButChangeTimes(const Page& other) const;
};

}  // namespace vellumo
