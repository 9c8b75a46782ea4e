/*
 * Gathers the records of an export into one ExportData, in an order where each step names the uids
 * of the next. The live pages come first; the collections among them select the schema, and the
 * pages that belong to a collection select the values and links. Uid lists that may be long go
 * through readInSlices(), and the flat results are then sorted into maps by their owner.
 * Cancelling is asked for between the reads and leaves by exception, so a caller of load() never
 * gets half the data.
 */
#include "export/export_data_source.h"

#include <algorithm>
#include <unordered_set>

#include "backup/backup_exception.h"
#include "store/collections/collection_schema_store.h"
#include "store/collections/property_value_store.h"
#include "store/collections/relation_link_store.h"
#include "store/pages/page_list_queries.h"

namespace vellumo {
namespace {

void checkCancelled(const ExportLoadOptions& options) {
  if (options.isCancelled && options.isCancelled()) throw BackupException(BackupProblem::cancelled);
}

void report(const ExportLoadOptions& options, double fraction) {
  if (options.onProgress) options.onProgress(fraction);
}

// With 1,200 uids `read` is called three times, for 500, 500 and 200 of them; with none it is not
// called at all. The results are appended in slice order.
template <typename Item, typename Read>
void readInSlices(const std::vector<std::string>& uids, const ExportLoadOptions& options, Read read,
                  std::vector<Item>& into) {
  for (std::size_t at = 0; at < uids.size(); at += ExportDataSource::kSlice) {
    checkCancelled(options);
    const std::vector<std::string> slice(uids.begin() + static_cast<std::ptrdiff_t>(at),
                                         uids.begin() + static_cast<std::ptrdiff_t>(std::min(uids.size(), at + ExportDataSource::kSlice)));
    std::vector<Item> items = read(slice);
    into.insert(into.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
  }
}

}  // namespace

// A collection without properties still gets its entry in the map, with an empty list.
void ExportDataSource::loadSchema(SqlSession& session, const std::vector<std::string>& collectionUids,
                                  const ExportLoadOptions& options, ExportData& into) {
  std::vector<std::string> propertyUids;
  for (const std::string& uid : collectionUids) {
    checkCancelled(options);
    std::vector<PropertyDef> properties = CollectionSchemaStore::propertiesOf(session, uid);
    for (const PropertyDef& property : properties) propertyUids.push_back(property.uid);
    into.propertiesByCollection[uid] = std::move(properties);
  }
  std::vector<PropertyOption> allOptions;
  readInSlices<PropertyOption>(
      propertyUids, options,
      [&session](const std::vector<std::string>& slice) {
        return CollectionSchemaStore::optionsOfProperties(session, slice);
      },
      allOptions);
  // The key is taken before push_back moves the option away, and options of one property keep the
  // order in which they were read.
  for (PropertyOption& option : allOptions) into.optionsByProperty[option.propertyUid].push_back(std::move(option));
}

ExportData ExportDataSource::load(SqlSession& session, const ExportLoadOptions& options) {
  checkCancelled(options);
  ExportData data;
  std::vector<Page> live = LivePages::livePages(session);
  if (options.collectionUid) {
    const std::string& uid = *options.collectionUid;
    for (const Page& page : live) {
      if (page.uid == uid || page.collectionUid == uid) data.pages.push_back(page);
    }
  } else {
    data.pages = live;
  }
  report(options, 0.1);

  std::vector<std::string> collectionUids;
  for (const Page& page : data.pages) {
    if (page.kind == PageKind::collection) collectionUids.push_back(page.uid);
  }
  loadSchema(session, collectionUids, options, data);
  report(options, 0.3);

  std::vector<std::string> entryUids;
  for (const Page& page : data.pages) {
    if (page.collectionUid) entryUids.push_back(page.uid);
  }
  std::vector<PropertyValueRecord> values;
  readInSlices<PropertyValueRecord>(
      entryUids, options,
      [&session](const std::vector<std::string>& slice) { return PropertyValueStore::valuesOfPages(session, slice); },
      values);
  for (PropertyValueRecord& value : values) data.valuesByPage[value.pageUid].push_back(std::move(value));
  report(options, 0.6);
  std::vector<RelationLink> links;
  readInSlices<RelationLink>(
      entryUids, options,
      [&session](const std::vector<std::string>& slice) { return RelationLinkStore::relationLinksFrom(session, slice); },
      links);
  report(options, 0.9);

  // These pages are added only now, after the schema, values and links were read, so they bring
  // their titles but no records of their own.
  if (options.collectionUid) {
    // The CSV names related entries of other collections by their titles.
    std::unordered_set<std::string> wanted;
    for (const RelationLink& link : links) wanted.insert(link.toPageUid);
    // Pages already in the export leave the set first, and each page added leaves it too, so no
    // page is listed twice however many links lead to it.
    for (const Page& page : data.pages) wanted.erase(page.uid);
    for (const Page& page : live) {
      if (wanted.erase(page.uid) != 0) data.pages.push_back(page);
    }
  } else {
    checkCancelled(options);
    data.attachments = LivePages::attachmentsOfLivePages(session);
  }
  // The links are moved out last, since the set above still reads their targets.
  for (RelationLink& link : links) data.relationLinksByPage[link.fromPageUid].push_back(std::move(link));
  report(options, 1.0);
  return data;
}

}  // namespace vellumo
