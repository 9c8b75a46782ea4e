// Companions: partial rows to insert or update, each column present with a
// value or absent.
//
// A present value of a nullable column may itself be null (written as NULL).
// rowid, the table's implicit row id, comes last and is always left absent by
// this program.
#pragma once

#include <concepts>
#include <optional>
#include <type_traits>
#include <string>

#include "store/engine/column_map.h"
#include "store/engine/row_fields.h"

namespace vellumo {

template <typename T>
struct CompanionValue {
  std::optional<T> value;

  CompanionValue() = default;
  // Any value T can be built from becomes present: for a nullable column
  // std::nullopt is a present null.
  template <typename U>
    requires(!std::same_as<std::remove_cvref_t<U>, CompanionValue> && std::constructible_from<T, U &&>)
  CompanionValue(U&& v) : value(T(std::forward<U>(v))) {}  // NOLINT: implicit on purpose
  static CompanionValue absent() { return {}; }
  bool present() const { return value.has_value(); }
  bool operator==(const CompanionValue&) const = default;
};

namespace row_codec {
template <typename T>
std::string companionText(const CompanionValue<T>& v) {
  return v.present() ? "Value(" + text(*v.value) + ")" : std::string("Value.absent()");
}
template <typename T>
void addIfPresent(ColumnMap& map, const char* column, const CompanionValue<T>& v) {
  if (v.present()) map.emplace_back(column, toSql(*v.value));
}
}  // namespace row_codec

#define VELLUMO_COMPANION_FIELD(field, column, kind, constraint, label) CompanionValue<row_codec::kind> field;

// Each companion offers toColumns() (exactly the present fields, a present
// null as NULL) and toString() ("PagesCompanion(uid: Value(...), ...,
// rowid: Value.absent())").
#define VELLUMO_DECLARE_COMPANION(Name, COLUMNS, ...)     \
  struct Name {                                           \
    COLUMNS(VELLUMO_COMPANION_FIELD)                      \
    CompanionValue<std::int64_t> rowid;                   \
    ColumnMap toColumns() const;                          \
    std::string toString() const;                         \
    bool operator==(const Name&) const = default;         \
    __VA_ARGS__                                           \
  };

// The insert forms take exactly the NOT NULL columns without a default; set
// other columns on the result.
VELLUMO_DECLARE_COMPANION(PagesCompanion, VELLUMO_PAGES_COLUMNS,
                          static PagesCompanion insert(std::string uid, std::string kind, std::string sortKey,
                                                       std::int64_t createdAt, std::int64_t updatedAt,
                                                       std::int64_t editedAt, std::string hlc);)
VELLUMO_DECLARE_COMPANION(PageVisitsCompanion, VELLUMO_PAGE_VISITS_COLUMNS)
VELLUMO_DECLARE_COMPANION(BlocksCompanion, VELLUMO_BLOCKS_COLUMNS)
VELLUMO_DECLARE_COMPANION(PropertiesCompanion, VELLUMO_PROPERTIES_COLUMNS,
                          static PropertiesCompanion insert(std::string uid, std::string collectionUid,
                                                            std::string name, std::string type,
                                                            std::string sortKey, std::int64_t createdAt,
                                                            std::int64_t updatedAt, std::string hlc);)
VELLUMO_DECLARE_COMPANION(PropertyOptionsCompanion, VELLUMO_PROPERTY_OPTIONS_COLUMNS,
                          static PropertyOptionsCompanion insert(std::string uid, std::string propertyUid,
                                                                 std::string name, std::string sortKey,
                                                                 std::int64_t updatedAt, std::string hlc);)
VELLUMO_DECLARE_COMPANION(PropertyValuesCompanion, VELLUMO_PROPERTY_VALUES_COLUMNS,
                          static PropertyValuesCompanion insert(std::string pageUid, std::string propertyUid,
                                                                std::string value, std::int64_t updatedAt,
                                                                std::string hlc);)
VELLUMO_DECLARE_COMPANION(RelationLinksCompanion, VELLUMO_RELATION_LINKS_COLUMNS,
                          static RelationLinksCompanion insert(std::string fromPageUid, std::string propertyUid,
                                                               std::string toPageUid, std::string sortKey,
                                                               std::int64_t updatedAt, std::string hlc);)
VELLUMO_DECLARE_COMPANION(ViewsCompanion, VELLUMO_VIEWS_COLUMNS,
                          static ViewsCompanion insert(std::string uid, std::string collectionUid, std::string name,
                                                       std::string type, std::string sortKey,
                                                       std::int64_t updatedAt, std::string hlc);)
VELLUMO_DECLARE_COMPANION(LinksCompanion, VELLUMO_LINKS_COLUMNS)
VELLUMO_DECLARE_COMPANION(AttachmentsCompanion, VELLUMO_ATTACHMENTS_COLUMNS,
                          static AttachmentsCompanion insert(std::string uid, std::string pageUid,
                                                             std::string sha256, std::string ext,
                                                             std::string originalName, std::string mime,
                                                             std::int64_t size, std::int64_t createdAt,
                                                             std::string hlc);)
VELLUMO_DECLARE_COMPANION(SyncTombstonesCompanion, VELLUMO_SYNC_TOMBSTONES_COLUMNS)

#undef VELLUMO_DECLARE_COMPANION
#undef VELLUMO_COMPANION_FIELD

}  // namespace vellumo
