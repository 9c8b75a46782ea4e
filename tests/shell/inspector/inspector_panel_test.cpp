// The inspector panel over a real database: which tabs show and which one
// is selected, the Info list's rows in the current language, the subpages
// and mentions lists with their commands, and a removed link reloading.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <functional>

#include "model/blocks/inline_content.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_list_row.h"
#include "kits/tessary/ui/ty_menu_popup.h"
#include "kits/tessary/ui/ty_tab_bar.h"
#include "kits/tessary/ui/ty_tabbed_panel.h"
#include "l10n/localization_scope.h"
#include "shell/inspector/ui/inspector_info_list.h"
#include "shell/inspector/ui/inspector_panel.h"
#include "inspector_fixture.h"

namespace vellumo {
namespace {

using testing::awaitTask;

// Lets follow-up work queued by earlier events run as well, such as a content rebuild after a
// click. It does not wait for a state to load; tests use waitUntil for that.
void settleInspector() {
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
}

// A tab with a badge reads as label, space, badge, so "Subpages" with badge "2" gives "Subpages
// 2"; a tab without one gives the bare label. Joined with '|', the whole bar compares as one
// string.
QStringList tabLabels(const InspectorPanel& panel) {
  QStringList labels;
  kits::TyTabBar* bar = panel.tabbedPanel()->tabBar();
  for (int i = 0; i < bar->tabCount(); ++i) {
    const kits::TyPanelTab& tab = bar->tab(i)->tab();
    labels << (tab.badge ? tab.label + " " + *tab.badge : tab.label);
  }
  return labels;
}

// The texts of the labels inside `root`, in layout order.
QStringList labelTexts(const QWidget* root) {
  // The order is that of the child widgets, depth first. Tests rely on it to find a value right
  // after its name, so a row has to create its name label before its value label.
  QStringList texts;
  for (const QLabel* label : root->findChildren<QLabel*>()) texts << label->text();
  return texts;
}

// The name is matched on plain widgets and the type checked by cast, so a widget of another type
// with the same name is passed over. Returns null when no row matches, which tests also use to
// tell that a row is absent.
kits::TyListRow* rowNamed(const QWidget* root, const QString& key) {
  for (QWidget* child : root->findChildren<QWidget*>(key)) {
    if (auto* row = dynamic_cast<kits::TyListRow*>(child)) return row;
  }
  return nullptr;
}

// The callbacks write what the panel asks for into the vectors below, and tests compare those. The
// vectors are not cleared between panels, so a test that opens several sees the calls of all of
// them together. Panels are locals of the test body and so are gone before the window they sit in.
class InspectorPanelTest : public testing::InspectorTest {
 protected:
  void SetUp() override {
    // The base opens the database and the editor cache that the controllers are built from. The
    // window gets its size here because panelFor copies it to the panel.
    InspectorTest::SetUp();
    window.resize(320, 640);
  }
  // A shown panel of `uid` on the stored `tab`, once its first state is in.
  std::unique_ptr<InspectorPanel> panelFor(const std::string& uid, int tab,
                                           decltype(InspectorPanelParts::propertiesPanel) properties = {}) {
    // The lambdas hold `this`, so a panel must not outlive the fixture. onRemoveLink hands back
    // the running task, which lets the panel wait for the save to finish before it reloads.
    InspectorPanelCallbacks callbacks{
        .onTabChanged = [this](int index) { storedTabs.push_back(index); },
        .onOpenMention = [this](const Backlink& link) { openedMentions.push_back(link.sourceBlockUid); },
        .onOpenPage = [this](const Page& page) { openedPages.push_back(page.uid); },
        .onCopyLink = [this](const std::string& copied) { copiedLinks.push_back(copied); },
        .onRemoveLink = [this](const Backlink& link) { return removeMention(link); }};
    auto panel = std::make_unique<InspectorPanel>(uid, tab, std::move(callbacks),
                                                  InspectorPanelParts{.controller = controllerFor(uid),
                                                                      .database = sharedDatabase(),
                                                                      .propertiesPanel = std::move(properties)},
                                                  &window);
    panel->resize(window.size());
    window.show();
    // Waits for the end of loading rather than for `ready`, so a page that is not found also ends
    // the wait.
    waitUntil([&] { return panel->controller().state().status != InspectorStatus::loading; });
    settleInspector();
    return panel;
  }
  // What the workspace's command does: the block keeps its text, the
  // mention becomes plain text.
  QCoro::Task<void> removeMention(Backlink link) {
    // `link` is taken by value, so the coroutine keeps its own copy across the suspensions below,
    // even if the panel drops the row it came from.
    ++removals;
    auto reading = details->blocksOf(link.sourcePageUid);
    std::vector<Block> blocks = co_await std::move(reading);
    // The page's blocks are all saved back, but just the linking one changes: its runs are
    // replaced by the plain text, and with the mention run gone the page no longer links to the
    // target.
    for (Block& block : blocks) {
      if (block.uid == link.sourceBlockUid) block.text = InlineContent::fromText(link.plain);
    }
    auto saving = save->call(BlockChanges{.pageUid = link.sourcePageUid, .upserted = blocks});
    co_await std::move(saving);
  }

