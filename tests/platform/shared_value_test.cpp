/*
 * Checks a value wrapper whose copies point at one shared object while equality looks at the
 * contents. The second half places it in a StateHolder state, where that equality decides whether
 * listeners are told, and where copying the state to change another field carries the same list
 * along.
 */
#include "platform/shared_value.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/state_holder.h"

namespace vellumo {
namespace {

using Words = SharedValue<std::vector<std::string>>;

TEST(SharedValueTest, CopiesShareOneValueAndCompareByContents) {
  const Words words(std::vector<std::string>{"alpha", "beta"});
  const Words copy = words;
  // Compares addresses, not contents: the copy must refer to the very same vector.
  EXPECT_EQ(&*copy, &*words);
  EXPECT_EQ(copy, words);

  EXPECT_EQ(Words(std::vector<std::string>{"alpha", "beta"}), words);
  EXPECT_NE(Words(std::vector<std::string>{"alpha"}), words);
  EXPECT_EQ(Words(), Words(std::vector<std::string>{}));
  EXPECT_TRUE(Words()->empty());
}

struct WordsState {
  Words words;
  int other = 0;
  // The defaulted comparison goes through Words, so two separately built lists with equal words
  // make equal states.
  bool operator==(const WordsState&) const = default;
};

class WordsHolder : public StateHolder<WordsState> {
 public:
  void setWords(std::vector<std::string> words) {
    WordsState next = state();
    next.words = Words(std::move(words));
    setState(std::move(next));
  }
  void setOther(int other) {
    WordsState next = state();
    next.other = other;
    setState(std::move(next));
  }
};

// A state holding a shared list tells its listeners only of a list with
// other contents, and a change elsewhere in the state keeps the very list.
TEST(SharedValueTest, StateHolderNotifiesOnlyForOtherContents) {
  WordsHolder holder;
  int told = 0;
  const Subscription subscription = holder.subscribe([&](const WordsState&) { ++told; });
  holder.setWords({"alpha"});
  EXPECT_EQ(told, 1);
  // Kept only for its address. After setOther copies the state, the same address shows that the
  // list itself was not copied.
  const std::vector<std::string>* list = &*holder.state().words;
  holder.setWords({"alpha"});
  EXPECT_EQ(told, 1);
  holder.setOther(2);
  EXPECT_EQ(told, 2);
  EXPECT_EQ(&*holder.state().words, list);
  holder.setWords({"alpha", "beta"});
  EXPECT_EQ(told, 3);
}

}  // namespace
}  // namespace vellumo
