// The tree view's rules without a window: flattening (order, depth, the
// owner's functions asked only where the rules say, and data that is not a
// tree), the tab stop, the key table and the scroll target.
#include <gtest/gtest.h>

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include "kits/tessary/tree/ty_tree_keys.h"
#include "kits/tessary/tree/ty_tree_rows.h"

using namespace vellumo::kits;

namespace {

// A hierarchy as "parent: child child ..." lines; `expanded` names the open items.
struct Owner {
  QHash<QString, std::vector<QString>> children;
  QSet<QString> expanded;
  std::vector<QString> roots;
  QStringList asked;  // childrenOf calls

  TyTreeSource source() {
    TyTreeSource s;
    s.roots = roots;
    s.hasChildren = [this](const QString& i) { return !children.value(i).empty(); };
    s.isExpanded = [this](const QString& i) { return expanded.contains(i); };
    s.childrenOf = [this](const QString& i) {
      asked << i;
      return children.value(i);
    };
    return s;
  }
};

QString shape(const TyTreeRows& rows) {
  QStringList out;
  for (const auto& r : rows.rows) {
    out << QString(r.depth * 2, ' ') + r.item + (r.hasChildren ? (r.expanded ? "-" : "+") : "") +
               (r.parent ? "<" + *r.parent : "") + (r.selected ? "*" : "") + (r.focused ? "@" : "");
  }
  return out.join(" | ");
}

Owner sample() {
  Owner o;
  o.roots = {"a", "b", "c"};
  o.children["a"] = {"a1", "a2"};
  o.children["a2"] = {"a21"};
  o.children["b"] = {"b1"};
  o.expanded = {"a", "a2", "b1"};  // b1 has no children: its flag is never asked
  return o;
}

}  // namespace

TEST(TyTreeRows, FlattensDepthFirstInTheOwnersOrderAskingOnlyForOpenItems) {
  Owner o = sample();
  const auto rows = TyTreeRows::flatten(o.source(), QString("a21"), QString("b"));
  EXPECT_EQ(shape(rows), "a- |   a1<a |   a2-<a |     a21<a2* | b+@ | c");
  EXPECT_EQ(o.asked, (QStringList{"a", "a2"}));
  EXPECT_FALSE(rows.repeatSkipped);
  EXPECT_EQ(rows.find("a21"), 3);
  EXPECT_EQ(rows.find("b1"), -1);
  EXPECT_EQ(rows.rows[0].withActive(false), rows.rows[0]);
  EXPECT_TRUE(rows.rows[0].withActive(true).active);
}

