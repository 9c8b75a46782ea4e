// The sidebar on a real database: which sections show when, the open rule
// of every kind of row (Alt opens beside, the primary modifier or a middle
// click in a new tab), the tree's expansion going back to the state holder,
// and a deep tree in both themes written as PNGs (into $VELLUMO_GALLERY_DIR
// when set) for review.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QScrollBar>
#include <QDir>
#include <QTemporaryDir>
#include <QLabel>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <cmath>

#include <QPointer>

#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/tree/ui/ty_tree_view.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_disclosure.h"
#include "kits/tessary/ui/ty_menu_popup.h"
#include "kits/tessary/ui/ty_scrollbar.h"
#include "kits/tessary/workspace/ui/ty_sidebar.h"
#include "pages/sidebar_tree_controller.h"
#include "pages/ui/sidebar_tree.h"
#include "store/pages_fixture.h"
#include "store/sqlite_cli.h"
#include "support/fake_preference_store.h"
#include "support/find_widget.h"

namespace vellumo {
namespace {

using kits::FwBrightness;
using kits::FwTheme;
using testing::awaitTask;

// Without VELLUMO_GALLERY_DIR the images go to a temporary directory. It is static, so the path
// stays valid for both themes of the gallery test, and Qt deletes the directory when the process
// ends. Set the variable to keep the images.
QString sidebarShotDir() {
  static QTemporaryDir temp;
  const QString env = qEnvironmentVariable("VELLUMO_GALLERY_DIR");
  if (env.isEmpty()) return temp.path();
  // Saving an image does not create directories, so the whole path is made first; mkpath() also
  // succeeds when it already exists.
  QDir().mkpath(env);
  return env;
}

// The base texts for the tests. The failure sentence is compared word for word further down, and
// the language test copies this set and replaces part of it, so a change here can reach both.
SidebarTexts englishSidebar() {
  SidebarTexts t;
  t.search = "Search";
  t.create = "Create";
  t.newPage = "New page";
  t.newCollection = "New collection";
  t.pinned = "Pinned";
  t.pages = "Pages";
  t.recent = "Recent";
  t.seeAll = "See all";
  t.empty = "No pages yet";
  t.failed = "That didn't work. Please try again in a moment.";
  t.map = "Map";
  t.trash = "Trash";
  t.archived = "Archived";
  t.label = "Sidebar";
  t.untitled = "Untitled";
  t.newSubpage = "New Subpage";
  t.rowActions = "Page actions";
  // 0 gives "No entries", 1 gives "1 entry", 42 gives "42 entries".
  t.entryCount = [](std::int64_t n) {
    return n == 0 ? QString("No entries") : n == 1 ? QString("1 entry") : QString("%1 entries").arg(n);
  };
  return t;
}

// What the rows asked for, one line each.
struct SidebarCalls {
  // Each entry is the action and the page's title, such as "new tab a", or a place's number, such
  // as "place 1 new tab". Tests compare entries exactly.
  QStringList lines;
  // Stands in for the Alt key. The altHeld handler reads it at the moment of the call, so a test
  // can change it between two clicks on the same view.
  bool alt = false;
  // Left unset, every row gets an empty menu. It is looked up on each request, not copied into the
  // handlers.
  std::function<std::vector<kits::TyMenuEntry>(const Page&, PageMenuOrigin, const std::vector<Page>&)> menu;
  // The handlers capture this object by pointer, so it must stay in place and outlive the view
  // that holds them. The local helper may go out of scope, because each function it returns
  // carries its own copy of the label.
  SidebarHandlers handlers() {
    const auto page = [this](const char* what) {
      return [this, what](const Page& p) { lines << QString("%1 %2").arg(what, QString::fromStdString(p.title)); };
    };
    SidebarHandlers h;
    h.openPage = page("open");
    h.openBeside = page("beside");
    h.openInNewTab = page("new tab");
    h.newSubpage = page("subpage");
    h.openPlace = [this](SidebarPlace place, bool newTab) {
      lines << QString("place %1%2").arg(int(place)).arg(newTab ? " new tab" : "");
    };
    h.altHeld = [this] { return alt; };
    h.pageMenu = [this](const Page& p, PageMenuOrigin origin, const std::vector<Page>& neighbours) {
      return menu ? menu(p, origin, neighbours) : std::vector<kits::TyMenuEntry>{};
    };
    return h;
  }
};

class SidebarViewTest : public testing::PagesTest {
 protected:
  // Reverse order of construction: the view was built on the controller, and the controller on the
  // fixture's database. Leaving it to the members' own destruction would be too late, since that
  // runs after the base TearDown().
  void TearDown() override {
    window.reset();
    controller.reset();
    PagesTest::TearDown();
  }
  // Builds the controller and a shown 280 by 700 window around the view. With load set it returns
  // once the state is ready; pass false to look at the view before its first read, or when the
  // read is meant to fail, since the wait for ready could not end then.
  SidebarTree& open(bool load = true) {
    controller = std::make_unique<SidebarTreeController>(*db, prefs);
    window = std::make_unique<QWidget>();
    kits::AppTheme::provide(window.get(), kits::AppTheme::data(FwBrightness::light, FwTheme::defaultLight()));
    // The window is the parent and owns the view, so the raw pointer in the fixture is good only
    // until the window is reset.
    view = new SidebarTree(*controller, englishSidebar(), calls.handlers(), nullptr, window.get());
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    window->resize(280, 700);
    window->show();
    if (load) {
      awaitTask(controller->send(SidebarLoadRequested{}));
      waitUntil([&] { return controller->state().status == SidebarStatus::ready; });
    }
    return *view;
  }
  // Runs a fixed number of rounds because handling one event can post others, such as a layout
  // that leads to a paint. It checks no condition: use waitUntil() for something that must happen,
  // and this to give an unwanted change time to show itself.
  void settle() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }

