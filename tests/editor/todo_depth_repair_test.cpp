// To-dos left too deep by a removal are brought up, within the removal's
// undo step; runs whose nesting is valid keep it.
#include <gtest/gtest.h>

#include <QTest>

#include "editor_fixture.h"

namespace vellumo {
namespace {

using testing::storedBlock;

class TodoDepthRepairTest : public testing::EditorTest {
 protected:
  // "uid type depth" per block.
  std::vector<std::string> shape() {
    std::vector<std::string> out;
    for (const auto& d : controller->sync().draftsFor()) out.push_back(d.uid + " " + d.type + " " + std::to_string(d.depth));
    return out;
  }
};

Block todo(const std::string& uid, const std::string& key, int depth) { return storedBlock(uid, key, "todo", uid, depth); }
Block paragraph(const std::string& uid, const std::string& key, int depth) {
  return storedBlock(uid, key, "paragraph", uid, depth);
}

TEST_F(TodoDepthRepairTest, ARemovalBringsUpOnlyTheTodosItLeftTooDeep) {
  struct Case {
    const char* name;
    std::vector<Block> page;
    std::string removed;
    std::vector<std::string> after;
  };
  const std::vector<Case> cases = {
      {"the middle of a staircase", {todo("t1", "a1", 0), todo("t2", "a2", 1), todo("t3", "a3", 2), todo("t4", "a4", 3)},
       "t2", {"t1 todo 0", "t3 todo 1", "t4 todo 2"}},
      {"the first to-do of the page", {todo("t1", "a1", 0), todo("t2", "a2", 1), todo("t3", "a3", 1)}, "t1",
       {"t2 todo 0", "t3 todo 1"}},
      // Nested under a paragraph: one level deeper than it stays valid.
      {"a run nested under a paragraph",
       {paragraph("p1", "a1", 0), todo("t1", "a2", 1), todo("t2", "a3", 1), todo("t3", "a4", 2)}, "t2",
       {"p1 paragraph 0", "t1 todo 1", "t3 todo 2"}},
      {"the first of a nested run",
       {paragraph("p1", "a1", 0), todo("t1", "a2", 1), todo("t2", "a3", 2), todo("t3", "a4", 2)}, "t1",
       {"p1 paragraph 0", "t2 todo 1", "t3 todo 2"}},
      // A paragraph between two runs, removed: the runs meet.
      {"a block between two runs",
       {todo("t1", "a1", 0), paragraph("p1", "a2", 1), todo("t2", "a3", 2), todo("t3", "a4", 3), paragraph("p2", "a5", 0)},
       "p1", {"t1 todo 0", "t2 todo 1", "t3 todo 2", "p2 paragraph 0"}},
      // Only the run at the removal is looked at.
      {"a removal away from the run",
       {todo("t1", "a1", 0), todo("t2", "a2", 3), paragraph("p1", "a3", 0), paragraph("p2", "a4", 0)}, "p2",
       {"t1 todo 0", "t2 todo 3", "p1 paragraph 0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    storedUids.clear();
    load(c.page);
    const auto before = shape();
    controller->handleIntent(DeleteBlockIntent{c.removed});
    EXPECT_EQ(shape(), c.after);
    // The repair is part of the removal's step.
    controller->handleIntent(UndoIntent{});
    EXPECT_EQ(shape(), before);
  }
}

TEST_F(TodoDepthRepairTest, UndoneAndTypedChangesRepairNothing) {
  // Depths that no removal produced stay as they are, however they came.
  load({todo("t1", "a1", 0), todo("t2", "a2", 3)});
  placeCaret(1, 2);
  QTest::keyClick(edit.get(), 'x');
  controller->repairTodoDepths();
  EXPECT_EQ(shape(), (std::vector<std::string>{"t1 todo 0", "t2 todo 3"}));
}

}  // namespace
}  // namespace vellumo
