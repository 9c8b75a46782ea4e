// The starters on a real database: what each one writes, read back with the
// sqlite3 tool; names numbered against the live collections; projects linked
// both ways to a new or an existing tasks collection; the tasks' due view
// run as a query; and failures, refused or injected at any written row or at
// the commit, leaving nothing behind.
#include <gtest/gtest.h>

#include <map>

#include "model/properties/date_text.h"
#include "model/collections/property_config.h"
#include "store/collections/collection_view_query.h"
#include "store/fault_vfs.h"
#include "store/new_collection_fixture.h"
#include "store/write/page_op_exception.h"
#include "support/scoped_time_zone.h"

namespace vellumo::testing {
namespace {

using Json = nlohmann::ordered_json;

// The English names, as the core catalogue gives them.
StarterTexts englishTexts() {
  StarterTexts t;
  t.tasks = "Tasks", t.projects = "Projects", t.readings = "Reading list", t.meetings = "Meetings";
  t.status = "Status", t.todo = "To do", t.doing = "In progress", t.done = "Done";
  t.tasksDate = "Due date", t.tasksSelect = "Priority";
  t.tasksSelect1 = "High", t.tasksSelect2 = "Medium", t.tasksSelect3 = "Low";
  t.projectsTodo1 = "Planned", t.projectsTodo2 = "Paused", t.projectsDates = "Timeline", t.tasksRelation = "Project";
  t.readingsText = "Author", t.select = "Type";
  t.readings1 = "Book", t.readings2 = "Article", t.readings3 = "Video", t.readings4 = "Podcast";
  t.readingsTodo = "Want to read", t.readingsDoing = "Reading", t.readingsDone = "Read";
  t.rating = "Rating", t.url = "Link";
  t.meetingsDate = "Date", t.meetingsPeople = "Attendees";
  t.meetings1 = "One-on-one", t.meetings2 = "Team", t.meetings3 = "Client";
  t.groupedView = "By status", t.tableView = "Table", t.meetingsView = "List", t.tasksDueView = "Due today";
  t.templateTitle = "Meeting notes";
  t.templateHeading1 = "Agenda", t.templateHeading2 = "Decisions", t.templateHeading3 = "Next steps";
  t.numbered = [](const std::string& name, int n) { return name + " " + std::to_string(n); };
  return t;
}

constexpr const char* kEmptyView =
    R"({"properties":[],"filters":[],"sorts":[],"group":null,"cardPreview":"none","wrapCells":false})";

std::string groupedBy(const std::string& status) {
  return R"({"properties":[],"filters":[],"sorts":[],"group":{"property":")" + status +
         R"(","order":[],"hidden":[],"hideEmpty":true},"cardPreview":"none","wrapCells":false})";
}

class CollectionStartersTest : public NewCollectionStoreTest {
 protected:
  Page create(StarterKind kind, std::optional<std::string> parent = std::nullopt,
              std::optional<std::string> link = std::nullopt) {
    return awaitTask(starters->create(kind, std::move(parent), std::move(link), englishTexts()));
  }
  // The code of the refusal a create ends with ("" when it succeeds).
  std::string refusal(StarterKind kind, std::optional<std::string> parent, std::optional<std::string> link = {}) {
    try {
      create(kind, std::move(parent), std::move(link));
    } catch (const AppFailure& failure) {
      return failure.code();
    }
    return "";
  }