  // Passed to the controller and read back by the tests, so it is declared before the controller
  // and is destroyed after it.
  testing::FakePreferenceStore prefs;
  SidebarCalls calls;
  std::unique_ptr<SidebarTreeController> controller;
  std::unique_ptr<QWidget> window;
  SidebarTree* view = nullptr;
};

TEST_F(SidebarViewTest, SectionsShowOnlyWithSomethingInThem) {
  // Before any load the placeholder stands in for the tree. Once an empty workspace has been read,
  // the empty text takes over from the placeholder.
  open(false);
  EXPECT_TRUE(view->placeholder()->isVisibleTo(window.get()));
  EXPECT_FALSE(view->tree()->isVisibleTo(window.get()));
  awaitTask(controller->send(SidebarLoadRequested{}));
  waitUntil([&] { return controller->state().status == SidebarStatus::ready; });
  EXPECT_FALSE(view->placeholder()->isVisibleTo(window.get()));
  EXPECT_TRUE(view->emptyText()->isVisibleTo(window.get()));
  EXPECT_FALSE(view->pinnedSection()->isVisibleTo(window.get()));
  EXPECT_FALSE(view->recentSection()->isVisibleTo(window.get()));

  const Page a = makePage("a");
  // A favorite_key is what pins the page, and a page_visits row is what makes it recent. No second
  // load is sent after these writes, so the wait below ends only if the controller follows the
  // database by itself.
  sql("UPDATE pages SET favorite_key = 'a1' WHERE uid = ?", {a.uid});
  sql("INSERT INTO page_visits (page_uid, opened_at) VALUES (?, 5)", {a.uid});
  waitUntil([&] { return !controller->state().pinned.empty() && !controller->state().recent.empty(); });
  EXPECT_TRUE(view->tree()->isVisibleTo(window.get()));
  EXPECT_FALSE(view->emptyText()->isVisibleTo(window.get()));
  EXPECT_TRUE(view->pinnedSection()->isVisibleTo(window.get()));
  EXPECT_NE(view->pinnedRow(a.uid), nullptr);
  EXPECT_TRUE(view->recentSection()->isVisibleTo(window.get()));
  // Hides the section although the recent list still has a page in it, so the setting and the list
  // must both allow it to show.
  view->setShowRecent(false);
  EXPECT_FALSE(view->recentSection()->isVisibleTo(window.get()));
  view->setShowRecent(true);
  EXPECT_NE(view->recentRow(a.uid), nullptr);
}

// Every save of a recent page's blocks moves its times, which its row does
// not show: the row stays; a new title builds the list again.
TEST_F(SidebarViewTest, ASaveThatOnlyMovesARecentPagesTimesKeepsItsRow) {
  open(false);
  const Page plans = makePage("Plans");
  sql("INSERT INTO page_visits (page_uid, opened_at) VALUES (?, 5)", {plans.uid});
  awaitTask(controller->send(SidebarLoadRequested{}));
  waitUntil([&] { return !controller->state().recent.empty(); });
  settle();
  // A QPointer turns null when its widget is destroyed, so it tells a kept row from a rebuilt one,
  // which a plain pointer could not do reliably.
  QPointer<QWidget> row = view->recentRow(plans.uid);
  ASSERT_NE(row, nullptr);
  const auto editedAt = [this] { return controller->state().recent.front().page.editedAt; };
  const auto before = editedAt();

  sql("UPDATE pages SET edited_at = edited_at + 5000, updated_at = updated_at + 5000, hlc = 'moved' WHERE uid = ?",
      {plans.uid});
  // Waits until the new time has reached the state. Without this, the row check could pass simply
  // because the update had not arrived yet.
  waitUntil([&] { return editedAt() != before; });
  settle();
  EXPECT_EQ(view->recentRow(plans.uid), row.data());

  sql("UPDATE pages SET title = 'Plans for May' WHERE uid = ?", {plans.uid});
  waitUntil([&] { return controller->state().recent.front().page.title == "Plans for May"; });
  settle();
  EXPECT_NE(view->recentRow(plans.uid), nullptr);
  // The old widget is gone, so the row found above is a new one and not the same one with its text
  // changed.
  EXPECT_TRUE(row.isNull());
}

// Counts the paint events of a widget and everything inside it.
class PaintCount final : public QObject {
 public:
  // A filter on the application object sees events before their receivers do, so widgets created
  // later under the root are counted too, with no filter of their own.
  explicit PaintCount(QWidget* root) : root_(root) { QCoreApplication::instance()->installEventFilter(this); }
  ~PaintCount() override { QCoreApplication::instance()->removeEventFilter(this); }
  // Runs on from construction and is not reset, so a check for more paints after a change relies
  // on an earlier check that it was still 0.
  int count = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // isWidgetType() has to come before the cast. The root is compared separately because
    // isAncestorOf() does not count a widget as its own ancestor.
    if (event->type() == QEvent::Paint && watched->isWidgetType() &&
        (watched == root_ || root_->isAncestorOf(static_cast<QWidget*>(watched)))) {
      ++count;
    }
    // Lets the event go on to its receiver; returning true would swallow the paint.
    return false;
  }

