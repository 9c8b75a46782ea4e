// The program as composed: the real container and registration modules over
// a temporary data folder, the start-up gate, and writes through the
// registered use cases. Every written row carries a stamp of this device
// and leaves one outbox row per record, inside the writer's transaction;
// after the program has gone, the sqlite3 tool finds it all in the file.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "model/collections/property_def.h"
#include "model/properties/property_value.h"
#include "log/app_folders.h"
#include "model/blocks/block.h"
#include "platform/clock.h"
#include "platform/deep_link_source.h"
#include "platform/method_channel.h"
#include "platform/platform_preferences.h"
#include "platform/secure_storage.h"
#include "platform/service_locator.h"
#include "platform/timer_source.h"
#include "startup/service_registry.h"
#include "startup/startup_gate.h"
#include "startup/startup_gate_steps.h"
#include "store/collections/collection_repository.h"
#include "store/engine/app_database.h"
#include "store/engine/derived_uid.h"
#include "store/engine/hlc_clock.h"
#include "store/engine/hlc_text.h"
#include "store/engine/new_id.h"
#include "store/engine/sql_session.h"
#include "store/pages/collection_entries.h"
#include "store/pages/create_collection_page.h"
#include "store/pages/create_page.h"
#include "store/pages/move_page.h"
#include "store/pages/page_trash.h"
#include "store/sqlite_cli.h"
#include "store/write/save_blocks.h"
#include "support/await_task.h"
#include "support/temp_folder.h"
#include "support/temp_platform.h"
#include "store/sync/device_id.h"
#include "store/sync/sync_engine.h"

namespace vellumo {
namespace {

using testing::awaitTask;
using Synced = std::set<std::pair<std::string, std::string>>;  // (entity, uid)

// The synced tables and the entity their rows are reported as.
constexpr std::pair<const char*, const char*> kSyncedTables[] = {
    {"pages", "page"},       {"blocks", "block"},   {"properties", "property"},
    {"property_options", "property_option"}, {"property_values", "property_value"},
    {"relation_links", "relation_link"},     {"views", "view"},  {"attachments", "attachment"},
};

// The text is spliced into the stored JSON as it stands, so it must hold no quotes or backslashes:
// "one" becomes [{"t":"one"}]. Every call draws a new uid, so a test keeps the returned block to
// name its row later.
Block newBlock(const std::string& pageUid, const std::string& sortKey, const std::string& text) {
  Block block;
  block.uid = newId();
  block.pageUid = pageUid;
  block.sortKey = sortKey;
  block.type = "paragraph";
  block.text = BlockText::decodeStored(R"([{"t":")" + text + R"("}])");
  return block;
}

// Each test gets its own folder, container and running sync engine. SetUp brings the program up to
// the ready phase, and the tests then go through the registered use cases or straight to the
// database with onDatabase.
class ComposedProgramTest : public ::testing::Test {
 protected:
  // This has to run before any program is composed, since the variable is inherited by everything
  // the process does afterwards. One call serves the whole suite.
  static void SetUpTestSuite() {
    // No Secret Service on the bus: the program must still start, keeping
    // its device id in the file fallback (and never in the keyring of
    // whoever runs the tests).
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vellumo-test-bus");
  }

  // Registration comes first because the gate's steps are built from the container. A failed phase
  // check is fatal, so the test body does not run against a program that is only half started.
  void SetUp() override {
    ServiceRegistry::registerModuleUi(services, platform);
    auto state = std::make_shared<StartupGateState>();
    StartupGate gate(startupGateSteps(services));
    awaitTask(gate.prepare(state));
    ASSERT_EQ(state->phase, StartPhase::ready);
    // The maintenance and snapshot it started must not write under the test.
    awaitTask(gate.settled());
    // The gate starts sync without waiting; wait for that same start.
    awaitTask(services.get<SyncEngine>()->start());
    // Kept as a copy in the fixture, since the first test still compares against it after the
    // container has been cleared.
    deviceId = services.get<SyncEngine>()->deviceId();
  }

  // Runs the function on the program's own database and waits for its result. Because the call
  // returns only once the work is done, the lambdas may capture a test's locals by reference. An
  // exception thrown inside comes back out here, which the rollback check relies on.
  template <typename F>
  auto onDatabase(F fn) {
    return awaitTask(services.get<AppDatabase>()->run(std::move(fn)));
  }
  // The result is a set, so two rows for the same record would look like one. Where the number of
  // rows matters, the table has to be counted as well.
  Synced outbox() {
    return onDatabase([](SqlSession& s) {
      Synced rows;
      for (const SqlRow& row : s.select("SELECT entity, uid FROM sync_outbox")) rows.emplace(row.text("entity"), row.text("uid"));
      return rows;
    });
  }
  // Drops what earlier writes queued, so that the next outbox() shows only what was written after
  // this call.
  void clearOutbox() {
    onDatabase([](SqlSession& s) { s.execute("DELETE FROM sync_outbox"); });
  }
  std::filesystem::path databaseFile() const { return temp / "data" / AppDatabase::kFileName; }