  QWidget window;
  std::vector<int> storedTabs;
  std::vector<std::string> openedMentions, openedPages, copiedLinks;
  int removals = 0;
};

TEST_F(InspectorPanelTest, TheStoredTabSelectsTheContentAndACollectionFallsBackToInfo) {
  const Page page = makePage("Plain");
  makePage("Child one", page.uid);
  makePage("Child two", page.uid);
  const Page source = makePage("Source");
  addMention(source.uid, page.uid);
  addMention(source.uid, page.uid);
  const Page collection = makeCollection("Table");
  // Two blocks mention the page, but both are in `source`, and the badge is expected to read 1: it
  // counts mentioning pages, not blocks.
  const QString pageTabs = "Info|Subpages 2|Mentions 1|Local Map";
  struct Case {
    const char* name;
    const Page* shown;
    int storedTab;
    QString tabs;
    int selected;
    // An empty key means the content's name is not checked for that case.
    QString contentKey;
  };
  const std::vector<Case> cases = {
      {"page info", &page, 0, pageTabs, 0, "inspector-info"},
      {"page subpages", &page, 1, pageTabs, 1, ""},
      {"page mentions", &page, 2, pageTabs, 2, ""},
      {"page local map", &page, 3, pageTabs, 3, QString::fromStdString("inspector-local-map-" + page.uid + "-1")},
      {"collection properties", &collection, 1, "Info|Properties", 1, "inspector-properties"},
      {"collection on a page tab", &collection, 3, "Info|Properties", 0, "inspector-info"},
      {"collection on mentions", &collection, 2, "Info|Properties", 0, "inspector-info"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto panel = panelFor(c.shown->uid, c.storedTab);
    // The labels are waited for instead of read once, so a badge that arrives after the first
    // state is still accepted.
    waitUntil([&] { return tabLabels(*panel).join('|') == c.tabs; });
    EXPECT_EQ(panel->objectName().toStdString(), "inspector-" + c.shown->uid);
    EXPECT_EQ(panel->tabbedPanel()->tabBar()->selectedIndex(), c.selected);
    if (!c.contentKey.isEmpty()) {
      EXPECT_EQ(panel->content()->objectName(), c.contentKey);
    }
  }
  // Showing a tab for a collection never rewrites the stored one.
  EXPECT_TRUE(storedTabs.empty());

  // Choosing a tab reports it and shows it.
  const auto panel = panelFor(page.uid, 0);
  QTest::mouseClick(panel->tabbedPanel()->tabBar()->tab(2), Qt::LeftButton);
  settleInspector();
  // Exactly one report is expected: the click counts once, and opening the panels before it added
  // nothing.
  EXPECT_EQ(storedTabs, std::vector<int>{2});
  EXPECT_NE(rowNamed(panel->content(), "inspector-backlink-" + QString::fromStdString(
                                                                   panel->controller().state().backlinks[0].sourceBlockUid)),
            nullptr);
}

// A new state that shows the same rows keeps the content on screen: a
// save that changes no count keeps every text, one that changes a count
// shows it in the same list; a new row, or another tab's list whose rows
// changed, is built anew.
TEST_F(InspectorPanelTest, AStateThatChangesNothingShownKeepsTheContentItShows) {
  const Page page = makePage("Notes");
  const Page source = makePage("Source");
  // The block is kept so that later saves reuse its uid and update it in place; a fresh block
  // would add to the block count and change another row.
  Block block = addBlocks(page.uid, {BlockText({TextRun("one two")})}).front();
  const auto panel = panelFor(page.uid, InspectorPanel::kTabInfo);
  // Reads the label that directly follows the one named. A missing name, or a name with nothing
  // after it, gives an empty string, which then fails the comparison with the expected words.
  const auto labelNamed = [&](const QString& name) -> QString {
    const QStringList texts = labelTexts(panel->content());
    const auto at = texts.indexOf(name);
    return at >= 0 && at + 1 < texts.size() ? texts[at + 1] : QString();
  };
  struct Case {
    const char* name;
    std::function<void()> change;
    bool kept;
    QString words;
  };
  // The cases build on one another, so their order matters: the attachment case still expects the
  // 3 words left by the save before it.
  const std::vector<Case> cases = {
      {"a reload of the same page", [] {}, true, "2"},
      {"a save that keeps the counts",
       [&] {
         // "one too" has 2 words and 7 characters, just like "one two", so the text differs while
         // the figures shown stay the same.
         block.text = BlockText({TextRun("one too")});
         awaitTask(save->call(BlockChanges{.pageUid = page.uid, .upserted = {block}}));
       },
       true, "2"},
      {"a save that adds a word",
       [&] {
         block.text = BlockText({TextRun("one too three")});
         awaitTask(save->call(BlockChanges{.pageUid = page.uid, .upserted = {block}}));
       },
       true, "3"},
      {"an attachment, a new row", [&] { addAttachment(page.uid, 2048); }, false, "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // QPointer turns null when its widget is deleted, so a rebuilt content cannot pass for the old
    // one by landing at the same address.
    const QPointer<QWidget> before = panel->content();
    const QStringList textsBefore = labelTexts(before);
    c.change();
    awaitTask(panel->controller().reload());
    settleInspector();
    EXPECT_EQ(before.data() == panel->content(), c.kept);
    if (c.kept) {
      // Rules out that both sides of the comparison above were null, which would also count as
      // equal.
      EXPECT_NE(before, nullptr);
    }
    EXPECT_EQ(labelNamed("Words"), c.words);
    // This holds for the first two cases, where no figure changes. The added word keeps the widget
    // too, but its texts must differ.
    if (c.kept && c.words == "2") {
      EXPECT_EQ(labelTexts(panel->content()), textsBefore);
    }
  }

  // The Mentions tab keeps its list while the mentions stay as they are.
  QTest::mouseClick(panel->tabbedPanel()->tabBar()->tab(InspectorPanel::kTabMentions), Qt::LeftButton);
  settleInspector();
  QPointer<QWidget> mentions = panel->content();
  awaitTask(panel->controller().reload());
  settleInspector();
  EXPECT_EQ(mentions.data(), panel->content());
  // The new mention adds a row to the list on screen, so this reload has to replace the content
  // that the reload before it left alone.
  const Block mention = addMention(source.uid, page.uid);
  awaitTask(panel->controller().reload());
  settleInspector();
  EXPECT_NE(mentions.data(), panel->content());
  EXPECT_NE(rowNamed(panel->content(), QString::fromStdString("inspector-backlink-" + mention.uid)), nullptr);
  EXPECT_EQ(tabLabels(*panel).join('|'), "Info|Subpages 0|Mentions 1|Local Map");
}

// A collection's Properties tab holds its properties panel, built once for
// the collection and kept while the inspector's state changes under it (a
// new one would lose a drag or an open menu); leaving the tab drops it.
TEST_F(InspectorPanelTest, ACollectionsPropertiesTabKeepsOnePropertiesPanel) {
  const Page collection = makeCollection("Table");
  std::vector<std::string> built;
  // Stands in for the real properties panel and notes each build. The widget belongs to the parent
  // it is given, so it is deleted along with the tab's content.
  const auto panel = panelFor(collection.uid, 1, [&](const std::string& uid, QWidget* parent) -> QWidget* {
    built.push_back(uid);
    auto* shown = new QWidget(parent);
    shown->setObjectName(QStringLiteral("properties-") + QString::fromStdString(uid));
    return shown;
  });
  const QString key = QStringLiteral("properties-") + QString::fromStdString(collection.uid);
  waitUntil([&] { return panel->content()->findChild<QWidget*>(key) != nullptr; });
  EXPECT_EQ(panel->content()->objectName(), "inspector-properties");
  QWidget* first = panel->content()->findChild<QWidget*>(key);
  EXPECT_EQ(built, std::vector<std::string>{collection.uid});

  // A new title reaches the inspector's state and rebuilds the panel.
  sql("UPDATE pages SET title = 'Books' WHERE uid = ?", {collection.uid});
  awaitTask(panel->controller().reload());
  waitUntil([&] { return panel->controller().state().page->title == "Books"; });
  settleInspector();
  // A new widget could in principle get the address of a deleted one, so the count of builds is
  // checked along with the pointer.
  EXPECT_EQ(panel->content()->findChild<QWidget*>(key), first);
  EXPECT_EQ(built.size(), 1u);

  QTest::mouseClick(panel->tabbedPanel()->tabBar()->tab(0), Qt::LeftButton);
  settleInspector();
  EXPECT_EQ(panel->content()->objectName(), "inspector-info");
  QTest::mouseClick(panel->tabbedPanel()->tabBar()->tab(1), Qt::LeftButton);
  settleInspector();
  EXPECT_NE(panel->content()->findChild<QWidget*>(key), nullptr);
  // Going to Info dropped the first panel, so coming back calls the factory a second time.
  EXPECT_EQ(built.size(), 2u);
}

// The list is built straight from a handmade state, without a controller or a database load, so
// the figures are exact and the language can change from case to case.
TEST_F(InspectorPanelTest, TheInfoListUsesTheLanguageAndShowsAttachmentsFromOneByte) {
  Page page;
  page.uid = "0123456789abcdef0123456789abcdef";
  page.title = "Dune";
  page.collectionUid = "c";
  Page top;
  top.title = "Projects";
  Page blank;
  // A title of one space is not empty, yet it must show as untitled in the path, like the
  // collection's truly empty title does on its button.
  blank.title = " ";
  Page collection;
  collection.uid = "c";
  collection.title = "";
  const PageStatistics stats{.words = 12345, .characters = 70000, .blocks = 3, .mentionedIn = 1};
  struct Case {
    const char* name;
    const char* language;
    std::int64_t bytes;
    QStringList expected;  // rows after the dates
  };
  // Zero bytes leave the Attachments row out and a single byte brings it in. 1536 / 1024 = 1.5,
  // which German writes with a comma: "1,5 KB".
  const std::vector<Case> cases = {
      {"no attachment bytes", "en", 0,
       {"Words", "12,345", "Characters", "70,000", "Blocks", "3", "Mentioned in", "1", "Path"}},
      {"one byte", "en", 1,
       {"Words", "12,345", "Characters", "70,000", "Blocks", "3", "Mentioned in", "1", "Attachments", "1 B", "Path"}},
      {"German figures", "de", 1536,
       {"Wörter", "12.345", "Zeichen", "70.000", "Blöcke", "3", "Erwähnt in", "1", "Anhänge", "1,5 KB", "Pfad"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget host;
    // The language has to be installed on the host before InspectorTexts::of reads it from there
    // for the list.
    LocalizationScope::install(&host, Locale{c.language, ""}, std::nullopt, false);
    const InspectorState state{.status = InspectorStatus::ready,
                               .page = page,
                               .ancestors = {top, blank},
                               .stats = stats,
                               .attachmentBytes = c.bytes,
                               .collection = collection};
    std::vector<Page> opened;
    std::vector<std::string> copied;
    auto* list = new InspectorInfoList(state, InspectorTexts::of(&host),
                                       {.openPage = [&](const Page& p) { opened.push_back(p); },
                                        .copyLink = [&](const std::string& uid) { copied.push_back(uid); }},
                                       &host);
    const QStringList texts = labelTexts(list);
    // The first four labels are the names and values of the two date rows, which are skipped. The
    // size is asserted first so that a short list stops the test here. Each expectation ends with
    // the name of the path row, so an unexpected row before it would show up as a difference.
    ASSERT_GE(texts.size(), 4 + c.expected.size());
    EXPECT_EQ(texts.mid(4, c.expected.size()), c.expected);
    const QString untitled = c.language == std::string("en") ? "Untitled" : "Ohne Titel";
    EXPECT_EQ(list->findChild<QLabel*>("inspector-path")->text(), "Projects › " + untitled + " › Dune");
    EXPECT_EQ(list->findChild<QLabel*>("inspector-identifier")->text().toStdString(), page.uid);
    auto* button = dynamic_cast<kits::TyButton*>(list->findChild<QWidget*>("inspector-collection"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->label(), untitled);
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(list->findChild<QWidget*>("inspector-copy-link"), Qt::LeftButton);
    // One click on the collection button and one on the copy button: each must reach its own
    // callback, once.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].uid, "c");
    EXPECT_EQ(copied, std::vector<std::string>{page.uid});
  }
}

TEST_F(InspectorPanelTest, TheListsOpenTheirRowsAndSayHowToFillThem) {
  const Page page = makePage("Hub");
  // This panel is loaded while the page has neither subpages nor mentions; the rows are added
  // afterwards and read through a second panel.
  const auto empty = panelFor(page.uid, 1);
  auto* noSubpages = empty->content()->findChild<QLabel*>("inspector-subpages-empty");
  ASSERT_NE(noSubpages, nullptr);
  EXPECT_EQ(noSubpages->text(), "This page has no subpages. Create one from the page ⋮ or with Ctrl+Alt+N.");
  QTest::mouseClick(empty->tabbedPanel()->tabBar()->tab(2), Qt::LeftButton);
  settleInspector();
  auto* noMentions = empty->content()->findChild<QLabel*>("inspector-mentions-empty");
  ASSERT_NE(noMentions, nullptr);
  EXPECT_EQ(noMentions->text(), "No page mentions this one yet. Type [[ in another page to create a link.");

  const Page child = makePage("", page.uid);
  const Page source = makePage("Source");
  // The text before the mention is 150 characters long, past the 140 that the row's subtitle shows
  // before it is cut and ends in an ellipsis.
  const Block mention = addMention(source.uid, page.uid, std::string(150, 'z'), "");
  const auto panel = panelFor(page.uid, 1);
  kits::TyListRow* childRow = rowNamed(panel->content(), QString::fromStdString("inspector-subpage-" + child.uid));
  ASSERT_NE(childRow, nullptr);
  EXPECT_EQ(childRow->title(), "Untitled");
  QTest::mouseClick(childRow, Qt::LeftButton);
  EXPECT_EQ(openedPages, std::vector<std::string>{child.uid});

  QTest::mouseClick(panel->tabbedPanel()->tabBar()->tab(2), Qt::LeftButton);
  settleInspector();
  kits::TyListRow* mentionRow = rowNamed(panel->content(), QString::fromStdString("inspector-backlink-" + mention.uid));
  ASSERT_NE(mentionRow, nullptr);
  EXPECT_EQ(mentionRow->title(), "Source");
  EXPECT_EQ(mentionRow->subtitle(), QString(140, 'z') + QChar(0x2026));
  QTest::mouseClick(mentionRow, Qt::LeftButton);
  // The callback gets the block that holds the mention, not just its page, so the caller can go to
  // the exact place.
  EXPECT_EQ(openedMentions, std::vector<std::string>{mention.uid});
}

TEST_F(InspectorPanelTest, RemovingALinkReloadsAndADeletedPageLeavesTheTabsEmpty) {
  const Page page = makePage("Target");
  const Page source = makePage("Source");
  const Block mention = addMention(source.uid, page.uid, "about ", " here");
  const auto panel = panelFor(page.uid, 2);
  kits::TyListRow* row = rowNamed(panel->content(), QString::fromStdString("inspector-backlink-" + mention.uid));
  ASSERT_NE(row, nullptr);
  QTest::mouseClick(row, Qt::RightButton, {}, QPoint(20, 10));
  settleInspector();
  kits::TyMenuPopup* menu = nullptr;
  // The menu is looked for among all widgets of the application, because a popup need not be a
  // child of the panel. Closed popups may still exist for a while and are passed over.
  for (QWidget* w : QApplication::allWidgets()) {
    if (auto* popup = dynamic_cast<kits::TyMenuPopup*>(w); popup && !popup->isClosed()) menu = popup;
  }
  ASSERT_NE(menu, nullptr);
  // The count is asserted before the rows are read, so a shorter menu ends the test instead of
  // being indexed past its end.
  ASSERT_EQ(menu->rowCount(), 2);
  EXPECT_EQ(menu->row(0)->label(), "Open");
  EXPECT_EQ(menu->row(1)->label(), "Remove link");
  // Nothing else tells the inspector of the change: only the panel's own
  // reload after the command can empty the list.
  menu->activate(1);
  // The empty-list label appears once the command has saved the block and the reload has brought
  // in a state without backlinks.
  waitUntil([&] { return panel->content()->findChild<QLabel*>("inspector-mentions-empty") != nullptr; });
  EXPECT_EQ(removals, 1);
  EXPECT_TRUE(panel->controller().state().backlinks.empty());
  EXPECT_EQ(tabLabels(*panel).join('|'), "Info|Subpages 0|Mentions 0|Local Map");

  // The row is deleted directly in the database and the test calls no reload, so the controller
  // has to notice the change by itself.
  sql("DELETE FROM pages WHERE uid = ?", {page.uid});
  waitUntil([&] { return panel->controller().state().status == InspectorStatus::notFound; });
  settleInspector();
  // The tab bar keeps its page tabs with counts of zero after the page is gone, while the content
  // below holds no widgets at all.
  EXPECT_EQ(tabLabels(*panel).join('|'), "Info|Subpages 0|Mentions 0|Local Map");
  EXPECT_TRUE(panel->content()->findChildren<QWidget*>().isEmpty());
}

}  // namespace
}  // namespace vellumo
