/*
 * Builds ready-made collections as sequences of repository writes on a single session. create runs
 * the work as a labelled unit; createIn checks the parent, gathers the titles in use into a Run
 * and hands it to the builder chosen by kind. A builder makes the collection page first, then
 * properties with their options, then views, because views refer to properties by the uids the
 * earlier steps return. The projects builder may call the tasks builder on the same Run, so both
 * share parent and names. The meetings builder goes on to write a template entry and saves the
 * collection again to point at it.
 */
#include "store/collections/collection_starters.h"

#include <algorithm>

#include "model/collections/property_config.h"
#include "model/properties/property_value.h"
#include "model/collections/relative_range.h"
#include "model/blocks/block.h"
#include "platform/clock.h"
#include "store/collections/collection_repository.h"
#include "store/collections/edit_collection_schema.h"
#include "store/engine/app_database.h"
#include "store/engine/new_id.h"
#include "store/pages/page_list_queries.h"
#include "store/pages/page_repository.h"
#include "store/sort_key/sort_key.h"
#include "store/write/page_op_exception.h"
#include "store/write/save_blocks.h"
#include "store/write/unit_of_work.h"

namespace vellumo {
namespace {

using Json = nlohmann::ordered_json;
using Option = CollectionStarters::StarterOption;

constexpr const char* kGray = "gray";
constexpr const char* kBlue = "blue";
constexpr const char* kGreen = "green";
constexpr const char* kYellow = "yellow";
constexpr const char* kPink = "pink";
constexpr const char* kOrange = "orange";
constexpr const char* kLilac = "lilac";
// The rating options: one to five stars.
constexpr const char* kStar = "\xE2\x98\x85";  // U+2605
constexpr int kMaxStars = 5;

// Both keys are written out even when false, so a starter's date property states its settings in
// full.
Json dateConfig(bool hasEnd, bool hasTime) {
  return Json{{PropertyConfig::kHasEnd, hasEnd}, {PropertyConfig::kHasTime, hasTime}};
}

// Appends the whole byte sequence each time, so a multi-byte character stays intact: the
// three-byte star repeated 5 times gives 15 bytes. Zero times gives an empty string.
std::string repeated(const char* text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// The uid of the first option of `options` in `group`.
std::string firstInGroup(const std::vector<PropertyOption>& options, StatusGroup group) {
  const auto found = std::find_if(options.begin(), options.end(),
                                  [group](const PropertyOption& o) { return o.statusGroup == group; });
  // No match gives an empty uid rather than an error. The tasks builder asks for the done group,
  // to which it has just given an option.
  return found == options.end() ? std::string() : found->uid;
}

// The first views of a collection with a status: a list grouped by it, then
// the table.
std::vector<CollectionStarters::StarterView> byStatusThenTable(const StarterTexts& t, const std::string& statusUid) {
  // The grouped view stores the status property's uid, so that property has to exist before this
  // is called.
  return {{t.groupedView, ViewType::list, CollectionStarters::groupedView(statusUid)},
          {t.tableView, ViewType::table, CollectionViewConfig::empty()}};
}

}  // namespace

// What one starter run shares between its steps: the session, the texts,
// the parent and the names in use, which grow as collections are made.
struct CollectionStarters::Run {
  // The first three members are references to what createIn was given, so a Run must not outlive
  // that call. Only the set of names belongs to the Run itself.
  SqlSession& session;
  const StarterTexts& texts;
  const std::optional<std::string>& parentUid;
  std::set<std::string> names;
};

QCoro::Task<Page> CollectionStarters::create(StarterKind kind, std::optional<std::string> parentUid,
                                             std::optional<std::string> link, StarterTexts texts) {
  std::string label = kLabel;
  // The request is moved into the closure, which then owns the strings createIn takes by
  // reference. The service itself is captured by pointer and has to stay alive until the write has
  // finished.
  auto body = [this, kind, parentUid = std::move(parentUid), link = std::move(link),
               texts = std::move(texts)](SqlSession& session) {
    return createIn(session, kind, parentUid, link, texts);
  };
  auto task = unitOfWork_.runLabelled(std::move(label), std::move(body));
  Page made = co_await std::move(task);
  co_return made;
}

// Usable on a session whose unit is already running, which is how create calls it. The parent is
// checked before anything is written.
Page CollectionStarters::createIn(SqlSession& session, StarterKind kind, const std::optional<std::string>& parentUid,
                                  const std::optional<std::string>& link, const StarterTexts& texts) const {
  return UnitOfWork::nested(session, [&](SqlSession& s) {
    if (parentUid) {
      const std::optional<Page> parent = pages_.byUid(s, *parentUid);
      // A trashed parent counts as missing. This test comes first, so a trashed collection given
      // as parent reports the missing parent, not the attempt to nest into a collection.
      if (!parent || parent->isTrashed()) throw PageOpException(PageOpException::kParentMissing);
      if (parent->isCollection()) throw PageOpException(PageOpException::kIntoCollection);
    }
    Run run{s, texts, parentUid, {}};
    // Read once, before the first page is made. Titles the run adds later reach the set through
    // uniqueName, so the two collections of a projects starter cannot end up with the same name.
    for (const Page& collection : LivePages::liveCollections(s)) run.names.insert(collection.title);
    switch (kind.value()) {
      case StarterKind::tasks: return tasks(run);
      case StarterKind::projects: return projects(run, link);
      case StarterKind::readings: return readings(run);
      case StarterKind::meetings: return meetings(run);
    }
    // Reached only by a kind that none of the cases handles; each case returns.
    throw PageOpException(PageOpException::kType);
  });
}

// Recognises the collection by the starter key in its config and ignores the title. A tasks
// collection made along with a projects starter matches too, since it comes from the same builder.
// When several match, the first in the order of liveCollections is taken.
QCoro::Task<std::optional<Page>> CollectionStarters::findTasksCollection() {
  const std::string tasksKey(StarterKind(StarterKind::tasks).key());
  auto task = database_.run([tasksKey](SqlSession& s) -> std::optional<Page> {
    for (Page& collection : LivePages::liveCollections(s)) {
      if (collection.collectionConfig && collection.collectionConfig->starter == tasksKey) return collection;
    }
    return std::nullopt;
  });
  std::optional<Page> found = co_await std::move(task);
  co_return found;
}

std::string CollectionStarters::uniqueName(const StarterTexts& texts, const std::string& name,
                                           std::set<std::string>& names) {
  std::string unique = name;
  // Numbering starts at 2, as the bare name counts as the first. With the name and numbered(name,
  // 2) both taken, the loop stops at numbered(name, 3). It ends only because numbered gives a
  // different text for each n, and the comparison is exact, so names differing in case do not
  // clash.
  for (int n = 2; names.contains(unique); ++n) unique = texts.numbered(name, n);
  names.insert(unique);
  return unique;
}

CollectionViewConfig CollectionStarters::groupedView(const std::string& statusPropertyUid) {
  CollectionViewConfig config;
  config.group = BoardGroupConfig{.property = statusPropertyUid, .order = {}, .hidden = {}, .hideEmpty = true};
  return config;
}

// The key stored here is what findTasksCollection later compares, so it must come from
// StarterKind::key in both places.
Page CollectionStarters::createCollection(SqlSession& session, const std::string& name, StarterKind kind,
                                          const std::optional<std::string>& parentUid) const {
  return pages_.create(session, {.kind = PageKind::collection,
                                 .title = name,
                                 .parentUid = parentUid,
                                 .collectionConfig = CollectionConfig{.starter = std::string(kind.key())}});
}

std::pair<PropertyDef, std::vector<PropertyOption>> CollectionStarters::addProperty(
    SqlSession& session, const std::string& collectionUid, const std::string& name, PropertyType type,
    nlohmann::ordered_json config, const std::vector<StarterOption>& options) const {
  // The property is written first because each option is stored under its uid. The options come
  // back in the order they were given, each with the uid needed to refer to it in a filter.
  PropertyDef property = collections_.addProperty(session, collectionUid, std::move(config), name, type);
  std::vector<PropertyOption> added;
  for (const StarterOption& option : options) {
    added.push_back(collections_.addOption(session, option.name, property.uid, option.group, option.color));
  }
  return {std::move(property), std::move(added)};
}

void CollectionStarters::addViews(SqlSession& session, const std::string& collectionUid,
                                  const std::vector<StarterView>& views) const {
  for (const StarterView& view : views) collections_.addView(session, collectionUid, view.config, view.name, view.type);
}

// Also called by the projects builder with its own Run, in which case the tasks collection lands
// beside the projects collection under the same parent.
Page CollectionStarters::tasks(Run& run) const {
  SqlSession& s = run.session;
  const StarterTexts& t = run.texts;
  Page collection = createCollection(s, uniqueName(t, t.tasks, run.names), StarterKind::tasks, run.parentUid);
  // The options are kept along with the property because the due view below filters by the uid of
  // the done option, not by its name.
  const auto [status, statusOptions] =
      addProperty(s, collection.uid, t.status, PropertyType::status, Json::object(),
                  {{t.todo, kGray, StatusGroup::todo}, {t.doing, kBlue, StatusGroup::doing},
                   {t.done, kGreen, StatusGroup::done}});
  const PropertyDef date = addProperty(s, collection.uid, t.tasksDate, PropertyType::date, dateConfig(false, false)).first;
  addProperty(s, collection.uid, t.tasksSelect, PropertyType::select, Json::object(),
              {{t.tasksSelect1, kPink, {}}, {t.tasksSelect2, kYellow, {}}, {t.tasksSelect3, kGreen, {}}});
  // Due today or earlier and not done: the done option of the starter, so
  // an option added to the done group later still shows.
  CollectionViewConfig due;
  // The date filter stores the key of the relative range "today" and not a calendar date, so no
  // fixed day is written into the view.
  due.filters = {
      {.property = date.uid, .op = FilterOp::onOrBefore, .value = Json{{"range", std::string(RelativeRange(RelativeRange::today).key())}}},
      {.property = status.uid, .op = FilterOp::notEquals, .value = Json(firstInGroup(statusOptions, StatusGroup::done))}};
  due.sorts = {{.property = date.uid, .descending = false}};
  // The due view is added after the two common ones, so it comes third.
  std::vector<StarterView> views = byStatusThenTable(t, status.uid);
  views.push_back({t.tasksDueView, ViewType::list, std::move(due)});
  addViews(s, collection.uid, views);
  return collection;
}

Page CollectionStarters::projects(Run& run, const std::optional<std::string>& link) const {
  SqlSession& s = run.session;
  const StarterTexts& t = run.texts;
  Page collection = createCollection(s, uniqueName(t, t.projects, run.names), StarterKind::projects, run.parentUid);
  const PropertyDef status =
      addProperty(s, collection.uid, t.status, PropertyType::status, Json::object(),
                  {{t.projectsTodo1, kGray, StatusGroup::todo}, {t.doing, kBlue, StatusGroup::doing},
                   {t.projectsTodo2, kOrange, StatusGroup::todo}, {t.done, kGreen, StatusGroup::done}})
          .first;
  addProperty(s, collection.uid, t.projectsDates, PropertyType::date, dateConfig(true, false));
  std::string tasksUid;
  if (link) {
    // Any live collection is accepted as the target, whichever starter made it, if any. A refusal
    // here comes after the projects page and two of its properties were written, so it relies on
    // the surrounding unit to undo them.
    const std::optional<Page> target = pages_.byUid(s, *link);
    if (!target || !target->isCollection() || target->isTrashed()) {
      throw PageOpException(PageOpException::kRelationTarget);
    }
    // The link adds a property to a collection the user already has, which
    // must stay within the limit every other way of adding one keeps.
    if (collections_.propertiesOf(s, target->uid).size() >= EditCollectionSchema::kMaxLiveProperties) {
      // A collection exactly at the limit is refused, since the relation back to projects would be
      // one more. One property below the limit is still accepted and is then full.
      throw PageOpException(PageOpException::kTooManyProperties);
    }
    tasksUid = target->uid;
  } else {
    // Passing the same run means the title just taken by the projects collection is also avoided
    // here.
    tasksUid = tasks(run).uid;
  }
  // Each relation names the other's uid, which neither has before it is created, so linking takes
  // three writes. This one is made without a partner, the next names this one as its partner, and
  // the update then fills in the missing half. Without the update only the tasks side would know
  // its counterpart.
  const PropertyDef toTasks = addProperty(s, collection.uid, t.tasks, PropertyType::relation,
                                          PropertyConfig::relation(tasksUid)).first;
  const PropertyDef toProjects = addProperty(s, tasksUid, t.tasksRelation, PropertyType::relation,
                                             PropertyConfig::relation(collection.uid, toTasks.uid)).first;
  collections_.updateProperty(s, toTasks.copyWith({.config = PropertyConfig::relation(tasksUid, toProjects.uid)}));
  addViews(s, collection.uid, byStatusThenTable(t, status.uid));
  return collection;
}

Page CollectionStarters::readings(Run& run) const {
  SqlSession& s = run.session;
  const StarterTexts& t = run.texts;
  Page collection = createCollection(s, uniqueName(t, t.readings, run.names), StarterKind::readings, run.parentUid);
  addProperty(s, collection.uid, t.readingsText, PropertyType::text);
  addProperty(s, collection.uid, t.select, PropertyType::select, Json::object(),
              {{t.readings1, kBlue, {}}, {t.readings2, kYellow, {}}, {t.readings3, kPink, {}}, {t.readings4, kLilac, {}}});
  const PropertyDef status =
      addProperty(s, collection.uid, t.status, PropertyType::status, Json::object(),
                  {{t.readingsTodo, kGray, StatusGroup::todo}, {t.readingsDoing, kBlue, StatusGroup::doing},
                   {t.readingsDone, kGreen, StatusGroup::done}})
          .first;
  std::vector<StarterOption> stars;
  // Gives options of one star up to five, in rising order, with neither colour nor group. For n =
  // 3 the name is three stars.
  for (int n = 1; n <= kMaxStars; ++n) stars.push_back({repeated(kStar, n), {}, {}});
  addProperty(s, collection.uid, t.rating, PropertyType::select, Json::object(), stars);
  addProperty(s, collection.uid, t.url, PropertyType::url);
  addViews(s, collection.uid, byStatusThenTable(t, status.uid));
  return collection;
}

Page CollectionStarters::meetings(Run& run) const {
  SqlSession& s = run.session;
  const StarterTexts& t = run.texts;
  const Page collection = createCollection(s, uniqueName(t, t.meetings, run.names), StarterKind::meetings, run.parentUid);
  const PropertyDef date = addProperty(s, collection.uid, t.meetingsDate, PropertyType::date, dateConfig(false, true)).first;
  // Created without options, unlike the select property that follows.
  addProperty(s, collection.uid, t.meetingsPeople, PropertyType::multiSelect);
  addProperty(s, collection.uid, t.select, PropertyType::select, Json::object(),
              {{t.meetings1, kBlue, {}}, {t.meetings2, kGreen, {}}, {t.meetings3, kOrange, {}}});
  // The list is not grouped, as this starter has no status property; it is sorted by the meeting
  // date, latest first.
  CollectionViewConfig newestFirst;
  newestFirst.sorts = {{.property = date.uid, .descending = true}};
  addViews(s, collection.uid,
           {{t.meetingsView, ViewType::list, std::move(newestFirst)},
            {t.tableView, ViewType::table, CollectionViewConfig::empty()}});
  // The template needs the collection as its parent, and the collection's config needs the
  // template's uid, so the collection is created first and saved a second time below.
  const Page meetingTemplate = addMeetingTemplate(s, collection, date, t);
  // Saved from the stored row: a save writes back every field of the page.
  const std::optional<Page> stored = pages_.byUid(s, collection.uid);
  // This config replaces the one written at creation, so the starter key has to be given again or
  // it would be lost.
  CollectionConfig config{.defaultTemplate = meetingTemplate.uid, .starter = std::string(StarterKind(StarterKind::meetings).key())};
  // Answers the page from this save, because the copy made at the start does not name the default
  // template.
  return pages_.save(s, stored.value_or(collection).copyWith({.collectionConfig = Set(std::optional(config))}));
}

// The entry is an ordinary page with the collection as both parent and owning collection, marked
// as a template. `date` must be a property of that same collection.
Page CollectionStarters::addMeetingTemplate(SqlSession& session, const Page& collection, const PropertyDef& date,
                                            const StarterTexts& texts) const {
  const Page made = pages_.create(session, {.kind = PageKind::page,
                                            .title = texts.templateTitle,
                                            .parentUid = collection.uid,
                                            .collectionUid = collection.uid,
                                            .isTemplate = true});
  collections_.setValue(session, made.uid, date, PropertyValue(DateValue::today()));
  struct Spec {
    const char* type;
    const std::string* text;
    Json props;
  };
  // The table order is the order of the blocks, and a null text makes an empty block. It must hold
  // exactly kTemplateBlocks entries: one too many does not compile, while one too few leaves a
  // last entry with a null type.
  const Spec specs[kTemplateBlocks] = {{"heading2", &texts.templateHeading1, Json::object()},
                                       {"bulleted", nullptr, Json::object()},
                                       {"heading2", &texts.templateHeading2, Json::object()},
                                       {"paragraph", nullptr, Json::object()},
                                       {"heading2", &texts.templateHeading3, Json::object()},
                                       {"todo", nullptr, Json{{"checked", false}}}};
  // One key per block, matched to the table by index in the loop below.
  const std::vector<std::string> keys = SortKey::spread(kTemplateBlocks);
  // Read once, so all blocks carry the same created and updated time.
  const Block::Time now = pages_.clock().now();
  BlockChanges changes{.pageUid = made.uid};
  for (int i = 0; i < kTemplateBlocks; ++i) {
    const Spec& spec = specs[i];
    changes.upserted.push_back(Block{.uid = newId(),
                                     .pageUid = made.uid,
                                     .sortKey = keys[i],
                                     .depth = 0,
                                     .type = spec.type,
                                     .text = spec.text ? BlockText::normalize({TextRun(*spec.text)}) : BlockText(),
                                     .props = spec.props,
                                     .createdAt = now,
                                     .updatedAt = now,
                                     .hlc = ""});
  }
  // The blocks go out as one change set on the caller's session, so they are part of the same unit
  // as the template page.
  blocks_.write(session, changes);
  return made;
}

}  // namespace vellumo
