/*
 * Tests the text settings kept over a platform store, first against one in memory and then against
 * the one that keeps a file. SettingsPrefs loads all entries at its first operation and answers
 * later reads from what it holds, while writes and removals go through to the platform under the
 * vellumo. prefix. Entries placed straight into the platform must therefore be there before that
 * first operation, or be read through a new SettingsPrefs over the same platform. The last tests
 * close a file store and open its file again to see what was really kept.
 */
#include "settings/settings_prefs.h"

#include <QSettings>
#include <gtest/gtest.h>

#include <QStringList>

#include <qcorotimer.h>

#include "platform/platform_preferences.h"
#include "support/await_task.h"
#include "support/recording_log_sink.h"
#include "support/temp_folder.h"

namespace vellumo {
namespace {

using testing::awaitTask;

// A platform store in memory that counts its loads and can fail them.
class MemoryPlatformPreferences final : public PlatformPreferences {
 public:
  // Held under full keys, prefix included, as the platform sees them.
  std::map<std::string, QVariant> entries;
  int loads = 0;
  // Counts down with each load that fails, so 1 fails the next load and lets the one after it
  // succeed.
  int failingLoads = 0;
  bool failWrites = false;
  bool answer = true;  // what a write answers when it does not throw
  bool slowLoad = false;  // the load yields to the event loop before answering