TEST(TyTreeRows, DataThatIsNotATreeShowsEachItemOnceAndTheWalkEnds) {
  struct Case {
    const char* name;
    std::vector<QString> roots;
    QHash<QString, std::vector<QString>> children;
    const char* expected;
  };
  const Case cases[] = {
      {"a parent cycle", {"a"}, {{"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}}, "a- |   b-<a |     c-<b"},
      {"its own child", {"a"}, {{"a", {"a", "x"}}}, "a- |   x<a"},
      {"under two parents", {"p", "q"}, {{"p", {"s"}}, {"q", {"s", "t"}}, {"s", {}}}, "p- |   s<p | q- |   t<q"},
      {"a root listed twice", {"r", "r"}, {}, "r"},
      {"a cycle below a root", {"a", "b"}, {{"b", {"b1"}}, {"b1", {"b"}}}, "a | b- |   b1-<b"},
  };
  for (const Case& c : cases) {
    Owner o;
    o.roots = c.roots;
    o.children = c.children;
    for (auto it = c.children.begin(); it != c.children.end(); ++it) o.expanded.insert(it.key());
    const auto rows = TyTreeRows::flatten(o.source(), std::nullopt, std::nullopt);
    EXPECT_EQ(shape(rows), c.expected) << c.name;
    EXPECT_TRUE(rows.repeatSkipped) << c.name;
  }
}

TEST(TyTreeRows, TheTabStopIsTheFocusedThenTheSelectedThenTheFirstRow) {
  Owner o = sample();
  const auto rows = TyTreeRows::flatten(o.source(), std::nullopt, std::nullopt);
  EXPECT_EQ(rows.tabStop(QString("a2"), QString("c")), "a2");
  EXPECT_EQ(rows.tabStop(std::nullopt, QString("c")), "c");
  EXPECT_EQ(rows.tabStop(QString("gone"), QString("b1")), "a");  // neither shown
  EXPECT_EQ(TyTreeRows{}.tabStop(std::nullopt, QString("a")), std::nullopt);
}

TEST(TyTreeKeys, TheKeyTable) {
  Owner o = sample();
  const auto rows = TyTreeRows::flatten(o.source(), std::nullopt, std::nullopt);
  // a- | a1 | a2- | a21 | b+ | c
  using E = TyTreeKeyEffect;
  struct Case {
    int row;
    TyTreeKey key;
    E expected;
  };
  const TyTreeKey down{Qt::Key_Down}, up{Qt::Key_Up}, right{Qt::Key_Right}, left{Qt::Key_Left};
  auto with = [](TyTreeKey k, auto change) {
    change(k);
    return k;
  };
  const Case cases[] = {
      {0, down, {E::moveFocus, 1}},
      {5, down, {E::moveFocus, 5}},  // the last row: stays, consumed
      {0, up, {E::moveFocus, 0}},
      {3, up, {E::moveFocus, 2}},
      {3, {Qt::Key_Home}, {E::moveFocus, 0}},
      {1, {Qt::Key_End}, {E::moveFocus, 5}},
      {1, right, {E::consumed}},          // a leaf
      {4, right, {E::expand, 4}},         // collapsed with children
      {2, right, {E::moveFocus, 3}},      // expanded: its first child
      {2, left, {E::collapse, 2}},        // expanded
      {3, left, {E::moveFocus, 2}},       // to the parent
      {1, left, {E::moveFocus, 0}},
      {4, left, {E::consumed}},           // a collapsed root
      {5, left, {E::consumed}},           // a leaf root
      {0, with(down, [](TyTreeKey& k) { k.alt = true; }), {E::ignored}},
      {0, with(down, [](TyTreeKey& k) { k.meta = true; }), {E::ignored}},
      {0, with(right, [](TyTreeKey& k) { k.control = true; }), {E::ignored}},
      {0, with({Qt::Key_Home}, [](TyTreeKey& k) { k.alt = true; }), {E::ignored}},
      {0, with(down, [](TyTreeKey& k) { k.shift = true; }), {E::moveFocus, 1}},
      {0, with(down, [](TyTreeKey& k) { k.repeat = true; }), {E::moveFocus, 1}},  // holding keeps moving
      {1, {Qt::Key_Return}, {E::activate, 1}},
      {1, {Qt::Key_Enter}, {E::activate, 1}},
      {1, with({Qt::Key_Return}, [](TyTreeKey& k) { k.primary = true; k.control = true; }), {E::secondaryActivate, 1}},
      {1, with({Qt::Key_Return}, [](TyTreeKey& k) { k.repeat = true; }), {E::ignored}},  // holding Enter: once
      {2, {Qt::Key_Menu}, {E::contextMenu, 2}},
      {2, with({Qt::Key_F10}, [](TyTreeKey& k) { k.shift = true; }), {E::contextMenu, 2}},
      {2, {Qt::Key_F10}, {E::ignored}},
      {2, with({Qt::Key_Menu}, [](TyTreeKey& k) { k.repeat = true; }), {E::ignored}},
      {2, {Qt::Key_A}, {E::ignored}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(treeKeyEffect(rows, c.row, c.key), c.expected) << "row " << c.row << " key " << std::hex << c.key.key;
  }
  EXPECT_EQ(treeKeyEffect(TyTreeRows{}, 0, down), E{E::ignored});  // no rows: no key has an effect
}

TEST(TyTreeKeys, TheScrollTargetMovesTheLeastAndStaysInRange) {
  struct Case {
    double segmentTop;
    int index;
    double offset, viewport, maxOffset, expected;
  };
  const Case cases[] = {
      {0, 0, 0, 330, 1000, 0},           // already in view
      {0, 10, 0, 330, 1000, 33},         // below: bottom at the viewport's bottom
      {0, 2, 100, 330, 1000, 66},        // above: top at the viewport's top
      {200, 0, 0, 330, 1000, 0},         // the segment starts 200 down
      {200, 10, 0, 330, 1000, 233},
      {0, 100, 0, 330, 1000, 1000},      // clamped at the maximum
      {0, -1, 50, 330, 1000, 50},        // no row
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(treeScrollTarget(c.segmentTop, c.index, 33, c.offset, c.viewport, 0, c.maxOffset), c.expected)
        << c.segmentTop << " " << c.index;
  }
}