 private:
  // Not owned. It must outlive the counter, which looks into it on paint events across the
  // application.
  QWidget* root_;
};

// A save of a page in the tree moves its times, which no row shows: the
// sidebar draws nothing again (the tree, the footer's rows); a new title
// draws the tree again.
TEST_F(SidebarViewTest, ASaveThatOnlyMovesAPagesTimesDrawsNothingAgain) {
  const Page plans = makePage("Plans");
  makePage("Notes");
  open();
  settle();
  // Looks the page up by uid in the current rows each time, since the state may hold a new list
  // after a change. A page that is not there gives a default time.
  const auto updatedAt = [&] {
    for (const PageTreeItem& item : *controller->state().rows) {
      if (item.page.uid == plans.uid) return item.page.updatedAt;
    }
    return decltype(Page::updatedAt){};
  };
  const auto before = updatedAt();
  // Created after settle(), so the paints of the first showing are not counted.
  PaintCount paints(view);
  sql("UPDATE pages SET edited_at = edited_at + 5000, updated_at = updated_at + 5000, hlc = 'moved' WHERE uid = ?",
      {plans.uid});
  waitUntil([&] { return updatedAt() != before; });
  settle();
  EXPECT_EQ(paints.count, 0);

  sql("UPDATE pages SET title = 'Plans for May' WHERE uid = ?", {plans.uid});
  waitUntil([&] {
    const auto& rows = *controller->state().rows;
    return std::any_of(rows.begin(), rows.end(), [](const PageTreeItem& item) { return item.page.title == "Plans for May"; });
  });
  settle();
  EXPECT_GT(paints.count, 0);
}