  // The collection as the sqlite3 tool reads it: the page, its properties
  // with their options, its views, and its entries with their values and
  // blocks, every uid replaced by "<" + the name or title it names + ">".
  std::vector<std::string> describe(const std::string& uid) {
    const std::string where = "'" + uid + "'";
    const Json rows = cliQuery(file(), R"(
      SELECT line FROM (
        SELECT 0 AS part, '' AS k1, '' AS k2, 'collection ' || title || ' in ' || coalesce(parent_uid, '-') || ' ' ||
               kind || ' ' || coalesce(collection_config, '-') AS line FROM pages WHERE uid = )" + where + R"(
        UNION ALL SELECT 1, sort_key, '', 'property ' || name || ' ' || type || ' ' || config
          FROM properties WHERE collection_uid = )" + where + R"(
        UNION ALL SELECT 1, p.sort_key, o.sort_key, '  option ' || o.name || ' ' || coalesce(o.color, '-') || ' ' ||
               coalesce(o.status_group, '-')
          FROM property_options o JOIN properties p ON p.uid = o.property_uid WHERE p.collection_uid = )" + where + R"(
        UNION ALL SELECT 2, sort_key, '', 'view ' || name || ' ' || type || ' ' || config
          FROM views WHERE collection_uid = )" + where + R"(
        UNION ALL SELECT 3, sort_key, '', 'entry ' || title || ' in ' || parent_uid || ' template ' || is_template
          FROM pages WHERE collection_uid = )" + where + R"(
        UNION ALL SELECT 3, e.sort_key, '~' || v.property_uid, '  value ' || v.property_uid || ' ' || v.value
          FROM property_values v JOIN pages e ON e.uid = v.page_uid WHERE e.collection_uid = )" + where + R"(
        UNION ALL SELECT 3, e.sort_key, '~~' || b.sort_key, '  block ' || b.sort_key || ' ' || b.depth || ' ' ||
               b.type || ' ' || b.text || ' ' || b.props
          FROM blocks b JOIN pages e ON e.uid = b.page_uid WHERE e.collection_uid = )" + where + R"(
      ) ORDER BY part, k1, k2)");
    const Json named = cliQuery(file(), "SELECT uid, title AS name FROM pages UNION ALL SELECT uid, name FROM properties "
                                        "UNION ALL SELECT uid, name FROM property_options");
    std::vector<std::string> lines;
    for (const auto& row : rows) {
      std::string line = row["line"].get<std::string>();
      for (const auto& n : named) {
        const std::string id = n["uid"].get<std::string>();
        const std::string name = "<" + n["name"].get<std::string>() + ">";
        for (std::size_t at = line.find(id); at != std::string::npos; at = line.find(id, at + name.size())) {
          line.replace(at, id.size(), name);
        }
      }
      lines.push_back(line);
    }
    return lines;
  }
  std::string collectionNamed(const std::string& title) {
    return scalar("SELECT uid FROM pages WHERE kind = 'collection' AND title = '" + title + "'");
  }
};

TEST_F(CollectionStartersTest, TasksHaveTheirStatusDateAndPriorityAndThreeViews) {
  const Page tasks = create(StarterKind::tasks);
  EXPECT_EQ(tasks.title, "Tasks");
  const std::string due = R"({"properties":[],"filters":[{"property":"<Due date>","op":"on_or_before",)"
                          R"("value":{"range":"today"}},{"property":"<Status>","op":"is_not","value":"<Done>"}],)"
                          R"("sorts":[{"property":"<Due date>","dir":"asc"}],"group":null,"cardPreview":"none",)"
                          R"("wrapCells":false})";
  EXPECT_EQ(describe(tasks.uid),
            (std::vector<std::string>{
                R"(collection Tasks in - collection {"defaultTemplate":null,"titleLabel":null,"starter":"tasks"})",
                "property Status status {}",
                "  option To do gray todo",
                "  option In progress blue doing",
                "  option Done green done",
                R"(property Due date date {"hasEnd":false,"hasTime":false})",
                "property Priority select {}",
                "  option High pink -",
                "  option Medium yellow -",
                "  option Low green -",
                "view By status list " + groupedBy("<Status>"),
                std::string("view Table table ") + kEmptyView,
                "view Due today list " + due,
            }));
}

TEST_F(CollectionStartersTest, ReadingsHaveTheirTypeStatusStarsAndLink) {
  const Page readings = create(StarterKind::readings);
  EXPECT_EQ(describe(readings.uid),
            (std::vector<std::string>{
                R"(collection Reading list in - collection {"defaultTemplate":null,"titleLabel":null,"starter":"readings"})",
                "property Author text {}",
                "property Type select {}",
                "  option Book blue -",
                "  option Article yellow -",
                "  option Video pink -",
                "  option Podcast lilac -",
                "property Status status {}",
                "  option Want to read gray todo",
                "  option Reading blue doing",
                "  option Read green done",
                "property Rating select {}",
                "  option ★ - -",
                "  option ★★ - -",
                "  option ★★★ - -",
                "  option ★★★★ - -",
                "  option ★★★★★ - -",
                "property Link url {}",
                "view By status list " + groupedBy("<Status>"),
                std::string("view Table table ") + kEmptyView,
            }));
}

