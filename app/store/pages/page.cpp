/*
 * Converts a page between the Page value, the row read from the database and the companion written
 * to it, and handles the JSON text of a collection's configuration. Reading a result runs from
 * fromSqlRows through fromSql to fromRow, which parses the kind and the configuration; toCompanion
 * is the way back. A stored field has to be carried in both fromRow and toCompanion, or its value
 * is lost between a save and the next read.
 */
#include "store/pages/page.h"

#include <nlohmann/json.hpp>

#include "json/stored_json.h"
#include "store/engine/db_time.h"

namespace vellumo {
namespace {

// Assigns only when a change is present. For a nullable field T is itself an optional, so
// unwrapping the outer layer of Set(std::nullopt) assigns none and clears the field, while an
// absent outer layer leaves it alone.
template <typename T>
void apply(T& field, const std::optional<T>& change) {
  if (change) field = *change;
}

// A field of a stored configuration: a text, or null / absent for unset.
// Anything else makes the whole configuration unreadable.
bool readConfigField(const nlohmann::json& object, const char* key, std::optional<std::string>& out) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

}  // namespace

const char* PageKinds::name(PageKind kind) { return kind == PageKind::collection ? "collection" : "page"; }

PageKind PageKinds::parse(std::string_view text) {
  return text == "collection" ? PageKind::collection : PageKind::page;
}

std::optional<CollectionConfig> CollectionConfig::parse(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const nlohmann::json decoded = StoredJson::readUnordered(*text);
  if (!decoded.is_object()) return CollectionConfig{};
  CollectionConfig config;
  if (!readConfigField(decoded, "defaultTemplate", config.defaultTemplate) ||
      !readConfigField(decoded, "titleLabel", config.titleLabel) ||
      !readConfigField(decoded, "starter", config.starter)) {
    // One unreadable field also discards those already read: a valid defaultTemplate beside a
    // titleLabel of 5 gives an empty configuration, not a half-filled one.
    return CollectionConfig{};
  }
  return config;
}

std::string CollectionConfig::toJson() const {
  // ordered_json writes keys in insertion order; the plain json type would sort them by name and
  // put starter before titleLabel.
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["defaultTemplate"] = defaultTemplate ? nlohmann::ordered_json(*defaultTemplate) : nullptr;
  out["titleLabel"] = titleLabel ? nlohmann::ordered_json(*titleLabel) : nullptr;
  if (starter) out["starter"] = *starter;
  return out.dump();
}

bool Page::sameButChangeTimes(const Page& other) const {
  // Giving the copy this page's own three change stamps makes them equal by construction, so the
  // defaulted comparison decides on all other fields, including those added to Page later.
  Page timeless = other;
  timeless.updatedAt = updatedAt;
  timeless.editedAt = editedAt;
  timeless.hlc = hlc;
  return *this == timeless;
}

Page Page::copyWith(const Changes& c) const {
  // Each field of Changes needs its own line here; without one, a requested change is silently
  // dropped.
  Page out = *this;
  apply(out.title, c.title);
  apply(out.sortKey, c.sortKey);
  apply(out.updatedAt, c.updatedAt);
  apply(out.hlc, c.hlc);
  apply(out.fullWidth, c.fullWidth);
  apply(out.parentUid, c.parentUid);
  apply(out.icon, c.icon);
  apply(out.cover, c.cover);
  apply(out.favoriteKey, c.favoriteKey);
  apply(out.collectionConfig, c.collectionConfig);
  apply(out.archivedAt, c.archivedAt);
  apply(out.archiveRootUid, c.archiveRootUid);
  apply(out.trashedAt, c.trashedAt);
  apply(out.trashRootUid, c.trashRootUid);
  return out;
}

PagesCompanion Page::toCompanion() const {
  PagesCompanion c = PagesCompanion::insert(uid, PageKinds::name(kind), sortKey, DbTime::toMillis(createdAt),
                                            DbTime::toMillis(updatedAt), DbTime::toMillis(editedAt), hlc);
  c.parentUid = parentUid;
  c.collectionUid = collectionUid;
  c.title = title;
  c.icon = icon;
  c.cover = cover;
  c.favoriteKey = favoriteKey;
  c.isTemplate = std::int64_t{isTemplate ? 1 : 0};
  // A page without a configuration stores none, while an empty configuration stores an object with
  // two nulls, so the two remain distinct when read back.
  c.collectionConfig = collectionConfig ? std::optional<std::string>(collectionConfig->toJson()) : std::nullopt;
  c.archivedAt = DbTime::toMillis(archivedAt);
  c.archiveRootUid = archiveRootUid;
  c.trashedAt = DbTime::toMillis(trashedAt);
  c.trashRootUid = trashRootUid;
  c.fullWidth = std::int64_t{fullWidth ? 1 : 0};
  return c;
}

Page Page::fromRow(PageRow row) {
  Page page;
  page.uid = std::move(row.uid);
  page.parentUid = std::move(row.parentUid);
  page.kind = PageKinds::parse(row.kind);
  page.collectionUid = std::move(row.collectionUid);
  page.title = std::move(row.title);
  page.icon = std::move(row.icon);
  page.cover = std::move(row.cover);
  page.sortKey = std::move(row.sortKey);
  page.favoriteKey = std::move(row.favoriteKey);
  // Any non-zero integer reads as set, and the next save writes it back as 1.
  page.isTemplate = row.isTemplate != 0;
  page.collectionConfig = CollectionConfig::parse(row.collectionConfig);
  page.createdAt = DbTime::fromMillis(row.createdAt);
  page.updatedAt = DbTime::fromMillis(row.updatedAt);
  page.editedAt = DbTime::fromMillis(row.editedAt);
  page.archivedAt = DbTime::fromMillis(row.archivedAt);
  page.archiveRootUid = std::move(row.archiveRootUid);
  page.trashedAt = DbTime::fromMillis(row.trashedAt);
  page.trashRootUid = std::move(row.trashRootUid);
  page.hlc = std::move(row.hlc);
  page.fullWidth = row.fullWidth != 0;
  return page;
}

Page Page::fromSql(const SqlRow& row, std::optional<std::string_view> prefix) {
  return fromRow(PageRow::map(row, prefix));
}

std::vector<Page> Page::fromSqlRows(const SqlRows& rows) {
  // The lambda lets fromSql use its default prefix, which a plain function pointer would not
  // carry.
  return readEachRow(rows, [](const SqlRow& row) { return fromSql(row); });
}

}  // namespace vellumo