TEST_F(SidebarViewTest, ATreeThatCannotBeReadIsNotShownAsAnEmptyWorkspace) {
  makePage("a");
  // Takes the table away through the database file, so that the controller's read fails with an
  // actual database error.
  testing::cliScript(file(), "ALTER TABLE pages RENAME TO pages_away;");
  // The default load would wait for ready, which this read does not reach.
  open(false);
  awaitTask(controller->send(SidebarLoadRequested{}));
  waitUntil([&] { return controller->state().status == SidebarStatus::failed; });
  settle();
  EXPECT_FALSE(view->placeholder()->isVisibleTo(window.get()));
  EXPECT_FALSE(view->tree()->isVisibleTo(window.get()));
  ASSERT_TRUE(view->emptyText()->isVisibleTo(window.get()));
  // The same label carries the empty text and the failure text, so its being visible is not
  // enough; the wording tells the two apart.
  EXPECT_EQ(static_cast<QLabel*>(view->emptyText())->text(), "That didn't work. Please try again in a moment.");
  testing::cliScript(file(), "ALTER TABLE pages_away RENAME TO pages;");
  // Once the table is back, a new page is written and the state moves from failed to ready without
  // another load request.
  makePage("b");
  waitUntil([&] { return controller->state().status == SidebarStatus::ready; });
  settle();
  EXPECT_TRUE(view->tree()->isVisibleTo(window.get()));
  EXPECT_FALSE(view->emptyText()->isVisibleTo(window.get()));
}

TEST_F(SidebarViewTest, AnotherLanguagesTextsShowAtOnceInEveryPart) {
  // An empty title makes the row's label come from the untitled text, so the pinned and recent
  // rows depend on the language as well.
  const Page pinned = makePage("");
  sql("UPDATE pages SET favorite_key = 'a1' WHERE uid = ?", {pinned.uid});
  sql("INSERT INTO page_visits (page_uid, opened_at) VALUES (?, 5)", {pinned.uid});
  open();
  waitUntil([&] { return !controller->state().pinned.empty() && !controller->state().recent.empty(); });
  ASSERT_NE(view->pinnedRow(pinned.uid), nullptr);
  EXPECT_EQ(view->pinnedRow(pinned.uid)->label(), "Untitled");

  SidebarTexts german = englishSidebar();
  german.search = "Suchen";
  german.create = "Erstellen";
  german.pinned = "Angeheftet";
  german.pages = "Seiten";
  german.recent = "Zuletzt";
  german.seeAll = "Alle anzeigen";
  german.map = "Karte";
  german.trash = "Papierkorb";
  german.archived = "Archiviert";
  german.untitled = "Ohne Titel";
  view->setTexts(german);
  settle();
  // processEvents() can leave deleteLater() requests queued. Sending them here keeps the lookups
  // by name below from finding a replaced widget that is still waiting to be deleted.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  EXPECT_EQ(view->pinnedSection()->header()->title(), "Angeheftet");
  EXPECT_EQ(view->recentSection()->header()->title(), "Zuletzt");
  EXPECT_EQ(view->placeRow(SidebarPlace::map)->label(), "Karte");
  EXPECT_EQ(view->placeRow(SidebarPlace::trash)->label(), "Papierkorb");
  EXPECT_EQ(view->placeRow(SidebarPlace::archive)->label(), "Archiviert");
  auto* seeAll = view->findChild<kits::TyButton*>("sidebar-recent-see-all");
  ASSERT_NE(seeAll, nullptr);
  EXPECT_EQ(seeAll->label(), "Alle anzeigen");
  EXPECT_EQ(view->findChild<kits::TyIconButton*>("sidebar-search")->tooltip(), "Suchen");
  EXPECT_EQ(view->findChild<kits::TyIconButton*>("sidebar-create")->tooltip(), "Erstellen");
  // Rows made before the change are made again with the new texts.
  ASSERT_NE(view->pinnedRow(pinned.uid), nullptr);
  EXPECT_EQ(view->pinnedRow(pinned.uid)->label(), "Ohne Titel");
  ASSERT_NE(view->recentRow(pinned.uid), nullptr);
  EXPECT_EQ(view->recentRow(pinned.uid)->label(), "Ohne Titel");
}