TEST_F(CollectionStartersTest, MeetingsHaveTheirTemplateWithTodayAndSixBlocks) {
  const Page meetings = create(StarterKind::meetings);
  const std::string templateUid = scalar("SELECT uid FROM pages WHERE collection_uid = '" + meetings.uid + "'");
  ASSERT_EQ(templateUid.size(), 32u);
  ASSERT_TRUE(meetings.collectionConfig);
  EXPECT_EQ(meetings.collectionConfig->defaultTemplate, templateUid);
  EXPECT_EQ(meetings.collectionConfig->starter, "meetings");
  EXPECT_EQ(describe(meetings.uid),
            (std::vector<std::string>{
                R"(collection Meetings in - collection {"defaultTemplate":"<Meeting notes>","titleLabel":null,"starter":"meetings"})",
                R"(property Date date {"hasEnd":false,"hasTime":true})",
                "property Attendees multi_select {}",
                "property Type select {}",
                "  option One-on-one blue -",
                "  option Team green -",
                "  option Client orange -",
                R"(view List list {"properties":[],"filters":[],"sorts":[{"property":"<Date>","dir":"desc"}],)"
                R"("group":null,"cardPreview":"none","wrapCells":false})",
                std::string("view Table table ") + kEmptyView,
                "entry Meeting notes in <Meetings> template 1",
                R"(  value <Date> {"rel":"today"})",
                R"(  block a0 0 heading2 [{"t":"Agenda"}] {})",
                "  block a1 0 bulleted [] {}",
                R"(  block a2 0 heading2 [{"t":"Decisions"}] {})",
                "  block a3 0 paragraph [] {}",
                R"(  block a4 0 heading2 [{"t":"Next steps"}] {})",
                R"(  block a5 0 todo [] {"checked":false})",
            }));
  // The blocks were stamped by the block store, each with a stamp of its own.
  EXPECT_EQ(count("SELECT count(DISTINCT hlc) AS n FROM blocks WHERE hlc <> ''"), CollectionStarters::kTemplateBlocks);
}

TEST_F(CollectionStartersTest, ProjectsWithoutALinkMakeTasksTooLinkedBothWays) {
  const Page projects = create(StarterKind::projects);
  EXPECT_EQ(collectionTitles(), (std::vector<std::string>{"Projects", "Tasks"}));
  const std::string tasks = collectionNamed("Tasks");
  EXPECT_EQ(describe(projects.uid),
            (std::vector<std::string>{
                R"(collection Projects in - collection {"defaultTemplate":null,"titleLabel":null,"starter":"projects"})",
                "property Status status {}",
                "  option Planned gray todo",
                "  option In progress blue doing",
                "  option Paused orange todo",
                "  option Done green done",
                R"(property Timeline date {"hasEnd":true,"hasTime":false})",
                R"(property Tasks relation {"pair":"<Project>","target":"<Tasks>"})",
                "view By status list " + groupedBy("<Status>"),
                std::string("view Table table ") + kEmptyView,
            }));
  const std::vector<std::string> tasksSchema = describe(tasks);
  ASSERT_EQ(tasksSchema.size(), 14u);
  EXPECT_EQ(tasksSchema[10], R"(property Project relation {"pair":"<Tasks>","target":"<Projects>"})");
}

TEST_F(CollectionStartersTest, ProjectsLinkToTheGivenTasksCollection) {
  const Page tasks = create(StarterKind::tasks);
  const Page projects = create(StarterKind::projects, std::nullopt, tasks.uid);
  EXPECT_EQ(collectionTitles(), (std::vector<std::string>{"Projects", "Tasks"}));
  const auto toTasks = run([&](SqlSession& s) { return repository->propertiesOf(s, projects.uid).back(); });
  const auto toProjects = run([&](SqlSession& s) { return repository->propertiesOf(s, tasks.uid).back(); });
  EXPECT_EQ(toTasks.name, "Tasks");
  EXPECT_EQ(toProjects.name, "Project");
  EXPECT_EQ(PropertyConfig::target(toTasks.config), tasks.uid);
  EXPECT_EQ(PropertyConfig::pair(toTasks.config), toProjects.uid);
  EXPECT_EQ(PropertyConfig::target(toProjects.config), projects.uid);
  EXPECT_EQ(PropertyConfig::pair(toProjects.config), toTasks.uid);
}

