// RelationEditor: sets the targets of one entry's relation value and keeps
// the mirrored links of a two-way relation in step.
//
// Runs on the database worker inside the caller's "collections" unit of
// work; a refused target throws PageOpException "relation_target" and the
// caller's rollback undoes the links added before it.
#pragma once

#include <string>
#include <vector>

#include "model/collections/property_def.h"

namespace vellumo {

class CollectionRepository;
class SqlSession;

class RelationEditor {
 public:
  // Borrows `repository`, which must outlive this object.
  explicit RelationEditor(const CollectionRepository& repository) : repository_(repository) {}
  RelationEditor(const RelationEditor&) = delete;
  RelationEditor& operator=(const RelationEditor&) = delete;

  // Links the entry to exactly `targetUids` through `property`: new targets
  // are appended in request order (each once) and must be entries of the
  // relation's target collection that are not in the trash; targets that
  // stay keep their place. A link to a page in the trash is kept even when
  // it is not asked for, so restoring the page shows it again. With a pair,
  // each added or removed link is mirrored from the target back to the entry.
  void setTargets(SqlSession& session, const std::string& pageUid, const PropertyDef& property,
                  const std::vector<std::string>& targetUids) const;

 private:
  const CollectionRepository& repository_;
};

}  // namespace vellumo