  // The order of these members matters: the platform is built from the folder and the messenger,
  // so both must be declared before it. Destruction runs the other way, and the services go before
  // the platform and the folder they work on.
  testing::TempFolder temp;
  ChannelMessenger messenger;
  ServiceRegistry::Platform platform = testing::tempPlatform(temp, messenger);
  ServiceLocator services;
  std::string deviceId;
};

// Takes two pages and two blocks through creation, a second save, a removal, a move and the trash,
// then reads the file from outside. However often a record was written, it must appear once, with
// a valid stamp that ends in this device's id.
TEST_F(ComposedProgramTest, TheRunningProgramStampsAndQueuesEveryWriteUnderThisDevicesId) {
  ASSERT_TRUE(DeviceId::isValid(deviceId));
  const Page parent = awaitTask(services.get<CreatePage>()->call(std::nullopt, "Parent"));
  const Page page = awaitTask(services.get<CreatePage>()->call(std::nullopt, "Notes"));
  const Block first = newBlock(page.uid, "a0", "one");
  const Block second = newBlock(page.uid, "a1", "two");
  // The three parts of a save are the page, the blocks to write and the uids to remove. The
  // returned blocks feed the next save, which writes the first again and removes the second, so
  // one block is written twice and the other ends as a deletion.
  const std::vector<Block> saved = awaitTask(services.get<SaveBlocks>()->call({page.uid, {first, second}, {}}));
  awaitTask(services.get<SaveBlocks>()->call({page.uid, {saved[0]}, {second.uid}}));
  // The page is put under the parent before the parent goes to the trash, so both pages have been
  // written again since they were created.
  awaitTask(services.get<MovePage>()->call({parent.uid, page.uid, std::nullopt, true, std::nullopt}));
  awaitTask(services.get<PageTrash>()->moveToTrash(parent.uid));
  // The scheduled clock saves run once the current work is done.
  QCoreApplication::processEvents();
  // The engine is stopped while the container still holds it; clearing comes after. From then on
  // only what reached the file can be seen.
  awaitTask(services.get<SyncEngine>()->stop());

  services.clear();  // the program quits

  const std::filesystem::path file = databaseFile();
  Synced written;
  // The running maximum starts from the zero stamp. Stamps are compared as plain text, which
  // follows time because their parts have a fixed width.
  std::string highest = std::string(HlcText::kZero);
  for (const auto& [table, entity] : kSyncedTables) {
    for (const auto& row : testing::cliQuery(file, std::string("SELECT uid, hlc FROM ") + table)) {
      const std::string hlc = row["hlc"];
      EXPECT_TRUE(HlcText::isValid(hlc)) << table << " " << hlc;
      // A stamp is 13 digits of milliseconds, a dash, four hex digits of counter, a dash and the
      // device id. The device therefore starts at 13 + 1 + 4 + 1 = 19.
      EXPECT_EQ(hlc.substr(19), deviceId) << table;
      written.emplace(entity, row["uid"].get<std::string>());
      highest = std::max(highest, hlc);
    }
  }
  // A removed block may have no row left in its own table, so its uid and last stamp are looked
  // for among the tombstones too. They count towards the highest stamp like any other.
  for (const auto& row : testing::cliQuery(file, "SELECT entity, uid, hlc FROM sync_tombstones")) {
    const std::string hlc = row["hlc"];
    EXPECT_EQ(hlc.substr(19), deviceId);
    written.emplace(row["entity"].get<std::string>(), row["uid"].get<std::string>());
    highest = std::max(highest, hlc);
  }
  const Synced expected = {{"page", parent.uid}, {"page", page.uid}, {"block", first.uid}, {"block", second.uid}};
  EXPECT_EQ(written, expected);

  Synced queued;
  for (const auto& row : testing::cliQuery(file, "SELECT entity, uid, batch_id, changed_after_send FROM sync_outbox")) {
    // No batch has claimed the row yet, and nothing has marked it as changed since a send.
    EXPECT_TRUE(row["batch_id"].is_null());
    EXPECT_EQ(row["changed_after_send"], 0);
    queued.emplace(row["entity"].get<std::string>(), row["uid"].get<std::string>());
  }
  EXPECT_EQ(queued, expected);
  // The set above would hide a duplicate, so the rows are counted too: two pages and two blocks
  // make four, whatever the number of writes.
  EXPECT_EQ(testing::cliScalar(file, "SELECT count(*) FROM sync_outbox"), "4");

  // The clock's state survives the run: its device, and a last stamp no
  // lower than any written.
  EXPECT_EQ(testing::cliScalar(file, "SELECT value FROM sync_meta WHERE key = 'hlc_device'"), deviceId);
  const std::string last = testing::cliScalar(file, "SELECT value FROM sync_meta WHERE key = 'hlc_last'");
  // The saved value is milliseconds, a dash and a hex counter. For example, 1768478400000-000a
  // gives 1768478400000 and 10.
  const std::size_t dash = last.find('-');
  ASSERT_NE(dash, std::string::npos) << last;
  const HlcTimestamp savedClock{std::stoll(last.substr(0, dash)), static_cast<std::uint32_t>(std::stoul(last.substr(dash + 1), nullptr, 16)), deviceId};
  // Rebuilding the full stamp with the same device id gives both sides the same form, so the text
  // comparison is decided by time and counter. A lower saved value would let the next run issue
  // stamps older than rows already written.
  EXPECT_GE(savedClock.toString(), highest);
  EXPECT_EQ(testing::cliScalar(file, "SELECT value FROM sync_meta WHERE key = 'hlc_offset_ms'"), "0");
}

// Checks that queuing belongs to the writer's transaction: undoing the data undoes the outbox
// rows, and committing leaves the expected ones.
TEST_F(ComposedProgramTest, EachWriteLeavesExactlyItsOutboxRowsInsideItsOwnTransaction) {
  const Page page = awaitTask(services.get<CreatePage>()->call(std::nullopt, "Page"));
  const Page other = awaitTask(services.get<CreatePage>()->call(std::nullopt, "Other"));
  const Block kept = newBlock(page.uid, "a0", "kept");
  const Block gone = newBlock(page.uid, "a1", "gone");
  awaitTask(services.get<SaveBlocks>()->call({page.uid, {kept, gone}, {}}));
  const Page collection = awaitTask(services.get<CreateCollectionPage>()->create("Books"));
  const Page entry = awaitTask(services.get<CreateCollectionEntry>()->call(collection.uid));
  const auto collections = services.get<CollectionRepository>();
  // The definition is handed back out of the transaction because the test needs its uid later,
  // both to write a value and to work out the uid of that value's row.
  const PropertyDef pages = onDatabase([&](SqlSession& s) {
    return s.transaction([&](SqlSession& t) {
      return collections->addProperty(t, collection.uid, nlohmann::ordered_json::object(), "Pages", PropertyType::number);
    });
  });

  const Block added = newBlock(page.uid, "a2", "new");
  // One save covers three kinds of change: a block already stored, a new one and a removed one.
  // Each must leave its own row, the removal included.
  const BlockChanges blockSave{page.uid, {kept, added}, {gone.uid}};
  const MoveTarget move{other.uid, page.uid, std::nullopt, true, std::nullopt};
  const auto valueWrite = [&](SqlSession& s) {
    collections->setValue(s, entry.uid, pages, PropertyValue(NumberValue{3}));
  };
  // The cases call write() with a session instead of call(), so the test itself opens the
  // transaction and decides whether it commits.
  const auto saveBlocks = services.get<SaveBlocks>();
  const auto movePage = services.get<MovePage>();
  const struct {
    const char* name;
    std::function<void(SqlSession&)> write;
    // The expected records are known before the write runs. Even the value's row can be named in
    // advance, as its uid is derived from the entry and the property.
    Synced rows;
  } cases[] = {
      {"a block save", [&](SqlSession& s) { saveBlocks->write(s, blockSave); },
       {{"block", kept.uid}, {"block", added.uid}, {"block", gone.uid}}},
      {"a page move", [&](SqlSession& s) { movePage->write(s, move); }, {{"page", page.uid}}},
      {"a collection value write", valueWrite, {{"property_value", DerivedUid::propertyValue(entry.uid, pages.uid)}}},
  };
  // Each write runs twice with the same input, first undone and then committed. The second run
  // finds the data as the first did, because the rollback put it back.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Rolled back with the data: nothing stays queued.
    clearOutbox();
    EXPECT_THROW(onDatabase([&](SqlSession& s) {
                   s.transaction([&](SqlSession& t) {
                     c.write(t);
                     // Seeing a row here, before the throw, gives the empty outbox afterwards its
                     // meaning: the rollback removed something, and the write did not merely fail
                     // to queue.
                     EXPECT_FALSE(t.select("SELECT 1 FROM sync_outbox").empty());
                     throw std::runtime_error("undone");
                   });
                 }),
                 std::runtime_error);
    EXPECT_EQ(outbox(), Synced{});
    // Committed: exactly the written records.
    onDatabase([&](SqlSession& s) { s.transaction([&](SqlSession& t) { c.write(t); }); });
    EXPECT_EQ(outbox(), c.rows);
  }
}

}  // namespace
}  // namespace vellumo