TEST_F(SidebarViewTest, EveryRowOpensByTheSameRule) {
  const Page a = makePage("a");
  sql("UPDATE pages SET favorite_key = 'a1' WHERE uid = ?", {a.uid});
  sql("INSERT INTO page_visits (page_uid, opened_at) VALUES (?, 5)", {a.uid});
  open();
  waitUntil([&] { return !controller->state().pinned.empty() && !controller->state().recent.empty(); });
  settle();
  struct Case {
    const char* row;
    bool alt;
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
    const char* called;
  };
  const Qt::KeyboardModifiers none = Qt::NoModifier;
  // Alt comes from calls.alt and not from the click's modifiers. Qt::ControlModifier is the
  // primary modifier, which Qt maps to Command on macOS. The numbers are the enum values of the
  // places: 1 is trash and 2 is archive.
  const std::vector<Case> cases = {
      {"pinned", false, Qt::LeftButton, none, "open a"},
      {"pinned", true, Qt::LeftButton, none, "beside a"},
      {"recent", true, Qt::LeftButton, none, "beside a"},
      {"recent", false, Qt::LeftButton, Qt::ControlModifier, "new tab a"},
      {"pinned", false, Qt::MiddleButton, none, "new tab a"},
      {"trash", false, Qt::LeftButton, none, "place 1"},
      {"trash", false, Qt::MiddleButton, none, "place 1 new tab"},
      {"archive", false, Qt::LeftButton, Qt::ControlModifier, "place 2 new tab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QString("%1 alt %2 button %3").arg(c.row).arg(c.alt).arg(int(c.button)).toStdString());
    calls.lines.clear();
    calls.alt = c.alt;
    const std::string row = c.row;
    // Looked up again for each case, so no row pointer is kept across a settle() in which the
    // lists might be rebuilt.
    QWidget* target = row == "pinned"   ? static_cast<QWidget*>(view->pinnedRow(a.uid))
                      : row == "recent" ? static_cast<QWidget*>(view->recentRow(a.uid))
                      : row == "trash"  ? static_cast<QWidget*>(view->placeRow(SidebarPlace::trash))
                                        : static_cast<QWidget*>(view->placeRow(SidebarPlace::archive));
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, c.button, c.modifiers, target->rect().center());
    settle();
    // Compares the whole list, so a click that triggers two handlers fails as well.
    EXPECT_EQ(calls.lines, QStringList{c.called});
  }
  // The tree's rows: activation follows the rule, the secondary one opens a
  // new tab.
  calls.lines.clear();
  calls.alt = true;
  view->tree()->activateRow(0);
  calls.alt = false;
  view->tree()->activateRow(0);
  EXPECT_EQ(calls.lines, (QStringList{"beside a", "open a"}));
}

TEST_F(SidebarViewTest, PinnedAndRecentRowMenusKeepTheMenusDividersAndTheListHasTheThinBar) {
  const Page a = makePage("a");
  sql("UPDATE pages SET favorite_key = 'a1' WHERE uid = ?", {a.uid});
  sql("INSERT INTO page_visits (page_uid, opened_at) VALUES (?, 5)", {a.uid});
  std::vector<PageMenuOrigin> origins;
  // Records where each request came from and returns two items with a divider between them, which
  // makes three menu rows.
  calls.menu = [&](const Page&, PageMenuOrigin origin, const std::vector<Page>&) {
    origins.push_back(origin);
    return std::vector<kits::TyMenuEntry>{kits::TyMenuItem{.label = "Open", .onSelected = [] {}}, kits::TyMenuDivider{},
                                          kits::TyMenuItem{.label = "Pin", .onSelected = [] {}}};
  };
  open();
  waitUntil([&] { return !controller->state().pinned.empty() && !controller->state().recent.empty(); });
  settle();
  for (kits::TySidebarItem* row : {view->pinnedRow(a.uid), view->recentRow(a.uid)}) {
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::RightButton, {}, row->rect().center());
    settle();
    kits::TyMenuPopup* menu = nullptr;
    // Searches all widgets of the application, so it does not matter where the popup is parented.
    // A closed popup may still exist, hence the isClosed() test.
    for (QWidget* w : QApplication::allWidgets()) {
      if (auto* m = dynamic_cast<kits::TyMenuPopup*>(w); m && !m->isClosed()) menu = m;
    }
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->rowCount(), 3);  // the divider between the two items
    // Closed before the next row is clicked, or the search could pick up this menu again.
    menu->closeMenu();
    settle();
  }
  // The order is that of the loop: the pinned row reports pinned, and the recent row reports list.
  // Each right click asks for the menu exactly once.
  EXPECT_EQ(origins, (std::vector<PageMenuOrigin>{PageMenuOrigin::pinned, PageMenuOrigin::list}));

  // The list scrolls under the kit's thin bar; Qt's own bar stays hidden.
  auto* sidebar = testing::findWidget<kits::TySidebar>(view);
  ASSERT_NE(sidebar, nullptr);
  EXPECT_EQ(sidebar->list()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  const auto* bar = dynamic_cast<kits::TyScrollbar*>(sidebar->list()->findChild<QWidget*>("ty-scrollbar-vertical"));
  ASSERT_NE(bar, nullptr);
  // The hidden Qt bar still holds the range and position; the thin bar is attached to it.
  EXPECT_EQ(bar->controller(), sidebar->list()->verticalScrollBar());
}

