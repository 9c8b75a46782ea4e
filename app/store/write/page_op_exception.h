// PageOpException: a page operation refused its input. The unit of work
// passes it through unlogged and rolls back, so nothing of the operation is
// written; screens act on its code.
#pragma once

#include <string>

#include "store/write/app_failure.h"

namespace vellumo {

class PageOpException : public AppFailure {
 public:
  // The page (or template) to act on is gone, or is not what the operation
  // needs (a template that is not one or is trashed; an entry to save as a
  // template that is no live, non-template entry).
  static constexpr const char* kMissing = "missing";
  // A move would put a page under itself or one of its descendants.
  static constexpr const char* kIntoItself = "into_itself";
  // The requested parent does not exist or is in the trash.
  static constexpr const char* kParentMissing = "parent_missing";
  // A page that is no entry of the collection would go into it, or a
  // collection into a collection.
  static constexpr const char* kIntoCollection = "into_collection";
  // A move would take an entry out of its collection.
  static constexpr const char* kEntry = "entry";
  // The collection of a new entry is gone, no collection or trashed.
  static constexpr const char* kCollectionMissing = "collection_missing";
  // Full width was asked for a collection.
  static constexpr const char* kCollection = "collection";
  // A collection would get more live properties than it may hold.
  static constexpr const char* kTooManyProperties = "too_many_properties";
  // A property of a type this build cannot store.
  static constexpr const char* kType = "type";
  // A relation would point at a page that is no live collection, or a
  // relation value at a page outside its target collection.
  static constexpr const char* kRelationTarget = "relation_target";
  // A property's type cannot change from or to this one (relation, created
  // or edited time, an unsupported type).
  static constexpr const char* kTypeFixed = "type_fixed";

  explicit PageOpException(const std::string& code) : AppFailure(code, "page operation refused: " + code) {}
};

}  // namespace vellumo
