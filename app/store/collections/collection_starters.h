// CollectionStarters: ready collections made in one write labelled
// "collections": tasks, projects (linked both ways to a tasks collection),
// readings and meetings (with a template entry), each with its named
// properties, coloured options, date settings and views.
//
// Failures of the request are PageOpException codes thrown inside the
// write, which is rolled back whole: "parent_missing", "into_collection",
// "relation_target", "too_many_properties". Any other failure is logged
// under "collections" and surfaces as StoreWriteFailure; nothing of the
// starter remains either way.
#pragma once

#include <QCoroTask>

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/collections/collection_view_config.h"
#include "model/collections/property_def.h"
#include "model/properties/property_option.h"
#include "model/properties/property_type.h"
#include "model/collections/starter_kind.h"
#include "model/collections/starter_texts.h"
#include "model/properties/status_group.h"
#include "model/collections/view_type.h"
#include "store/pages/page.h"

namespace vellumo {

class AppDatabase;
class CollectionRepository;
class PageRepository;
class SaveBlocks;
class SqlSession;
class UnitOfWork;

class CollectionStarters {
 public:
  static constexpr const char* kLabel = "collections";
  // The meetings template holds this many blocks.
  static constexpr int kTemplateBlocks = 6;

  // An option a starter gives a property, in order.
  struct StarterOption {
    std::string name;
    std::optional<std::string> color;  // an annotation colour name
    std::optional<StatusGroup> group;  // status options only
  };
  // A view a starter gives its collection, in order.
  struct StarterView {
    std::string name;
    ViewType type;
    CollectionViewConfig config;
  };

  // Borrows all five, which must outlive this object.
  CollectionStarters(AppDatabase& database, const PageRepository& pages, const CollectionRepository& collections,
                     SaveBlocks& blocks, UnitOfWork& unitOfWork)
      : database_(database), pages_(pages), collections_(collections), blocks_(blocks), unitOfWork_(unitOfWork) {}
  CollectionStarters(const CollectionStarters&) = delete;
  CollectionStarters& operator=(const CollectionStarters&) = delete;

  // The starter of `kind` under `parentUid` (none: at the top level), named
  // uniquely among the live collections. For projects, `link` names the
  // tasks collection to link to; without it a tasks collection is made too.
  // Answers the starter's collection (projects for projects).
  QCoro::Task<Page> create(StarterKind kind, std::optional<std::string> parentUid, std::optional<std::string> link,
                           StarterTexts texts);
  Page createIn(SqlSession& session, StarterKind kind, const std::optional<std::string>& parentUid,
                const std::optional<std::string>& link, const StarterTexts& texts) const;

  // The first live collection, by title, that was made by the tasks
  // starter; none when there is none.
  QCoro::Task<std::optional<Page>> findTasksCollection();

  // `name` when `names` lacks it, otherwise the first of texts.numbered(name,
  // 2), (name, 3) … that `names` lacks. The result joins `names`.
  static std::string uniqueName(const StarterTexts& texts, const std::string& name, std::set<std::string>& names);
  // A list view's config grouped by the status property, empty groups
  // hidden, with nothing else set.
  static CollectionViewConfig groupedView(const std::string& statusPropertyUid);

  // The collection page titled `name` with `kind` as the starter of its
  // config, after the last child of the parent (or at the top level).
  Page createCollection(SqlSession& session, const std::string& name, StarterKind kind,
                        const std::optional<std::string>& parentUid) const;
  // A property with `config`, then its options in order.
  std::pair<PropertyDef, std::vector<PropertyOption>> addProperty(SqlSession& session, const std::string& collectionUid,
                                                                  const std::string& name, PropertyType type,
                                                                  nlohmann::ordered_json config = nlohmann::ordered_json::object(),
                                                                  const std::vector<StarterOption>& options = {}) const;
  void addViews(SqlSession& session, const std::string& collectionUid, const std::vector<StarterView>& views) const;

 private:
  struct Run;
  Page tasks(Run& run) const;
  Page projects(Run& run, const std::optional<std::string>& link) const;
  Page readings(Run& run) const;
  Page meetings(Run& run) const;
  // The meetings template entry with its date of today and its blocks.
  Page addMeetingTemplate(SqlSession& session, const Page& collection, const PropertyDef& date,
                          const StarterTexts& texts) const;

  AppDatabase& database_;
  const PageRepository& pages_;
  const CollectionRepository& collections_;
  SaveBlocks& blocks_;
  UnitOfWork& unitOfWork_;
};

}  // namespace vellumo