TEST_F(SidebarViewTest, OpeningANodeExpandsItInTheStateAndShowsItsChildren) {
  const Page a = makePage("a");
  makePage("a1", a.uid);
  const Page table = makeCollection("table");
  for (int i = 0; i < 3; ++i) makeEntry(table, testing::numbered("entry ", i));
  open();
  // Two top-level rows, the page and the collection. The collection's three entries are not tree
  // rows, so it has no children to open.
  waitUntil([&] { return view->tree()->rows().rows.size() == 2; });
  EXPECT_TRUE(view->tree()->rows().rows[0].hasChildren);
  EXPECT_FALSE(view->tree()->rows().rows[1].hasChildren);
  view->tree()->toggleRow(0);
  // The page, its child and the collection: the child takes index 1 and moves the collection to
  // index 2, which is the row focused below.
  waitUntil([&] { return view->tree()->rows().rows.size() == 3; });
  EXPECT_EQ(controller->state().expanded, (std::set<std::string>{a.uid}));
  EXPECT_EQ(prefs.values[SidebarTreeController::kExpandedKey], "[\"" + a.uid + "\"]");
  EXPECT_EQ(view->tree()->rowLabel(1), "a1");
  // The collection offers no add button, a page does.
  view->tree()->moveFocusTo(2);
  view->tree()->setFocus();
  settle();
  EXPECT_EQ(window->findChild<QWidget*>("sidebar-add-" + QString::fromStdString(table.uid)), nullptr);
  // Finding this button shows that the row's actions were built, so the missing add button is not
  // just a row without any buttons yet.
  EXPECT_NE(window->findChild<QWidget*>("sidebar-more-" + QString::fromStdString(table.uid)), nullptr);
}

TEST_F(SidebarViewTest, ALongTopLevelShowsItsFirstRowsAndScrollsToTheLastOne) {
  constexpr int kPages = 2000;
  makeTopLevelPages(kPages);
  // Gives the first page a child, so that expanding it adds a row above everything scrolled to
  // later.
  makePage("child", topLevelUid(1));
  open();
  kits::TyTreeView* tree = view->tree();
  waitUntil([&] { return tree->totalRows() == kPages; });
  settle();
  // Only a run of rows is read and built; the rest are placeholders that
  // give the list its whole height from the start.
  EXPECT_EQ(tree->leadingRows(), 0);
  EXPECT_LT(int(tree->rows().rows.size()), kPages / 4);
  EXPECT_EQ(tree->rowLabel(0), "Page 1");
  // A row is 33 pixels high, so 2000 pages make 66000 pixels, although fewer than 500 rows are
  // built.
  EXPECT_EQ(tree->height(), int(std::ceil(kPages * 33.0)));
  // An expanded page keeps its rows wherever the run goes.
  tree->toggleRow(0);
  waitUntil([&] { return tree->totalRows() == kPages + 1; });

  auto* sidebar = testing::findWidget<kits::TySidebar>(view);
  ASSERT_NE(sidebar, nullptr);
  QScrollBar* bar = sidebar->list()->verticalScrollBar();
  const auto builtNow = [&] { return int(tree->rows().rows.size()); };
  // A little way down stays within what was read.
  const int firstRun = builtNow();
  // Ten rows down, 330 pixels: the run already read covers this, so neither its start nor its size
  // may change.
  bar->setValue(33 * 10);
  settle();
  EXPECT_EQ(tree->leadingRows(), 0);
  EXPECT_EQ(builtNow(), firstRun);

  bar->setValue(bar->maximum());
  // rowLabel() counts from the start of the built run and not from the top of the list, so the
  // last built row is builtNow() - 1, and an empty run must be ruled out first.
  waitUntil([&] {
    QCoreApplication::processEvents();
    return builtNow() > 0 && tree->rowLabel(builtNow() - 1) == QString("Page %1").arg(kPages);
  });
  // Only the rows about the sight are built, and they stand where the whole
  // list puts them: the expanded page's child is counted before them.
  EXPECT_LT(builtNow(), kPages / 4);
  // The rows before the run and those in it add up to 2001, the expanded child included. With 100
  // rows built, 1901 would come before them.
  EXPECT_EQ(tree->leadingRows() + builtNow(), kPages + 1);
  EXPECT_EQ(tree->totalRows(), kPages + 1);
  const int last = builtNow() - 1;
  const QRect viewport = sidebar->list()->viewport()->rect();
  // Row boxes are in the tree's coordinates, so the centre is mapped to the viewport to check that
  // the last row is really in sight.
  const QPoint lastCentre = tree->mapTo(sidebar->list()->viewport(), tree->rowBox(last).center().toPoint());
  EXPECT_TRUE(viewport.contains(lastCentre));
  tree->activateRow(last);
  EXPECT_EQ(calls.lines.back(), QString("open Page %1").arg(kPages));
  // The keyboard moves through the rows in sight.
  tree->moveFocusTo(last - 5);
  settle();
  tree->moveFocusTo(last);
  settle();
  // Focus is reported as the page's uid, so it does not depend on where the run starts.
  EXPECT_EQ(tree->focusedItem(), QString::fromStdString(topLevelUid(kPages)));

  // Back at the top, the run starts at the first page again.
  bar->setValue(0);
  waitUntil([&] {
    QCoreApplication::processEvents();
    return tree->leadingRows() == 0 && builtNow() > 0 && tree->rowLabel(0) == "Page 1";
  });
  // The first page is still expanded after the run moved away and came back.
  EXPECT_EQ(tree->rowLabel(1), "child");
}