TEST_F(CollectionStartersTest, NamesAreNumberedAgainstTheLiveCollections) {
  EXPECT_EQ(create(StarterKind::tasks).title, "Tasks");
  EXPECT_EQ(create(StarterKind::tasks).title, "Tasks 2");
  EXPECT_EQ(create(StarterKind::tasks).title, "Tasks 3");
  // Projects and their tasks are numbered against the same names.
  create(StarterKind::projects);
  create(StarterKind::projects);
  EXPECT_EQ(collectionTitles(),
            (std::vector<std::string>{"Projects", "Projects 2", "Tasks", "Tasks 2", "Tasks 3", "Tasks 4", "Tasks 5"}));
  // A trashed or archived collection frees its name.
  run([&](SqlSession& s) {
    s.execute("INSERT INTO pages (uid, kind, title, sort_key, created_at, updated_at, edited_at, hlc, archived_at) "
              "VALUES (?, 'collection', 'Meetings', 'a0', 1, 1, 1, 'h', 5)",
              {pageUid(9)});
  });
  insertCollection(pageUid(8), "Reading list");
  run([&](SqlSession& s) { s.execute("UPDATE pages SET trashed_at = 5 WHERE uid = ?", {pageUid(8)}); });
  EXPECT_EQ(create(StarterKind::readings).title, "Reading list");
  EXPECT_EQ(create(StarterKind::meetings).title, "Meetings");
}

TEST_F(CollectionStartersTest, UniqueNameSkipsTakenNumbers) {
  std::set<std::string> names{"Tasks", "Tasks 2", "Tasks 4"};
  const StarterTexts texts = englishTexts();
  EXPECT_EQ(CollectionStarters::uniqueName(texts, "Tasks", names), "Tasks 3");
  EXPECT_EQ(CollectionStarters::uniqueName(texts, "Tasks", names), "Tasks 5");
  EXPECT_EQ(CollectionStarters::uniqueName(texts, "Notes", names), "Notes");
  EXPECT_TRUE(names.contains("Tasks 3") && names.contains("Tasks 5") && names.contains("Notes"));
}

TEST_F(CollectionStartersTest, ACollectionGoesUnderALiveParent) {
  insertPage(pageUid(1), "Home");
  const Page made = create(StarterKind::readings, pageUid(1));
  EXPECT_EQ(made.parentUid, pageUid(1));
  EXPECT_EQ(scalar("SELECT parent_uid FROM pages WHERE uid = '" + made.uid + "'"), pageUid(1));
  // A projects starter puts its new tasks collection there too.
  create(StarterKind::projects, pageUid(1));
  EXPECT_EQ(count("SELECT count(*) AS n FROM pages WHERE kind = 'collection' AND parent_uid = '" + pageUid(1) + "'"),
            3);
}

