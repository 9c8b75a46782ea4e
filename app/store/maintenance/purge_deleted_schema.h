// PurgeDeletedSchema: deletes for good the properties, options and views
// that were soft-deleted before the purge cutoff (purge_cutoff.h), in one
// write labelled "collections". A purged relation property takes its pair
// with it, even when the pair itself is live.
#pragma once

#include <QCoroTask>

namespace vellumo {

class SqlSession;
class StoreContext;
class UnitOfWork;

class PurgeDeletedSchema {
 public:
  static constexpr const char* kLabel = "collections";

  // Borrows both, which must outlive this object.
  PurgeDeletedSchema(const StoreContext& context, UnitOfWork& unitOfWork) : context_(context), unitOfWork_(unitOfWork) {}
  PurgeDeletedSchema(const PurgeDeletedSchema&) = delete;
  PurgeDeletedSchema& operator=(const PurgeDeletedSchema&) = delete;

  // Answers the number of distinct properties (pairs included), options and
  // views removed. Failures surface as StoreWriteFailure; nothing of the
  // write remains.
  QCoro::Task<int> call();
  // The same on the worker, inside the caller's transaction on `session`.
  int write(SqlSession& session) const;

 private:
  const StoreContext& context_;
  UnitOfWork& unitOfWork_;
};

}  // namespace vellumo
