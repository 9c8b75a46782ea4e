/*
 * Looks up the present text behind each search hit. The hits are first sorted by kind into lists
 * of uids, then each list is read from its store in one call, and the results meet in one map
 * whose keys SearchRefs builds again from the records found. Value hits take a longer way through
 * resolveValues, which needs the values, their properties and the options of those properties
 * before it can turn a value into text.
 */
#include "store/collections/search_texts.h"

#include "model/properties/property_value_columns.h"
#include "log/diagnostic_log.h"
#include "model/blocks/inline_content.h"
#include "model/search_text/search_refs.h"
#include "store/write/block_store.h"
#include "store/collections/collection_schema_store.h"
#include "store/pages/page_store.h"
#include "store/collections/property_value_store.h"
#include "store/engine/sql_session.h"
#include "store/write/store_context.h"

namespace vellumo {
namespace {

// A block reference is "b:" + the block uid.
constexpr std::size_t kRefPrefixLength = 2;

// Maps "p:" + page + ":" + property to the text projection of every value
// of the pages whose property is known and whose value still decodes.
void resolveValues(SqlSession& session, const std::vector<std::string>& pageUids,
                   std::map<std::string, std::string>& texts) {
  const std::vector<PropertyValueRecord> values = PropertyValueStore::valuesOfPages(session, pageUids);
  // Pages of one collection repeat the same property uids: three entries with two filled
  // properties each give six uids but only two properties. The map below keeps one definition for
  // each.
  std::vector<std::string> propertyUids;
  for (const PropertyValueRecord& value : values) propertyUids.push_back(value.propertyUid);
  std::map<std::string, PropertyDef> properties;
  for (PropertyDef& def : CollectionSchemaStore::propertiesByUids(session, propertyUids)) {
    std::string uid = def.uid;
    properties.emplace(std::move(uid), std::move(def));
  }
  // Options are loaded just for the properties that were found, as values of other properties are
  // skipped below.
  std::vector<std::string> known;
  for (const auto& [uid, def] : properties) known.push_back(uid);
  std::map<std::string, PropertyOption> options;
  for (PropertyOption& option : CollectionSchemaStore::optionsOfProperties(session, known)) {
    std::string uid = option.uid;
    options.emplace(std::move(uid), std::move(option));
  }
  bool unreadable = false;
  for (const PropertyValueRecord& record : values) {
    const auto def = properties.find(record.propertyUid);
    if (def == properties.end()) continue;
    const std::optional<PropertyValue> value = PropertyValue::tryParse(def->second.type, record.value);
    if (!value) {
      // "null" is a row that only keeps a legacy value; anything else does
      // not fit its type and reads as no text.
      unreadable = unreadable || record.value != "null";
      continue;
    }
    // Some values have no text projection. They get no entry at all, which differs from an entry
    // with an empty text.
    std::optional<std::string> text = PropertyValueColumns::of(*value, options).textValue;
    if (text) texts[SearchRefs::propertyValue(record.pageUid, record.propertyUid)] = std::move(*text);
  }
  // Logged once per call, however many values failed to decode, and without naming them.
  if (unreadable) DiagnosticLog::warn("collections", "unreadable_value");
}

}  // namespace

std::map<std::string, std::string> SearchTexts::resolve(SqlSession& session, const std::vector<SearchHit>& hits) {
  std::map<std::string, std::string> texts;
  if (hits.empty()) return texts;
  std::vector<std::string> pages;
  std::vector<std::string> blocks;
  std::vector<std::string> valuePages;
  for (const SearchHit& hit : hits) {
    if (hit.kind == "t") pages.push_back(hit.pageUid);
    // A bare "b:" has size 2 and names no block, so it is skipped. The size check also keeps
    // substr from throwing on a reference shorter than the prefix.
    if (hit.kind == "b" && hit.ref.size() > kRefPrefixLength) blocks.push_back(hit.ref.substr(kRefPrefixLength));
    // The page is collected, not the single property, so one value hit brings in the texts of the
    // page's other values too.
    if (hit.kind == "p") valuePages.push_back(hit.pageUid);
  }
  for (const Page& page : PageStore::pagesByUids(session, pages)) texts[SearchRefs::titleRef(page.uid)] = page.title;
  for (const auto& [uid, text] : BlockStore::textsByUids(session, blocks)) {
    texts[SearchRefs::blockRef(uid)] = InlineContent::toPlainText(text);
  }
  if (!valuePages.empty()) resolveValues(session, valuePages, texts);
  return texts;
}

}  // namespace vellumo