TEST_F(CollectionStartersTest, RefusalsCreateNothing) {
  insertPage(pageUid(1), "Trashed", 1, "trashed_at = 5");
  insertCollection(pageUid(2), "Books");
  insertPage(pageUid(3), "Plain");
  insertCollection(pageUid(4), "Old tasks");
  run([&](SqlSession& s) { s.execute("UPDATE pages SET trashed_at = 5 WHERE uid = ?", {pageUid(4)}); });
  const std::string before = cliDump(file());
  struct Case {
    const char* name;
    StarterKind kind;
    std::optional<std::string> parent, link;
    const char* code;
  };
  const Case cases[] = {
      {"a parent that does not exist", StarterKind::tasks, pageUid(99), {}, "parent_missing"},
      {"a trashed parent", StarterKind::meetings, pageUid(1), {}, "parent_missing"},
      {"a collection as the parent", StarterKind::readings, pageUid(2), {}, "into_collection"},
      {"a link to a trashed collection", StarterKind::projects, {}, pageUid(4), "relation_target"},
      {"a link to a plain page", StarterKind::projects, {}, pageUid(3), "relation_target"},
      {"a link to nothing", StarterKind::projects, {}, pageUid(98), "relation_target"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(refusal(c.kind, c.parent, c.link), c.code);
    EXPECT_EQ(cliDump(file()), before);
  }
  // Refusals are the caller's to tell: nothing was logged.
  EXPECT_TRUE(log->entries().empty());
}

TEST_F(CollectionStartersTest, ALinkNeverTakesATasksCollectionBeyondThePropertyLimit) {
  const Page tasks = create(StarterKind::tasks);
  write([&](SqlSession& s) {
    for (std::size_t i = 3; i < EditCollectionSchema::kMaxLiveProperties; ++i) {
      repository->addProperty(s, tasks.uid, Json::object(), "P" + std::to_string(i), PropertyType::text);
    }
  });
  const std::string before = cliDump(file());
  EXPECT_EQ(refusal(StarterKind::projects, std::nullopt, tasks.uid), "too_many_properties");
  EXPECT_EQ(cliDump(file()), before);
}

TEST_F(CollectionStartersTest, TheDueViewShowsWhatIsDueByTodayAndNotDone) {
  const ScopedTimeZone zone("UTC");
  const Page tasks = create(StarterKind::tasks);
  const std::vector<PropertyDef> properties = run([&](SqlSession& s) { return repository->propertiesOf(s, tasks.uid); });
  const std::vector<CollectionView> views = run([&](SqlSession& s) { return repository->viewsOf(s, tasks.uid); });
  const PropertyDef& status = properties[0];
  const PropertyDef& date = properties[1];
  const auto options = run([&](SqlSession& s) { return repository->optionsOf(s, status.uid); });
  // An option added to the done group later is not the starter's done.
  const PropertyOption laterDone = write([&](SqlSession& s) {
    return repository->addOption(s, "Shipped", status.uid, StatusGroup::done, std::string("green"));
  });
  const auto day = [](const char* text) { return DateValue::absolute(*DateText::parse(text, false)); };
  struct Entry {
    int n;
    std::optional<DateValue> date;
    std::string option;
  };
  const Entry entries[] = {
      {1, day("2026-01-14"), options[0].uid}, {2, day("2026-01-15"), options[1].uid},
      {3, day("2026-01-15"), options[2].uid}, {4, day("2026-01-16"), options[0].uid},
      {5, std::nullopt, options[0].uid},      {6, day("2026-01-10"), laterDone.uid},
      {7, day("2026-01-13"), ""},
  };
  for (const Entry& e : entries) {
    insertEntry(pageUid(e.n), tasks.uid);
    write([&](SqlSession& s) {
      if (e.date) repository->setValue(s, pageUid(e.n), date, PropertyValue(*e.date));
      if (!e.option.empty()) repository->setValue(s, pageUid(e.n), status, PropertyValue(StatusValue{e.option}));
    });
  }
  ASSERT_EQ(views.size(), 3u);
  const EntryQuery query{tasks.uid, views[2].config.filters, std::nullopt};
  std::vector<std::string> shown = run([&](SqlSession& s) { return repository->entryUids(s, query); });
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (std::vector<std::string>{pageUid(1), pageUid(2), pageUid(6), pageUid(7)}));
}

// Every row a starter writes, and the commit, can fail; each failure leaves
// the database exactly as it was, and the next try makes the starter whole.
class CollectionStarterFaultsTest : public CollectionStartersTest {
 protected:
  void SetUp() override {
    FaultVfs::install();
    CollectionStartersTest::SetUp();
  }
  void TearDown() override {
    FaultVfs::reset();
    CollectionStartersTest::TearDown();
    FaultVfs::uninstall();
  }

