/*
 * Turns partial rows into column maps and into readable text, and builds rows with their required
 * columns filled in. One macro expands a table's column list once per output, so toColumns() and
 * toString() follow the same columns in the same order, with rowid last. A new row goes through
 * insert(), then assignments to further fields on the result, then toColumns(), which drops
 * whatever is still absent.
 */
#include "store/engine/companions.h"

#include <vector>

namespace vellumo {

// Takes the five parameters a column list passes, though only field and column matter here. An
// absent field adds no entry at all, which keeps it distinct from a present null.
#define VELLUMO_COMPANION_COLUMN(field, column, kind, constraint, label) \
  row_codec::addIfPresent(map, column, field);
// Absent fields are listed too: with the label uid, an unset field reads "uid: Value.absent()".
#define VELLUMO_COMPANION_TEXT(field, column, kind, constraint, label) \
  parts.push_back(std::string(label) + ": " + row_codec::companionText(field));

// COLUMNS is itself a macro, called with a per-column macro as its argument. Those macros refer to
// `map` and `parts` by name, so renaming either local breaks the expansion. A column added to a
// list reaches both methods without an edit here, but the insert forms below are written by hand.
#define VELLUMO_DEFINE_COMPANION(Name, COLUMNS)                 \
  ColumnMap Name::toColumns() const {                           \
    ColumnMap map;                                              \
    COLUMNS(VELLUMO_COMPANION_COLUMN)                           \
    row_codec::addIfPresent(map, "rowid", rowid);               \
    return map;                                                 \
  }                                                             \
  std::string Name::toString() const {                          \
    std::vector<std::string> parts;                             \
    COLUMNS(VELLUMO_COMPANION_TEXT)                             \
    parts.push_back("rowid: " + row_codec::companionText(rowid)); \
    return row_codec::textForm(#Name, parts);                   \
  }

// Each line must name the same column list as its declaration in the header. A column missing from
// the list given here would compile yet be left out of both outputs.
VELLUMO_DEFINE_COMPANION(PagesCompanion, VELLUMO_PAGES_COLUMNS)
VELLUMO_DEFINE_COMPANION(PageVisitsCompanion, VELLUMO_PAGE_VISITS_COLUMNS)
VELLUMO_DEFINE_COMPANION(BlocksCompanion, VELLUMO_BLOCKS_COLUMNS)
VELLUMO_DEFINE_COMPANION(PropertiesCompanion, VELLUMO_PROPERTIES_COLUMNS)
VELLUMO_DEFINE_COMPANION(PropertyOptionsCompanion, VELLUMO_PROPERTY_OPTIONS_COLUMNS)
VELLUMO_DEFINE_COMPANION(PropertyValuesCompanion, VELLUMO_PROPERTY_VALUES_COLUMNS)
VELLUMO_DEFINE_COMPANION(RelationLinksCompanion, VELLUMO_RELATION_LINKS_COLUMNS)
VELLUMO_DEFINE_COMPANION(ViewsCompanion, VELLUMO_VIEWS_COLUMNS)
VELLUMO_DEFINE_COMPANION(LinksCompanion, VELLUMO_LINKS_COLUMNS)
VELLUMO_DEFINE_COMPANION(AttachmentsCompanion, VELLUMO_ATTACHMENTS_COLUMNS)
VELLUMO_DEFINE_COMPANION(SyncTombstonesCompanion, VELLUMO_SYNC_TOMBSTONES_COLUMNS)

PagesCompanion PagesCompanion::insert(std::string uid, std::string kind, std::string sortKey, std::int64_t createdAt,
                                      std::int64_t updatedAt, std::int64_t editedAt, std::string hlc) {
  // Starts with every field absent; what is not assigned below, rowid included, stays that way.
  PagesCompanion c;
  // Assigning a plain value goes through CompanionValue's implicit constructor and makes the field
  // present, even when the string is empty.
  c.uid = std::move(uid);
  c.kind = std::move(kind);
  c.sortKey = std::move(sortKey);
  // The three times are neighbouring integers matched by position only, and are taken as given: no
  // clock is read and their order is not checked.
  c.createdAt = createdAt;
  c.updatedAt = updatedAt;
  c.editedAt = editedAt;
  c.hlc = std::move(hlc);
  return c;
}

PropertiesCompanion PropertiesCompanion::insert(std::string uid, std::string collectionUid, std::string name,
                                                std::string type, std::string sortKey, std::int64_t createdAt,
                                                std::int64_t updatedAt, std::string hlc) {
  PropertiesCompanion c;
  c.uid = std::move(uid);
  c.collectionUid = std::move(collectionUid);
  c.name = std::move(name);
  c.type = std::move(type);
  c.sortKey = std::move(sortKey);
  c.createdAt = createdAt;
  c.updatedAt = updatedAt;
  c.hlc = std::move(hlc);
  return c;
}

// Unlike the properties form this takes no createdAt, so its single time is updatedAt.
PropertyOptionsCompanion PropertyOptionsCompanion::insert(std::string uid, std::string propertyUid,
                                                          std::string name, std::string sortKey,
                                                          std::int64_t updatedAt, std::string hlc) {
  PropertyOptionsCompanion c;
  c.uid = std::move(uid);
  c.propertyUid = std::move(propertyUid);
  c.name = std::move(name);
  c.sortKey = std::move(sortKey);
  c.updatedAt = updatedAt;
  c.hlc = std::move(hlc);
  return c;
}

// Takes the uids of the page and the property but none for the value itself.
PropertyValuesCompanion PropertyValuesCompanion::insert(std::string pageUid, std::string propertyUid,
                                                        std::string value, std::int64_t updatedAt, std::string hlc) {
  PropertyValuesCompanion c;
  c.pageUid = std::move(pageUid);
  c.propertyUid = std::move(propertyUid);
  c.value = std::move(value);
  c.updatedAt = updatedAt;
  c.hlc = std::move(hlc);
  return c;
}

// The direction of the link rests on argument order alone: the source page comes first, the target
// third, with the property between them.
RelationLinksCompanion RelationLinksCompanion::insert(std::string fromPageUid, std::string propertyUid,
                                                      std::string toPageUid, std::string sortKey,
                                                      std::int64_t updatedAt, std::string hlc) {
  RelationLinksCompanion c;
  c.fromPageUid = std::move(fromPageUid);
  c.propertyUid = std::move(propertyUid);
  c.toPageUid = std::move(toPageUid);
  c.sortKey = std::move(sortKey);
  c.updatedAt = updatedAt;
  c.hlc = std::move(hlc);
  return c;
}

// The leading strings match PropertiesCompanion::insert, but the integer after sortKey is
// updatedAt here and createdAt there.
ViewsCompanion ViewsCompanion::insert(std::string uid, std::string collectionUid, std::string name, std::string type,
                                      std::string sortKey, std::int64_t updatedAt, std::string hlc) {
  ViewsCompanion c;
  c.uid = std::move(uid);
  c.collectionUid = std::move(collectionUid);
  c.name = std::move(name);
  c.type = std::move(type);
  c.sortKey = std::move(sortKey);
  c.updatedAt = updatedAt;
  c.hlc = std::move(hlc);
  return c;
}

// The two integers are size, then createdAt; there is no updatedAt. The hash and size are stored
// as passed, without being compared to a file.
AttachmentsCompanion AttachmentsCompanion::insert(std::string uid, std::string pageUid, std::string sha256,
                                                  std::string ext, std::string originalName, std::string mime,
                                                  std::int64_t size, std::int64_t createdAt, std::string hlc) {
  AttachmentsCompanion c;
  c.uid = std::move(uid);
  c.pageUid = std::move(pageUid);
  c.sha256 = std::move(sha256);
  c.ext = std::move(ext);
  c.originalName = std::move(originalName);
  c.mime = std::move(mime);
  c.size = size;
  c.createdAt = createdAt;
  c.hlc = std::move(hlc);
  return c;
}

}  // namespace vellumo
