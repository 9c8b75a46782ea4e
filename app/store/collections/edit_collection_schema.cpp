/*
 * Changes the property list of a collection: adds properties, marks them deleted or live again,
 * and puts them in a new order. Each coroutine moves its arguments into a closure, hands that to
 * the unit of work under a label and awaits the result. The closure calls the matching synchronous
 * method, which does its reads and writes through the session it is given, inside
 * UnitOfWork::nested. Rejected requests leave as a PageOpException.
 */
#include "store/collections/edit_collection_schema.h"

#include <algorithm>
#include <set>

#include "model/collections/property_config.h"
#include "store/collections/collection_repository.h"
#include "store/write/page_op_exception.h"
#include "store/pages/page_store.h"
#include "store/sort_key/sort_key.h"
#include "store/write/unit_of_work.h"

namespace vellumo {
namespace {

// Indexed by option position: addPropertyIn pairs entry i with the i-th option name, so the order
// here decides which group a caller's first, second and third names land in.
constexpr StatusGroup kStatusGroups[EditCollectionSchema::kStatusOptions] = {StatusGroup::todo, StatusGroup::doing,
                                                                              StatusGroup::done};

}  // namespace

QCoro::Task<PropertyDef> EditCollectionSchema::addProperty(std::string collectionUid, std::string name,
                                                           PropertyType type, std::vector<std::string> options,
                                                           bool createPair, std::optional<std::string> target) {
  std::string label = kLabel;
  // The closure owns its strings, so it does not depend on the coroutine's parameters. It holds a
  // bare this, however, so the object must outlive the task.
  auto body = [this, collectionUid = std::move(collectionUid), name = std::move(name), type,
               options = std::move(options), createPair, target = std::move(target)](SqlSession& session) {
    return addPropertyIn(session, collectionUid, name, type, options, createPair, target);
  };
  auto task = unitOfWork_.runLabelled(std::move(label), std::move(body));
  PropertyDef added = co_await std::move(task);
  co_return added;
}

PropertyDef EditCollectionSchema::addPropertyIn(SqlSession& session, const std::string& collectionUid,
                                                const std::string& name, PropertyType type,
                                                const std::vector<std::string>& options, bool createPair,
                                                const std::optional<std::string>& target) const {
  return UnitOfWork::nested(session, [&](SqlSession& s) {
    // Tested before the addition, hence >=: with one property less than the limit the new one
    // still fits, at the limit it is refused.
    if (repository_.propertiesOf(s, collectionUid).size() >= kMaxLiveProperties) {
      throw PageOpException(PageOpException::kTooManyProperties);
    }
    if (type == PropertyType::unsupported) throw PageOpException(PageOpException::kType);
    if (type == PropertyType::relation) {
      // No target, a uid without a page and a page that is not a collection all end in the same
      // error, before anything is written.
      const std::optional<Page> targetPage = target ? PageStore::pageByUid(s, *target) : std::nullopt;
      if (!targetPage || !targetPage->isCollection()) throw PageOpException(PageOpException::kRelationTarget);
      PropertyDef added = repository_.addProperty(s, collectionUid, PropertyConfig::relation(*target), name, type);
      if (!createPair) return added;
      const std::optional<Page> source = PageStore::pageByUid(s, collectionUid);
      // Each side's config names the other's uid, so this takes three writes: the first property
      // without a partner, the pair pointing back at it, then the first again with the pair's uid.
      // The pair is titled after the source page, or gets the given name if that page is not
      // found.
      const PropertyDef pair = repository_.addProperty(
          s, *target, PropertyConfig::relation(collectionUid, added.uid), source ? source->title : name, type);
      return repository_.updateProperty(
          s, added.copyWith({.config = PropertyConfig::relation(*target, pair.uid)}));
    }
    PropertyDef added = repository_.addProperty(s, collectionUid, PropertyConfig::creationDefault(type), name, type);
    if (type == PropertyType::status) {
      for (std::size_t i = 0; i < kStatusOptions; ++i) {
        repository_.addOption(s, i < options.size() ? options[i] : std::string(), added.uid, kStatusGroups[i]);
      }
    }
    return added;
  });
}

QCoro::Task<void> EditCollectionSchema::setPropertyDeleted(std::string propertyUid, bool deleted) {
  std::string label = kLabel;
  auto body = [this, propertyUid = std::move(propertyUid), deleted](SqlSession& session) {
    setPropertyDeletedIn(session, propertyUid, deleted);
  };
  auto task = unitOfWork_.runLabelled(std::move(label), std::move(body));
  co_await std::move(task);
}

void EditCollectionSchema::setPropertyDeletedIn(SqlSession& session, const std::string& propertyUid,
                                                bool deleted) const {
  UnitOfWork::nested(session, [&](SqlSession& s) {
    const std::optional<PropertyDef> stored = repository_.propertyByUid(s, propertyUid);
    if (!stored) throw PageOpException(PageOpException::kMissing);
    std::optional<PropertyDef::Time> deletedAt;
    if (deleted) deletedAt = repository_.now();
    PropertyDef::Changes changes;
    // The outer optional says that the field changes, the inner one holds its new value. Emplacing
    // an empty time therefore clears the deletion mark instead of leaving it as it was.
    changes.deletedAt.emplace(deletedAt);
    const PropertyDef saved = repository_.updateProperty(s, stored->copyWith(std::move(changes)));
    // Works from the saved definition, so it has to follow the update.
    repository_.reencodeValues(s, saved);
  });
}

QCoro::Task<void> EditCollectionSchema::reorderProperties(std::string collectionUid,
                                                          std::vector<std::string> orderedUids) {
  std::string label = kLabel;
  auto body = [this, collectionUid = std::move(collectionUid), orderedUids = std::move(orderedUids)](SqlSession& s) {
    reorderPropertiesIn(s, collectionUid, orderedUids);
  };
  auto task = unitOfWork_.runLabelled(std::move(label), std::move(body));
  co_await std::move(task);
}

void EditCollectionSchema::reorderPropertiesIn(SqlSession& session, const std::string& collectionUid,
                                               const std::vector<std::string>& orderedUids) const {
  UnitOfWork::nested(session, [&](SqlSession& s) {
    const std::vector<PropertyDef> stored = repository_.propertiesOf(s, collectionUid, true);
    // Points into stored, which must stay unchanged until the loop below is done.
    std::vector<const PropertyDef*> order;
    std::set<std::string> placed;
    // Unknown uids and repeats are skipped, and properties the caller left out follow in stored
    // order. With A, B, C, D stored, a request for C, X, A, C gives C, A, B, D.
    for (const std::string& uid : orderedUids) {
      const auto found = std::find_if(stored.begin(), stored.end(), [&](const PropertyDef& p) { return p.uid == uid; });
      if (found != stored.end() && placed.insert(uid).second) order.push_back(&*found);
    }
    for (const PropertyDef& property : stored) {
      if (!placed.count(property.uid)) order.push_back(&property);
    }
    const std::vector<std::string> keys = SortKey::spread(static_cast<int>(order.size()));
    for (std::size_t i = 0; i < order.size(); ++i) {
      // Only properties whose key differs are written, so repeating an order whose keys already
      // match changes nothing.
      if (order[i]->sortKey != keys[i]) repository_.updateProperty(s, order[i]->copyWith({.sortKey = keys[i]}));
    }
  });
}

}  // namespace vellumo