  // Temporary triggers on the connection the starters write through: every
  // row written to a table counts, and the row numbered `fault_at` fails.
  void armRowFaults() {
    run([](SqlSession& s) {
      s.execute("CREATE TEMP TABLE fault_count (n INTEGER NOT NULL)");
      s.execute("INSERT INTO fault_count VALUES (0)");
      s.execute("CREATE TEMP TABLE fault_at (n INTEGER NOT NULL)");
      s.execute("INSERT INTO fault_at VALUES (0)");
      std::vector<std::string> virtualTables;
      for (const SqlRow& row : s.select("SELECT name FROM sqlite_master WHERE type = 'table' AND sql LIKE 'CREATE VIRTUAL%'")) {
        virtualTables.push_back(row.text("name"));
      }
      for (const SqlRow& row : s.select("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                                        "AND sql NOT LIKE 'CREATE VIRTUAL%'")) {
        const std::string table = row.text("name");
        const bool shadow = std::any_of(virtualTables.begin(), virtualTables.end(),
                                        [&](const std::string& v) { return table.rfind(v + "_", 0) == 0; });
        if (shadow) continue;
        for (const char* op : {"INSERT", "UPDATE", "DELETE"}) {
          s.execute("CREATE TEMP TRIGGER fault_" + table + "_" + op + " BEFORE " + op + " ON main." + table +
                    " BEGIN UPDATE fault_count SET n = n + 1; SELECT RAISE(ABORT, 'injected') "
                    "WHERE (SELECT n FROM fault_count) = (SELECT n FROM fault_at); END");
        }
      }
    });
  }
  void failAtRow(int n) {
    run([n](SqlSession& s) {
      s.execute("UPDATE fault_count SET n = 0");
      s.execute("UPDATE fault_at SET n = ?", {n});
    });
  }
  // Every row of every table of the connection, search index included.
  std::string state() {
    return run([](SqlSession& s) {
      std::string all;
      for (const SqlRow& table : s.select("SELECT name FROM sqlite_master WHERE type = 'table' "
                                          "AND sql NOT LIKE 'CREATE VIRTUAL%' ORDER BY name")) {
        const std::string name = table.text("name");
        std::string columns;
        for (const SqlRow& column : s.select("SELECT name FROM pragma_table_info(?)", {name})) {
          columns += (columns.empty() ? "quote(" : " || ',' || quote(") + column.text("name") + ")";
        }
        all += name + "\n";
        for (const SqlRow& row : s.select("SELECT " + columns + " AS v FROM main." + name + " ORDER BY 1")) {
          all += row.text("v") + "\n";
        }
      }
      return all;
    });
  }
};

TEST_F(CollectionStarterFaultsTest, AFailureAtAnyWrittenRowRollsTheStarterBackWhole) {
  insertPage(pageUid(1), "Home");
  // The tables the starters write exist before the triggers are set.
  create(StarterKind::meetings, pageUid(1));
  const Page linkTarget = create(StarterKind::tasks);
  armRowFaults();
  struct Case {
    StarterKind kind;
    std::optional<std::string> link;
  };
  for (const Case& c : {Case{StarterKind::tasks, {}}, Case{StarterKind::projects, {}},
                        Case{StarterKind::projects, linkTarget.uid}, Case{StarterKind::readings, {}},
                        Case{StarterKind::meetings, {}}}) {
    SCOPED_TRACE(c.kind.toString() + (c.link ? " linked" : ""));
    const std::string before = state();
    int failures = 0;
    for (int row = 1;; ++row) {
      failAtRow(row);
      log->clear();
      try {
        create(c.kind, pageUid(1), c.link);
        break;
      } catch (const StoreWriteFailure&) {
        ++failures;
      }
      ASSERT_EQ(state(), before) << "after a failure at row " << row;
      ASSERT_EQ(log->entries().size(), 1u);
      EXPECT_EQ(log->entries()[0].substr(0, 12), "collections/");
    }
    // Every property, option, view and page of a starter is a row of its own.
    EXPECT_GT(failures, 15);
    EXPECT_NE(state(), before);
  }
}

TEST_F(CollectionStarterFaultsTest, AFailedCommitLeavesNothing) {
  const std::string before = cliDump(file());
  FaultVfs::failWrites(file().string());
  EXPECT_THROW(create(StarterKind::projects), StoreWriteFailure);
  FaultVfs::reset();
  EXPECT_EQ(cliDump(file()), before);
  EXPECT_EQ(create(StarterKind::projects).title, "Projects");
}

}  // namespace
}  // namespace vellumo::testing
