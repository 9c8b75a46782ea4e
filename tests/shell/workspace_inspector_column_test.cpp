// The right-hand column: the inspectors of the last pages shown stay built
// out of sight and come back as they were; older ones and those on another
// tab that cannot be told the tab are built anew.
#include "shell/ui/workspace_inspector_column.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>

#include <string>
#include <vector>


namespace vellumo {
namespace {

// Tells a reused inspector from a rebuilt one by what the slot records: built gets the page of
// each build call, told the tab of each setTab call.
class InspectorColumnTest : public ::testing::Test {
 protected:
  // Makes a new column and drops the previous one, so a reference from an earlier call is no
  // longer valid. The callbacks write into this fixture.
  WorkspaceInspectorColumn& column(bool tellsTab) {
    InspectorSlot slot;
    slot.build = [this](const std::string& uid, int, const InspectorCallbacks&, QWidget* parent) -> QWidget* {
      built.push_back(uid);
      auto* panel = new QWidget(parent);
      panel->setObjectName(QString::fromStdString("inspector-" + uid));
      return panel;
    };
    // Left empty, setTab tells the column that a kept inspector cannot change its tab.
    if (tellsTab) slot.setTab = [this](QWidget&, int tab) { told.push_back(tab); };
    shown = std::make_unique<WorkspaceInspectorColumn>(std::move(slot), InspectorCallbacks{});
    shown->resize(320, 600);
    // The column has its own show(route, tab), so the base class's is named outright. Until the
    // column is shown, isVisible() would be false for the panels inside it.
    shown->QWidget::show();
    return *shown;
  }
  static TabRoute page(int i) { return TabRoute::page("page-" + std::to_string(i)); }

  std::vector<std::string> built;
  std::vector<int> told;
  std::unique_ptr<WorkspaceInspectorColumn> shown;
};

TEST_F(InspectorColumnTest, APageShownAgainGetsItsKeptInspectorBack) {
  WorkspaceInspectorColumn& c = column(true);
  c.show(page(1), 0);
  QPointer<QWidget> first = c.panel();
  c.show(page(2), 0);
  EXPECT_FALSE(first->isVisible());
  c.show(page(1), 0);
  EXPECT_EQ(c.panel(), first.data());
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(built, (std::vector<std::string>{"page-1", "page-2"}));

  // Kept on another tab: told the tab, not built anew.
  c.show(page(2), 2);
  // Only the move from tab 0 to tab 2 is told; page 1 came back above on its own tab and told
  // nothing.
  EXPECT_EQ(built.size(), 2u);
  EXPECT_EQ(told, (std::vector<int>{2}));
}

TEST_F(InspectorColumnTest, TheOldestKeptInspectorGoesAndAnInfoPanelIsNeverKept) {
  WorkspaceInspectorColumn& c = column(true);
  // Two pages over the limit push page 0 out whether or not the shown page counts towards it.
  const int pages = int(WorkspaceInspectorColumn::kKeptInspectors) + 2;
  for (int i = 0; i < pages; ++i) c.show(page(i), 0);
  c.show(TabRoute::trash(), 0);
  QPointer<QWidget> info = c.panel();
  c.show(page(pages - 1), 0);
  // deleteLater() only posts an event and no event loop runs here, so the event is sent by hand
  // before the pointer is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(info.isNull());
  c.show(page(0), 0);  // left longest ago: gone
  // One build for each page plus a second for page 0: going back to the last page reused its
  // inspector, and the info panel does not come from slot.build.
  EXPECT_EQ(built.size(), std::size_t(pages) + 1);
  EXPECT_EQ(built.back(), "page-0");
}

TEST_F(InspectorColumnTest, AKeptInspectorThatCannotBeToldTheTabIsBuiltAnew) {
  WorkspaceInspectorColumn& c = column(false);
  c.show(page(1), 0);
  c.show(page(2), 0);
  c.show(page(1), 1);
  EXPECT_EQ(built, (std::vector<std::string>{"page-1", "page-2", "page-1"}));
}

TEST_F(InspectorColumnTest, AMapShowsItsOwnPanelBuiltOnceAndToldTheTab) {
  InspectorSlot slot;
  int maps = 0;
  std::vector<int> mapTabs;
  slot.buildMap = [&](int tab, const InspectorCallbacks&, QWidget* parent) -> QWidget* {
    ++maps;
    mapTabs.push_back(tab);
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("map-panel"));
    return panel;
  };
  slot.setMapTab = [&](QWidget&, int tab) { mapTabs.push_back(tab); };
  WorkspaceInspectorColumn c(std::move(slot), InspectorCallbacks{});
  c.show(TabRoute::map(), 0);
  EXPECT_EQ(c.panel()->objectName(), "map-panel");
  c.show(TabRoute::map("page-1", 2), 1);  // another map: the panel follows the shown map itself
  c.show(TabRoute::map(), 1);
  EXPECT_EQ(maps, 1);
  // The 0 comes from the build and the 1 from setMapTab; the third show is already on tab 1 and
  // adds nothing.
  EXPECT_EQ(mapTabs, (std::vector<int>{0, 1}));
  c.show(TabRoute::trash(), 1);
  EXPECT_EQ(c.panel()->objectName(), "workspace-inspector-info");
}

}  // namespace
}  // namespace vellumo
