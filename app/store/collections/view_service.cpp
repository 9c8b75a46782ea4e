/*
 * Wraps each change to a view in a lambda that runs as one unit of work, and awaits its result.
 * The lambdas own their arguments and borrow the repository by pointer. Copying, deleting and
 * restoring load the stored view inside the same unit that writes, so a missing view ends the
 * operation before anything is saved. New and copied views both go through addView, while
 * deleteView and restoreView differ only in the flag they give setDeleted.
 */
#include "store/collections/view_service.h"

#include "store/collections/collection_repository.h"
#include "store/write/page_op_exception.h"
#include "store/write/unit_of_work.h"

namespace vellumo {
namespace {

constexpr const char* kViewLabel = "collections";

// Does not look at deletedAt, and restoreView depends on that: it has to load a view that is
// already marked deleted.
CollectionView existingView(const CollectionRepository& repository, SqlSession& session, const std::string& uid) {
  auto view = repository.viewByUid(session, uid);
  if (!view) throw PageOpException(PageOpException::kMissing);
  return std::move(*view);
}

}  // namespace

QCoro::Task<CollectionView> ViewService::createView(std::string collectionUid, std::string name,
                                                    ViewType type) const {
  auto body = [repository = &repository_, collectionUid = std::move(collectionUid), name = std::move(name),
               type](SqlSession& session) {
    CollectionViewConfig config;
    // The columns follow the order in which the properties are returned. A collection without
    // properties gets a view with no columns.
    for (const auto& property : repository->propertiesOf(session, collectionUid)) {
      config.columns.push_back(ViewColumn{property.uid, true, std::nullopt});
    }
    return repository->addView(session, collectionUid, std::move(config), name, type);
  };
  auto task = unitOfWork_.runLabelled(kViewLabel, std::move(body));
  CollectionView created = co_await std::move(task);
  co_return created;
}

QCoro::Task<CollectionView> ViewService::duplicateView(std::string name, std::string sourceViewUid) const {
  auto body = [repository = &repository_, name = std::move(name),
               sourceViewUid = std::move(sourceViewUid)](SqlSession& session) {
    const CollectionView source = existingView(*repository, session, sourceViewUid);
    // Only the collection, configuration and type come from the source. Its deletion mark is not
    // passed on.
    return repository->addView(session, source.collectionUid, source.config, name, source.type);
  };
  auto task = unitOfWork_.runLabelled(kViewLabel, std::move(body));
  CollectionView copy = co_await std::move(task);
  co_return copy;
}

QCoro::Task<CollectionView> ViewService::saveView(CollectionView view) const {
  // `sorts` refers into `view`, so the trimming has to happen before the lambda takes the view
  // over. Extra sorts are cut from the end, which keeps the first ones.
  auto& sorts = view.config.sorts;
  if (sorts.size() > CollectionViewConfig::kMaxSorts) sorts.resize(CollectionViewConfig::kMaxSorts);
  auto body = [repository = &repository_, view = std::move(view)](SqlSession& session) {
    return repository->saveView(session, view);
  };
  auto task = unitOfWork_.runLabelled(kViewLabel, std::move(body));
  CollectionView saved = co_await std::move(task);
  co_return saved;
}

QCoro::Task<void> ViewService::deleteView(std::string viewUid) const {
  auto task = setDeleted(std::move(viewUid), true);
  co_await std::move(task);
}

QCoro::Task<void> ViewService::restoreView(std::string viewUid) const {
  auto task = setDeleted(std::move(viewUid), false);
  co_await std::move(task);
}

QCoro::Task<void> ViewService::setDeleted(std::string viewUid, bool deleted) const {
  auto body = [repository = &repository_, viewUid = std::move(viewUid), deleted](SqlSession& session) {
    CollectionView view = existingView(*repository, session, viewUid);
    // The rest of the loaded view is saved back unchanged. Deleting a view a second time replaces
    // the earlier time with the present one, and restoring sets the field to none.
    view.deletedAt = deleted ? std::optional<CollectionView::Time>(repository->now()) : std::nullopt;
    repository->saveView(session, view);
  };
  auto task = unitOfWork_.runLabelled(kViewLabel, std::move(body));
  co_await std::move(task);
}

}  // namespace vellumo
