// A collection's default template: set and cleared in its stored
// configuration with the other keys kept, refused for what is no
// collection, and used for a new entry only while it is a current template.
#include <gtest/gtest.h>

#include "store/pages/default_template.h"
#include "store/pages/page_store.h"
#include "store/pages/page_trash.h"
#include "store/pages_fixture.h"
#include "store/write/page_op_exception.h"

namespace vellumo {
namespace {

using testing::awaitTask;

// Compares what DefaultTemplate stores with what it later chooses. Setting writes a uid or null
// into the collection's JSON and returns the page; choosing takes that page together with the
// collection's current templates and yields the uid only if it is among them. The stored uid is
// thus judged when it is used, not when it is written, and an outdated one may stay in the
// configuration.
class DefaultTemplateTest : public testing::PagesTest {
 protected:
  std::string storedConfig(const std::string& uid) {
    return run([uid](SqlSession& s) {
      // A NULL column is turned into a marker text, so a missing configuration shows plainly in a
      // failed comparison.
      return s.select("SELECT COALESCE(collection_config, '<none>') AS c FROM pages WHERE uid = ?", {uid}).at(0).text("c");
    });
  }
  std::vector<Page> templatesOf(const Page& collection) {
    return run([uid = collection.uid](SqlSession& s) { return PageStore::templatesOf(s, uid); });
  }
};

TEST_F(DefaultTemplateTest, SettingAndClearingKeepTheOtherKeys) {
  const Page tasks = makeCollection("Tasks");
  const Page weekly = makeEntry(tasks, "Weekly", true);
  // The starter key is absent from the configuration a bare collection gets below, so it shows
  // that set carries over keys beyond its own. The comparisons are on the exact text, so the order
  // of the keys counts too.
  sql("UPDATE pages SET collection_config = ? WHERE uid = ?",
      {R"({"defaultTemplate":null,"titleLabel":"Task","starter":"tasks"})", tasks.uid});
  DefaultTemplate defaults(*pages, *unitOfWork);

  const Page set = awaitTask(defaults.set(tasks.uid, weekly.uid));
  EXPECT_EQ(storedConfig(tasks.uid), R"({"defaultTemplate":")" + weekly.uid + R"(","titleLabel":"Task","starter":"tasks"})");
  EXPECT_EQ(DefaultTemplate::chosen(set, templatesOf(tasks)), weekly.uid);

  awaitTask(defaults.set(tasks.uid, std::nullopt));
  // Clearing keeps the key and sets it to null instead of removing it.
  EXPECT_EQ(storedConfig(tasks.uid), R"({"defaultTemplate":null,"titleLabel":"Task","starter":"tasks"})");

  // A collection without a configuration gets the empty one with the default.
  const Page reading = makeCollection("Reading");
  // The template belongs to Tasks, yet it is stored for Reading: set does not check whose template
  // it is given.
  awaitTask(defaults.set(reading.uid, weekly.uid));
  EXPECT_EQ(storedConfig(reading.uid), R"({"defaultTemplate":")" + weekly.uid + R"(","titleLabel":null})");
}

TEST_F(DefaultTemplateTest, WhatIsNoCollectionIsRefusedAndNothingIsWritten) {
  const Page plain = makePage("Plain");
  DefaultTemplate defaults(*pages, *unitOfWork);
  // One page that exists but is no collection, and one well-formed uid without a page: both give
  // the same code.
  for (const std::string& uid : {plain.uid, std::string("0123456789abcdef0123456789abcdef")}) {
    SCOPED_TRACE(uid);
    const std::string before = snapshot();
    try {
      awaitTask(defaults.set(uid, std::string("x")));
      // Reached only when set does not throw; without it a missing refusal would pass unnoticed.
      ADD_FAILURE() << "no failure";
    } catch (const PageOpException& failure) {
      EXPECT_EQ(failure.code(), "collection_missing");
    }
    EXPECT_EQ(snapshot(), before);
  }
}

TEST_F(DefaultTemplateTest, ANewEntryStartsFromTheDefaultOnlyWhileItIsACurrentTemplate) {
  const Page tasks = makeCollection("Tasks");
  const Page kept = makeEntry(tasks, "Kept", true);
  const Page trashed = makeEntry(tasks, "Trashed", true);
  const Page entry = makeEntry(tasks, "Just an entry");
  awaitTask(PageTrash(*pages, *unitOfWork).moveToTrash(trashed.uid));
  DefaultTemplate defaults(*pages, *unitOfWork);
  struct Case {
    const char* name;
    std::optional<std::string> configured;
    std::optional<std::string> chosen;
  };
  const std::vector<Case> cases = {
      {"a current template", kept.uid, kept.uid},
      {"no default", std::nullopt, std::nullopt},
      {"a template in the trash", trashed.uid, std::nullopt},
      {"an entry that is no template", entry.uid, std::nullopt},
      {"a page that is gone", std::string("0123456789abcdef0123456789abcdef"), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each value is accepted and stored, even the uid of a trashed or missing page; only the
    // choice differs. Every case overwrites the previous one in the same collection.
    const Page collection = awaitTask(defaults.set(tasks.uid, c.configured));
    EXPECT_EQ(DefaultTemplate::chosen(collection, templatesOf(tasks)), c.chosen);
  }
  // No configuration at all.
  EXPECT_EQ(DefaultTemplate::chosen(makeCollection("Bare"), templatesOf(tasks)), std::nullopt);
}

}  // namespace
}  // namespace vellumo
