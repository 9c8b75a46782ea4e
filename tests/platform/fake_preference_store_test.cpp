/*
 * Checks the in-memory preference store that other tests rely on: written values come back, and
 * absent keys read as nullopt.
 */
#include <gtest/gtest.h>

#include "support/await_task.h"
#include "support/fake_preference_store.h"

namespace vellumo::testing {
namespace {

TEST(FakePreferenceStoreTest, ReadsWhatWasWrittenAndFailsWhereTold) {
  FakePreferenceStore store;
  awaitTask(store.write("theme_mode", "dark"));
  EXPECT_EQ(awaitTask(store.read("theme_mode")), "dark");
  EXPECT_EQ(awaitTask(store.read("absent")), std::nullopt);
  // Only reading fails for this key; the remove below still works.
  store.failingReads.insert("theme_mode");
  EXPECT_THROW(awaitTask(store.read("theme_mode")), std::runtime_error);
  awaitTask(store.remove("theme_mode"));
  store.failingReads.clear();
  EXPECT_EQ(awaitTask(store.read("theme_mode")), std::nullopt);
}

}  // namespace
}  // namespace vellumo::testing