TEST_F(SidebarViewTest, DeepTreeInBothThemes) {
  std::set<std::string> expanded;
  std::optional<std::string> parent;
  Page selected;
  const char* titles[] = {"Handbook", "Engineering", "Platform", "Storage", "Write path", "Transactions",
                          "Savepoints", "Nested rollbacks", "Edge cases", "A title long enough that it must be cut off"};
  // Each page becomes the parent of the next, giving ten levels, and each also gets a notes page:
  // 20 rows in all.
  for (const char* title : titles) {
    const Page page = makePage(title, parent);
    makePage(std::string(title) + " notes", page.uid);
    expanded.insert(page.uid);
    parent = page.uid;
    if (std::string(title) == "Storage") selected = page;
  }
  makePage("Journal");
  const Page reading = makeCollection("Reading list");
  for (int i = 0; i < 42; ++i) makeEntry(reading, testing::numbered("book ", i));
  makePage("");
  sql("UPDATE pages SET favorite_key = 'a1' WHERE title = 'Journal'");
  sql("UPDATE pages SET icon = 'emoji:📓' WHERE title = 'Journal'");
  sql("INSERT INTO page_visits (page_uid, opened_at) SELECT uid, 1 FROM pages WHERE title = 'Storage'");
  // Stored before the controller is created, so the tree comes up expanded without any row being
  // toggled.
  prefs.values[SidebarTreeController::kExpandedKey] = SidebarTreeController::encodeExpanded(expanded);
  awaitTask(PageTrash(*pages, *unitOfWork).moveToTrash(makePage("gone").uid));

  for (const auto& [name, brightness, theme] : {std::tuple{"light", FwBrightness::light, &FwTheme::defaultLight()},
                                                 std::tuple{"dark", FwBrightness::dark, &FwTheme::defaultDark()}}) {
    SCOPED_TRACE(name);
    open();
    // Replaces the light theme that open() provides, which is what makes the second round dark.
    kits::AppTheme::provide(window.get(), kits::AppTheme::data(brightness, *theme));
    view->setCurrent({.pageUid = selected.uid});
    // The 20 nested rows plus Journal, Reading list and the untitled page make 23. The 42 entries
    // are not rows, and the page moved to the trash shows up in trashCount instead.
    waitUntil([&] { return view->tree()->rows().rows.size() == 23 && controller->state().trashCount == 1; });
    window->resize(280, 820);
    settle();
    // Checks that the image could be written, not what it looks like; there is no comparison with
    // a stored picture.
    EXPECT_TRUE(window->grab().toImage().save(sidebarShotDir() + QString("/sidebar-deep-tree-%1.png").arg(name)));
  }
}

}  // namespace
}  // namespace vellumo
