// Small stand-ins for what the page operations need of the collection store
// and of the pages feature's duplicate operation. Both write real rows, so a
// rolled-back operation shows that their writes went too.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "store/pages/collection_schema_purge.h"
#include "store/pages/collection_view_adder.h"
#include "store/engine/new_id.h"
#include "store/pages/page_duplicator.h"
#include "store/write/page_op_exception.h"
#include "store/pages/page_repository.h"
#include "store/engine/sql_session.h"
#include "store/write/unit_of_work.h"

namespace vellumo::testing {

class FakeViewAdder final : public CollectionViewAdder {
 public:
  void addFirstView(SqlSession& session, const std::string& collectionUid, const std::string& name) const override {
    session.execute(
        "INSERT INTO views (uid, collection_uid, name, type, sort_key, updated_at, hlc) "
        "VALUES (?, ?, ?, 'table', 'a0', 1, 'h')",
        {newId(), collectionUid, name});
  }
};

// Copies the page alone (no subtree, no blocks) the way the request asks.
class FakeDuplicator final : public PageDuplicator {
 public:
  explicit FakeDuplicator(const PageRepository& pages) : pages_(pages) {}
  Page duplicate(SqlSession& session, const DuplicateRequest& request) const override {
    return UnitOfWork::nested(session, [&](SqlSession& s) {
      const std::optional<Page> source = pages_.byUid(s, request.pageUid);
      if (!source || source->isTrashed()) throw PageOpException(PageOpException::kMissing);
      {
        const std::lock_guard lock(mutex_);
        requests_.push_back(request);
      }
      return pages_.create(s, {.kind = source->kind,
                               .title = request.title(source->title, true),
                               .parentUid = source->parentUid,
                               .collectionUid = source->collectionUid,
                               .icon = source->icon,
                               .isTemplate = request.templateFlag.value_or(source->isTemplate)});
    });
  }
  std::vector<DuplicateRequest> requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  const PageRepository& pages_;
  mutable std::mutex mutex_;
  mutable std::vector<DuplicateRequest> requests_;
};

// Records which collections lost their schema, in call order.
class RecordingSchemaPurge final : public CollectionSchemaPurge {
 public:
  void purgeCollectionSchema(SqlSession& session, const std::vector<std::string>& collectionUids) const override {
    // Proves the call comes before the pages go: the collections still exist.
    for (const std::string& uid : collectionUids) {
      if (session.select("SELECT uid FROM pages WHERE uid = ?", {uid}).empty()) throw std::logic_error("page gone");
    }
    const std::lock_guard lock(mutex_);
    calls_.push_back(collectionUids);
  }
  std::vector<std::vector<std::string>> calls() const {
    const std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  mutable std::mutex mutex_;
  mutable std::vector<std::vector<std::string>> calls_;
};

}  // namespace vellumo::testing