  QCoro::Task<std::map<std::string, QVariant>> loadAll() override {
    // Counted before anything can fail, so failed loads are part of the number.
    ++loads;
    // The wait comes before the failure below, so with both set other operations can join the load
    // before it fails.
    if (slowLoad) co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    if (failingLoads > 0) {
      --failingLoads;
      throw std::runtime_error("load failed");
    }
    auto copy = entries;  // `co_return member` would move from the member
    co_return copy;
  }
  QCoro::Task<bool> setString(std::string key, std::string value) override {
    if (failWrites) throw std::runtime_error("write failed");
    // A false answer leaves the entries as they were, so it truly means that the value was not
    // kept.
    if (answer) entries[key] = QString::fromStdString(value);
    co_return answer;
  }
  QCoro::Task<bool> remove(std::string key) override {
    if (failWrites) throw std::runtime_error("remove failed");
    if (answer) entries.erase(key);
    co_return answer;
  }
};

class SettingsPrefsTest : public ::testing::Test {
 protected:
  // Shared, so a test can change the platform's behaviour under prefs and put a second
  // SettingsPrefs over the same entries.
  std::shared_ptr<MemoryPlatformPreferences> platform = std::make_shared<MemoryPlatformPreferences>();
  SettingsPrefs prefs{platform};
  // Goes around prefs and adds the prefix itself. Once prefs has loaded, it does not see entries
  // added this way.
  void stored(const std::string& key, QVariant value) { platform->entries["vellumo." + key] = std::move(value); }
};

TEST_F(SettingsPrefsTest, LoadsOnceStripsThePrefixAndGivesOtherTypesAsText) {
  stored("theme_mode", QString("dark"));
  stored("flag", true);
  stored("count", 12);
  stored("list", QStringList{"a", "b"});
  // The same name under a foreign prefix; it must not replace the dark stored above.
  platform->entries["other.theme_mode"] = QString("not ours");
  EXPECT_EQ(awaitTask(prefs.read("theme_mode")), "dark");
  EXPECT_EQ(awaitTask(prefs.read("flag")), "true");
  EXPECT_EQ(awaitTask(prefs.read("count")), "12");
  // A list comes out as compact JSON text, the form that readStringList takes apart.
  EXPECT_EQ(awaitTask(prefs.read("list")), R"(["a","b"])");
  EXPECT_EQ(awaitTask(prefs.read("absent")), std::nullopt);
  // Five reads, one of them for a key that is absent, and still one load: a missing key does not
  // send prefs back to the platform.
  EXPECT_EQ(platform->loads, 1);
}

TEST_F(SettingsPrefsTest, WritesReachThePlatformWithThePrefixAndAFailedOneKeepsTheStoredValue) {
  awaitTask(prefs.write("app_language", "deutsch"));
  EXPECT_EQ(platform->entries.at("vellumo.app_language").toString(), "deutsch");

  // A store that throws, and one that answers that it did not keep the
  // value: the write fails and later reads give what the store holds.
  for (const bool throws : {true, false}) {
    SCOPED_TRACE(throws ? "throws" : "answers false");
    platform->failWrites = throws;
    // False in both rounds. In the first the store throws before it looks at this, so the two
    // kinds of failure are tried one by one.
    platform->answer = false;
    EXPECT_THROW(awaitTask(prefs.write("app_language", "french")), std::runtime_error);
    EXPECT_EQ(awaitTask(prefs.read("app_language")), "deutsch");
    EXPECT_THROW(awaitTask(prefs.remove("app_language")), std::runtime_error);
    EXPECT_EQ(awaitTask(prefs.read("app_language")), "deutsch");
    // With no earlier value to fall back on, the failed write must leave the key absent and not
    // keep x for later reads.
    EXPECT_THROW(awaitTask(prefs.write("never_stored", "x")), std::runtime_error);
    EXPECT_EQ(awaitTask(prefs.read("never_stored")), std::nullopt);
  }
  EXPECT_EQ(platform->entries.at("vellumo.app_language").toString(), "deutsch");
}

TEST_F(SettingsPrefsTest, WriteOrRemoveWritesTextFormsAndNoneRemoves) {
  awaitTask(prefs.writeOrRemove("a", std::string("text")));
  awaitTask(prefs.writeOrRemove("b", true));
  awaitTask(prefs.writeOrRemove("c", std::int64_t{42}));
  EXPECT_EQ(awaitTask(prefs.read("a")), "text");
  EXPECT_EQ(awaitTask(prefs.read("b")), "true");
  EXPECT_EQ(awaitTask(prefs.read("c")), "42");
  awaitTask(prefs.writeOrRemove("a", std::monostate{}));
  EXPECT_EQ(awaitTask(prefs.read("a")), std::nullopt);
  // Looks at the platform itself, as the read above could be answered from memory alone.
  EXPECT_EQ(platform->entries.count("vellumo.a"), 0u);
}

TEST_F(SettingsPrefsTest, AFailedLoadFailsItsOperationAndTheNextOneLoadsAgain) {
  stored("theme_mode", QString("light"));
  platform->failingLoads = 1;
  EXPECT_THROW(awaitTask(prefs.read("theme_mode")), std::runtime_error);
  EXPECT_EQ(awaitTask(prefs.read("theme_mode")), "light");
  // The failed load and the good one. Had the failure been kept as an empty result, the second
  // read would have found nothing and the count would be 1.
  EXPECT_EQ(platform->loads, 2);
}

TEST_F(SettingsPrefsTest, OperationsArrivingDuringTheLoadShareIt) {
  stored("a", QString("1"));
  platform->slowLoad = true;
  // Both reads start before either is awaited. A QCoro task runs from the call up to its first
  // suspension, so the second read arrives while the first one's load is still sleeping.
  auto both = [&]() -> QCoro::Task<std::pair<std::optional<std::string>, std::optional<std::string>>> {
    auto first = prefs.read("a");
    auto second = prefs.read("a");
    co_return std::make_pair(co_await std::move(first), co_await std::move(second));
  };
  const auto [first, second] = awaitTask(both());
  EXPECT_EQ(first, "1");
  EXPECT_EQ(second, "1");
  EXPECT_EQ(platform->loads, 1);

  // A failed shared load fails every waiter and is forgotten.
  SettingsPrefs other(platform);
  // The object called other has not loaded yet; prefs already holds its entries and would never
  // meet this failure.
  platform->failingLoads = 1;
  // Each read is caught by itself, so the second is still awaited after the first has thrown, and
  // 2 means that both were told.
  auto failing = [&]() -> QCoro::Task<int> {
    auto firstRead = other.read("a");
    auto secondRead = other.read("a");
    int failures = 0;
    try { co_await std::move(firstRead); } catch (const std::runtime_error&) { ++failures; }
    try { co_await std::move(secondRead); } catch (const std::runtime_error&) { ++failures; }
    co_return failures;
  };
  EXPECT_EQ(awaitTask(failing()), 2);
  // The single failure is used up, so this read starts a new load and succeeds.
  EXPECT_EQ(awaitTask(other.read("a")), "1");
}

TEST_F(SettingsPrefsTest, ReadTimeParsesDecimalMilliseconds) {
  using Time = SettingsPrefs::Time;
  // Text that is not a whole decimal number gives no time, as 12.5 and the empty text show. The
  // largest value here is the last one accepted: 100,000,000 days of 86,400,000 ms each.
  const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
      {"0", 0}, {"-1000", -1000}, {"1768478400000", 1768478400000}, {"12.5", std::nullopt},
      {"", std::nullopt}, {"abc", std::nullopt}, {"8640000000000000", 8640000000000000}};
  for (const auto& [text, expected] : cases) {
    stored("t", QString::fromStdString(text));
    // The key t is overwritten for each case, and an instance that has loaded would go on giving
    // the first text.
    SettingsPrefs fresh(platform);
    const auto time = awaitTask(fresh.readTime("t"));
    if (expected) {
      ASSERT_TRUE(time) << text;
      EXPECT_EQ(*time, Time(std::chrono::milliseconds(*expected))) << text;
    } else {
      EXPECT_FALSE(time) << text;
    }
  }
  EXPECT_EQ(awaitTask(prefs.readTime("absent")), std::nullopt);
  // One millisecond past the limit is an error and not an absent time.
  stored("big", QString("8640000000000001"));
  // Too large even for 64 bits, but still a whole number, so it has to throw like the one above
  // and not pass for malformed text.
  stored("huge", QString("99999999999999999999"));
  SettingsPrefs fresh(platform);
  EXPECT_THROW(awaitTask(fresh.readTime("big")), std::range_error);
  EXPECT_THROW(awaitTask(fresh.readTime("huge")), std::range_error);
}

TEST_F(SettingsPrefsTest, ReadStringListAcceptsOnlyListsOfTexts) {
  stored("list", QString(R"(["a","b"])"));
  stored("object", QString(R"({"a":1})"));
  stored("garbage", QString("not json"));
  // A list, but not of texts: this throws, while an object, broken JSON and an absent key all read
  // as empty.
  stored("numbers", QString("[1]"));
  EXPECT_EQ(awaitTask(prefs.readStringList("list")), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(awaitTask(prefs.readStringList("object")).empty());
  EXPECT_TRUE(awaitTask(prefs.readStringList("garbage")).empty());
  EXPECT_TRUE(awaitTask(prefs.readStringList("absent")).empty());
  EXPECT_THROW(awaitTask(prefs.readStringList("numbers")), std::invalid_argument);
}

TEST_F(SettingsPrefsTest, AStringListNestedTooDeeplyReadsEmptyWithAWarning) {
  const int levels = 300000;
  // Well-formed brackets, 300000 deep, so it is the depth alone that makes the list unreadable.
  stored("deep", QString(levels, '[') + QString(levels, ']'));
  auto log = std::make_shared<testing::RecordingLogSink>();
  DiagnosticLog::attachSink(log);
  const std::vector<std::string> list = awaitTask(prefs.readStringList("deep"));
  // The sink is attached for the whole process, so it is taken off again before the checks.
  DiagnosticLog::attachSink(nullptr);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(log->entries(), std::vector<std::string>{"settings/json_too_deep"});
}

TEST(QSettingsPreferencesTest, KeepsValuesAcrossInstancesInItsFile) {
  testing::TempFolder temp;
  const QString path = QString::fromStdString((temp / "prefs.ini").string());
  {
    // This instance and its store end with the block, so what is read below has to come from the
    // file.
    SettingsPrefs prefs(std::make_shared<QSettingsPreferences>(path));
    awaitTask(prefs.write("desktop_sidebar_width", "280"));
    // The accented letters check that text beyond ASCII survives the way through the file.
    awaitTask(prefs.write("recent_searches", R"(["tea","ünïcode"])"));
    awaitTask(prefs.write("gone", "x"));
    awaitTask(prefs.remove("gone"));
  }
  SettingsPrefs reopened(std::make_shared<QSettingsPreferences>(path));
  EXPECT_EQ(awaitTask(reopened.read("desktop_sidebar_width")), "280");
  EXPECT_EQ(awaitTask(reopened.readStringList("recent_searches")), (std::vector<std::string>{"tea", "ünïcode"}));
  EXPECT_EQ(awaitTask(reopened.read("gone")), std::nullopt);
}

TEST(QSettingsPreferencesTest, WritesLeftRunningLandInCallOrderBeforeTheStoreIsGone) {
  testing::TempFolder temp;
  const QString path = QString::fromStdString((temp / "prefs.ini").string());
  auto store = std::make_unique<QSettingsPreferences>(path);
  // Started and not awaited before the store goes, as a write made just
  // before quitting.
  std::vector<QCoro::Task<bool>> running;
  // The counter ends at 19. The other keys take turns by i % 3, so their last writes are 18 for
  // other0, 19 for other1 and 17 for other2.
  for (int i = 0; i < 20; ++i) {
    running.push_back(store->setString("vellumo.counter", std::to_string(i)));
    running.push_back(store->setString("vellumo.other" + std::to_string(i % 3), std::to_string(i)));
  }
  // Called after the last write to other0, so the key stays absent only if the order of calls is
  // kept.
  running.push_back(store->remove("vellumo.other0"));
  // The file is read right after this, so the destructor must not return before the writes have
  // landed.
  store.reset();
  QSettings reopened(path, QSettings::IniFormat);
  EXPECT_EQ(reopened.value("vellumo.counter").toString(), "19");
  EXPECT_FALSE(reopened.contains("vellumo.other0"));
  EXPECT_EQ(reopened.value("vellumo.other1").toString(), "19");
  EXPECT_EQ(reopened.value("vellumo.other2").toString(), "17");
  // The tasks outlive the store and can still be awaited; each reports that its change was kept.
  for (auto& task : running) EXPECT_TRUE(awaitTask(std::move(task)));
}

}  // namespace
}  // namespace vellumo
