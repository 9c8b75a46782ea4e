/*
 * Turns the raw rows of the collection tables into records, one mapping per table. Times go from
 * milliseconds through DbTime, while status groups, view types and configs pass through their own
 * readers. The schema store hands these functions to readAll and readInSlices.
 */
#include "store/collections/collection_rows.h"

#include "log/diagnostic_log.h"
#include "store/engine/db_time.h"

namespace vellumo {
PropertyDef CollectionRows::toProperty(const PropertyRow& row) {
  PropertyDef def;
  def.uid = row.uid;
  def.collectionUid = row.collectionUid;
  def.name = row.name;
  // Stays the stored text, which updateProperty writes back as it is; propertyType() gives the
  // typed form.
  def.type = row.type;
  auto config = PropertyDef::tryParseConfig(row.config);
  // The caller gets no other sign that the {} in the record is not what the row holds.
  if (!config) DiagnosticLog::warn("collections", "unreadable_config");
  def.config = config ? std::move(*config) : nlohmann::ordered_json::object();
  def.sortKey = row.sortKey;
  def.deletedAt = DbTime::fromMillis(row.deletedAt);
  def.createdAt = DbTime::fromMillis(row.createdAt);
  def.updatedAt = DbTime::fromMillis(row.updatedAt);
  def.hlc = row.hlc;
  return def;
}

PropertyOption CollectionRows::toOption(const PropertyOptionRow& row) {
  PropertyOption option;
  option.uid = row.uid;
  option.propertyUid = row.propertyUid;
  option.name = row.name;
  option.color = row.color;
  option.statusGroup = StatusGroup::parse(row.statusGroup);
  option.sortKey = row.sortKey;
  option.deletedAt = DbTime::fromMillis(row.deletedAt);
  option.updatedAt = DbTime::fromMillis(row.updatedAt);
  option.hlc = row.hlc;
  return option;
}

CollectionView CollectionRows::toView(const ViewRow& row) {
  CollectionView view;
  view.uid = row.uid;
  view.collectionUid = row.collectionUid;
  view.name = row.name;
  view.type = ViewType::read(row.type);
  auto config = CollectionViewConfig::tryDecode(row.config);
  if (!config) DiagnosticLog::warn("collections", "unreadable_config");
  // insertView compares with this same default before it overwrites the column.
  view.config = config ? std::move(*config) : CollectionViewConfig::empty();
  view.sortKey = row.sortKey;
  view.deletedAt = DbTime::fromMillis(row.deletedAt);
  view.updatedAt = DbTime::fromMillis(row.updatedAt);
  view.hlc = row.hlc;
  return view;
}

PropertyValueRecord CollectionRows::toValue(const PropertyValueRow& row) {
  // Filled by position, so the order must match the fields of PropertyValueRecord. Both value and
  // legacyValue are still unparsed text here.
  return {row.pageUid, row.propertyUid, row.value, row.legacyValue, DbTime::fromMillis(row.updatedAt), row.hlc};
}

RelationLink CollectionRows::toLink(const RelationLinkRow& row) {
  return {row.fromPageUid, row.propertyUid, row.toPageUid, row.sortKey, DbTime::fromMillis(row.updatedAt), row.hlc};
}

}  // namespace vellumo
