// The collection screen, its entry table and its entry list on a real
// database, offscreen and driven by QTest input: cells edited in place,
// checkboxes toggled, addresses opened only when safe, columns resized,
// hidden and sorted, the list reordered by dragging, views switched and
// managed, search with its pause, the states, and accessible names.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>

#include "collection_screen_fixture.h"
#include "collections/editors/ui/option_value_editor.h"
#include "collections/screen/list_rules.h"
#include "collections/screen/recording_notices.h"
#include "collections/screen/ui/collection_screen.h"
#include "collections/screen/ui/entry_list_row.h"
#include "collections/screen/ui/templates_dialog.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_inline_editable.h"
#include "kits/tessary/ui/ty_list_row.h"
#include "kits/fenwyk/app_theme.h"
#include "kits/tessary/table/ui/ty_data_cell_text_editor.h"
#include "kits/tessary/table/ui/ty_data_table.h"
#include "kits/tessary/ui/ty_empty_state.h"
#include "kits/tessary/ui/ty_kit_time.h"
#include "kits/tessary/ui/ty_tab_bar.h"
#include "kits/tessary/ui/ty_text_field.h"
#include "kits/runtime/ui/overlay_host.h"
#include "collections/editors/ui/editor_header.h"
#include "collections/editors/ui/relation_value_editor.h"
#include "collections/screen/relation_ports_fixture.h"
#include "store/collections/property_option_actions.h"

namespace vellumo::testing {
namespace {

using namespace std::chrono_literals;
using kits::TyCellActivation;
using kits::TyCellPosition;

// Puts a real screen into a window and keeps what its hooks report in plain vectors. A test calls
// show(), acts through the widgets or through the table's own entry points, and then waits until
// the database or the controller's state shows the result. The inherited `controller` stays null
// here, because the screen shares a controller of its own; state() is therefore redefined to read
// that one.
class CollectionScreenWidgetTest : public CollectionScreenTest {
 protected:
  void SetUp() override {
    CollectionScreenTest::SetUp();
    // The kit's widgets take their time from the test's clock and timers, so their delays pass
    // when a test calls timers.advance() and not by waiting.
    kits::TyKitTime::install(&clock, &timers);
    // Writes made through the screen come back to it by the store's own change watch; without it
    // the states awaited below would need a tick by hand.
    reads->realWatch = true;
    text = addProperty(books, "Notes", PropertyType::text);
    link = addProperty(books, "Link", PropertyType::url);
    optionActions = std::make_unique<PropertyOptionActions>(*repository, *unitOfWork);
    propertyReads = std::make_unique<StorePropertyReads>(*db);
    window.resize(1200, 800);
    kits::AppTheme::provide(&window, kits::AppTheme::data(kits::FwBrightness::light, kits::FwTheme::defaultLight()));
  }
  void TearDown() override {
    // The screen goes first because its controller still uses the reads and services that the base
    // class takes down. The events its deletion leaves behind run before the kit loses its clock,
    // and the kit must not keep pointers to a clock and timers that die with the test.
    delete screen;
    screen = nullptr;
    settleEvents();
    kits::TyKitTime::install(nullptr, nullptr);
    CollectionScreenTest::TearDown();
  }

  void show(std::optional<std::string> view = std::nullopt, std::string uid = {}) {
    auto held = std::make_shared<CollectionViewController>(uid.empty() ? books : uid, *reads, writes(), timers);
    // A plain pointer to a controller that the screen keeps alive, so it is valid until the screen
    // is deleted. A second show() sets it anew.
    controllerView = held.get();
    held->add(LoadCollection{std::move(view)});
    CollectionScreenHooks hooks;
    hooks.open = [this](const std::string& page) { opened.push_back(page); };
    hooks.openInNewTab = [this](const std::string& page) { openedInNewTab.push_back(page); };
    hooks.openCreated = [this](const Page& page) { created.push_back(page.uid); };
    hooks.moveToTrash = [this](const Page& page) { trashed.push_back(page.uid); };
    hooks.openLink = [this](const std::string& address) { links.push_back(address); };
    hooks.canGoBack = [] { return false; };
    hooks.recordView = [this](const std::string& v) { recorded.push_back(v); };
    // Unlike the hooks that record a call, this one and `relation` work on the test database, so
    // the editors' choices can be read back from its tables.
    hooks.addOption = [this](std::string property, std::string name) {
      return optionActions->add(std::move(property), std::move(name));
    };
    hooks.relation = relationPortsOver(*db, *propertyReads, *createEntry);
    screen = new CollectionScreen(held, CollectionScreenTexts{}, std::move(hooks), timers, &notices, PaneToolbar{},
                                  &window);
    screen->setGeometry(window.rect());
    screen->show();
    window.show();
    // A failed ASSERT leaves this function but not the test that called it, which then runs on
    // with whatever is there.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Waits for the end of loading and not for `ready`, since a collection that does not exist
    // ends in another status.
    ASSERT_TRUE(eventually([&] { return state().status != CollectionStatus::loading; }));
    settle();
  }
  const CollectionViewState& state() const { return controllerView->state(); }
  void settle() {
    // Events may start timers and timers may post events, so the loop runs on both sides of the
    // advance. Moving the clock by 0 ms fires what is already due without letting any pause pass.
    settleEvents();
    timers.advance(0ms);
    settleEvents();
  }
  kits::TyDataTable* table() { return screen->table()->table(); }
  // The column of a property in the table.
  int columnOf(const PropertyDef& property) {
    const auto& properties = screen->table()->properties();
    for (std::size_t i = 0; i < properties.size(); ++i) {
      // Column 0 is the title, so the first property is column 1. A hidden property is not in this
      // list and gives -1.
      if (properties[i].uid == property.uid) return int(i) + 1;
    }
    return -1;
  }
  // The index counts header rows too, so it is a table row and not a position among the entries.
  // Ask again after a change, since sorting or reloading can move the entry.
  int rowOf(const std::string& entryUid) {
    const auto& rows = screen->table()->rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (!rows[i].isHeader() && rows[i].entry->uid == entryUid) return int(i);
    }
    return -1;
  }
  // A real click at the middle of a cell, on whatever shows there.
  void clickCell(TyCellPosition p) {
    const auto rect = table()->cellRect(p);
    ASSERT_TRUE(rect) << p.row << ", " << p.column;
    auto* box = table()->findChild<QWidget*>(QStringLiteral("ty-data-grid"));
    const QPoint at = box->mapFromGlobal(rect->center().toPoint());
    // The click goes to the innermost widget at that point, as a user's would, and not to the grid
    // behind it. The cell's rectangle is in global coordinates, hence the mapping into the grid
    // and from there into the target.
    QWidget* target = box->childAt(at);
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(box, at));
  }
  kits::TyDataCellTextEditor* editorAt(TyCellPosition p) {
    settle();
    // Null both when no editor is open and when the open one is of another kind.
    return dynamic_cast<kits::TyDataCellTextEditor*>(table()->editorAt(p));
  }
  void type(kits::TyDataCellTextEditor* editor, const QString& typed) {
    // Replaces the old text with real key presses and confirms with Return. Text the cell refuses
    // leaves the editor open, so the same pointer can be used for another try; after accepted text
    // it should not be used again.
    editor->field()->selectAll();
    QTest::keyClick(editor->field(), Qt::Key_Backspace);
    QTest::keyClicks(editor->field(), typed);
    QTest::keyClick(editor->field(), Qt::Key_Return);
    settle();
  }
  std::string stored(const std::string& entry, const PropertyDef& property) {
    // The inner query gives null when there is no row, which coalesce turns into 'none'. A missing
    // value can so be told from a stored one such as {"c":false}.
    return scalar("SELECT coalesce((SELECT value FROM property_values WHERE page_uid = '" + entry +
                  "' AND property_uid = '" + property.uid + "'), 'none')");
  }
  std::string viewConfig(const std::string& view) {
    return scalar("SELECT config FROM views WHERE uid = '" + view + "'");
  }

  PropertyDef text, link;
  std::unique_ptr<PropertyOptionActions> optionActions;
  std::unique_ptr<StorePropertyReads> propertyReads;
  QWidget window;
  CollectionScreen* screen = nullptr;
  CollectionViewController* controllerView = nullptr;
  RecordingNotices notices;
  std::vector<std::string> opened, openedInNewTab, links, recorded, created, trashed;
};

TEST_F(CollectionScreenWidgetTest, NumberTextAndUrlCellsAreEditedInPlace) {
  show();
  ASSERT_NE(screen->table(), nullptr);
  const int row = rowOf(pageUid(12));
  const TyCellPosition number{row, columnOf(length)};
  // A real double click opens the editor; letters keep it open.
  clickCell(number);
  clickCell(number);
  auto* editor = editorAt(number);
  ASSERT_NE(editor, nullptr);
  type(editor, "12abc");
  // The same pointer proves that the editor stayed open, and was not closed and opened anew.
  EXPECT_EQ(editorAt(number), editor);
  EXPECT_EQ(stored(pageUid(12), length), "none");
  type(editor, "1 234,5");
  // The typed comma is the decimal mark and the space is dropped, so the stored number is 1234.5.
  ASSERT_TRUE(eventually([&] { return stored(pageUid(12), length) == "{\"n\":1234.5}"; }));

  // Enter opens a text cell; an address without a scheme is completed.
  const TyCellPosition url{row, columnOf(link)};
  table()->activate(url, TyCellActivation::enter);
  auto* urlEditor = editorAt(url);
  ASSERT_NE(urlEditor, nullptr);
  type(urlEditor, "word");
  EXPECT_EQ(editorAt(url), urlEditor);
  type(urlEditor, "example.com/x");
  ASSERT_TRUE(eventually([&] { return stored(pageUid(12), link) == "{\"u\":\"https://example.com/x\"}"; }));

  const TyCellPosition notes{row, columnOf(text)};
  table()->activate(notes, TyCellActivation::f2);
  auto* textEditor = editorAt(notes);
  ASSERT_NE(textEditor, nullptr);
  type(textEditor, "as typed");
  // A text is stored as runs and not as a plain string, so the test looks for the words within the
  // stored value.
  ASSERT_TRUE(eventually([&] { return stored(pageUid(12), text).find("as typed") != std::string::npos; }));
  // An empty text clears the value, once the cell shows the one it clears
  // (an editor opened on the older empty cell has nothing to change).
  ASSERT_TRUE(eventually([&] {
    const auto& entries = state().result->entries;
    return std::any_of(entries.begin(), entries.end(),
                       [&](const ViewEntry& e) { return e.uid == pageUid(12) && e.values.count(text.uid) == 1; });
  }));
  table()->activate(notes, TyCellActivation::f2);
  auto* again = editorAt(notes);
  ASSERT_NE(again, nullptr);
  type(again, "");
  // Looks at the loaded entries and not at the table: a cleared text has to vanish from the
  // entry's values, not stay as an empty one.
  ASSERT_TRUE(eventually([&] {
    const auto& entries = state().result->entries;
    return std::any_of(entries.begin(), entries.end(),
                       [&](const ViewEntry& e) { return e.uid == pageUid(12) && e.values.count(text.uid) == 0; });
  }));
}

TEST_F(CollectionScreenWidgetTest, AnOptionCellOpensItsEditorWhichSearchesChoosesAndCreates) {
  const PropertyDef genre = addProperty(books, "Genre", PropertyType::select);
  // The options are written before the screen loads, so they are part of its first schema.
  write([&](SqlSession& s) {
    repository->addOption(s, "Fiction", genre.uid);
    repository->addOption(s, "Poetry", genre.uid);
  });
  show();
  const auto optionUid = [&](const std::string& name) {
    return scalar("SELECT coalesce((SELECT uid FROM property_options WHERE property_uid = '" + genre.uid +
                  "' AND name = '" + name + "'), 'none')");
  };
  const auto openEditor = [&]() -> OptionValueEditor* {
    // Looked up on each call, because a write in between reloads the rows.
    const TyCellPosition cell{rowOf(pageUid(12)), columnOf(genre)};
    clickCell(cell);
    // Lets whatever the click scheduled within 300 ms run, as the timers do not move by
    // themselves.
    timers.advance(300ms);
    settle();
    QWidget* route = kits::OverlayHost::of(&window)->currentRoute();
    auto* editor = route ? route->findChild<OptionValueEditor*>() : nullptr;
    if (editor) eventually([&] { return QApplication::focusWidget() == editor->search()->editor(); });
    return editor;
  };
  // Zero routes means that no popover or dialog is left over the window.
  const auto closed = [&] { return eventually([&] { return kits::OverlayHost::of(&window)->routeCount() == 0; }); };

  // A click on the cell opens the editor under it; the search narrows the
  // rows and Enter chooses the highlighted one, closing the popover.
  OptionValueEditor* editor = openEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->rows().size(), 2u);
  QTest::keyClicks(editor->search()->editor(), "poe");
  ASSERT_EQ(editor->rows().size(), 2u);  // Poetry, then the offer to create "poe"
  EXPECT_TRUE(editor->rows().back().isCreate());
  // The highlight is on Poetry and not on the offer below it, so Return chooses the existing
  // option and creates none.
  EXPECT_EQ(editor->highlighted(), 0);
  QTest::keyClick(editor->search()->editor(), Qt::Key_Return);
  ASSERT_TRUE(closed());
  // The value holds the option's uid and not its name, hence the lookup.
  ASSERT_TRUE(eventually([&] { return stored(pageUid(12), genre) == "{\"o\":\"" + optionUid("Poetry") + "\"}"; }));

  // Escape with an empty search leaves the editor to its popover, which
  // closes without writing.
  editor = openEditor();
  ASSERT_NE(editor, nullptr);
  // Moves the highlight first, so that Escape is shown to drop a choice that was merely
  // highlighted.
  QTest::keyClick(editor->search()->editor(), Qt::Key_Down);
  QTest::keyClick(editor->search()->editor(), Qt::Key_Escape);
  ASSERT_TRUE(closed());
  settle();
  EXPECT_EQ(stored(pageUid(12), genre), "{\"o\":\"" + optionUid("Poetry") + "\"}");

  // A name no option has is created (once, however often it is asked for)
  // and becomes the value.
  editor = openEditor();
  ASSERT_NE(editor, nullptr);
  // The name is typed with blanks around it but looked up without them below, so it must be
  // trimmed before it is stored.
  QTest::keyClicks(editor->search()->editor(), " Drama ");
  ASSERT_FALSE(editor->rows().empty());
  EXPECT_TRUE(editor->rows().back().isCreate());
  auto* create = editor->findChild<QWidget*>(QStringLiteral("value-editor-create"));
  ASSERT_NE(create, nullptr);
  QTest::mouseClick(create, Qt::LeftButton);
  // The second click comes before the event loop has run, while the first creation may still be
  // under way.
  QTest::mouseClick(create, Qt::LeftButton);
  ASSERT_TRUE(closed());
  ASSERT_TRUE(eventually([&] { return optionUid("Drama") != "none"; }));
  ASSERT_TRUE(eventually([&] { return stored(pageUid(12), genre) == "{\"o\":\"" + optionUid("Drama") + "\"}"; }));
  // Fiction, Poetry and one Drama: a second creation would make four.
  EXPECT_EQ(scalar("SELECT count(*) FROM property_options WHERE property_uid = '" + genre.uid + "'"), "3");
}

TEST_F(CollectionScreenWidgetTest, ARelationCellOpensItsEditorWhichLinksTheTargetsEntries) {
  const std::string shelves = pageUid(40);
  insertCollection(shelves, "Shelves");
  // The only entry of the target collection, so the editor has exactly one row to offer.
  insertEntry(pageUid(41), shelves, "Attic");
  const PropertyDef shelf = addProperty(books, "Shelf", PropertyType::relation, {}, false, shelves);
  show();
  const TyCellPosition cell{rowOf(pageUid(13)), columnOf(shelf)};
  clickCell(cell);
  timers.advance(300ms);
  settle();
  QWidget* route = kits::OverlayHost::of(&window)->currentRoute();
  auto* editor = route ? route->findChild<RelationValueEditor*>() : nullptr;
  ASSERT_NE(editor, nullptr);
  // The rows are read from the database after the editor opens, so a key pressed before they
  // arrive would have nothing to choose.
  ASSERT_TRUE(eventually([&] { return editor->isLoaded() && editor->rows().size() == 1u; }));
  // A one-way relation says nothing of the other side.
  EXPECT_EQ(editor->header()->subtitle(), QStringLiteral("Entries in Shelves. Check the linked entries."));
  // No search is typed: Return takes the single row, Attic.
  QTest::keyClick(editor->search()->editor(), Qt::Key_Return);
  ASSERT_TRUE(eventually([&] {
    // Links live in a table of their own, one row for each pair of pages, and not in
    // property_values, so stored() cannot be used here.
    return scalar("SELECT coalesce((SELECT to_page_uid FROM relation_links WHERE from_page_uid = '" + pageUid(13) +
                  "' AND property_uid = '" + shelf.uid + "'), 'none')") == pageUid(41);
  }));
  // The cell shows the link once the view reloads.
  ASSERT_TRUE(eventually([&] {
    const auto& entries = state().result->entries;
    return std::any_of(entries.begin(), entries.end(), [&](const ViewEntry& e) {
      const auto found = e.values.find(shelf.uid);
      // An entry without the relation has no element in the map, so the iterator is checked before
      // it is followed.
      const auto* relation = found == e.values.end() ? nullptr : found->second.as<RelationValue>();
      return e.uid == pageUid(13) && relation && relation->pages.size() == 1 && relation->pages[0].title == "Attic";
    });
  }));
}

TEST_F(CollectionScreenWidgetTest, TitlesOpenOnClickRenameOnF2AndCheckboxesToggleOnce) {
  show();
  const int row = rowOf(pageUid(11));
  table()->activate({row, 0}, TyCellActivation::click);
  EXPECT_EQ(opened, (std::vector<std::string>{pageUid(11)}));
  // The table gets a click and then a double click when a user clicks twice; the second must not
  // open the page again.
  table()->activate({row, 0}, TyCellActivation::doubleClick);
  EXPECT_EQ(opened.size(), 1u);
  table()->activate({row, 0}, TyCellActivation::f2);
  auto* editor = editorAt({row, 0});
  ASSERT_NE(editor, nullptr);
  type(editor, "  Dune  ");  // the same title with blanks: nothing is sent
  settle();
  EXPECT_EQ(scalar("SELECT title FROM pages WHERE uid = '" + pageUid(11) + "'"), "Dune");
  table()->activate({row, 0}, TyCellActivation::f2);
  type(editorAt({row, 0}), "Dune Messiah");
  ASSERT_TRUE(eventually([&] { return scalar("SELECT title FROM pages WHERE uid = '" + pageUid(11) + "'") == "Dune Messiah"; }));

  // The value starts unset. The click makes it true, and the double click and F2 must not toggle
  // it back.
  const TyCellPosition box{rowOf(pageUid(13)), columnOf(done)};
  table()->activate(box, TyCellActivation::click);
  table()->activate(box, TyCellActivation::doubleClick);
  table()->activate(box, TyCellActivation::f2);
  ASSERT_TRUE(eventually([&] {
    const auto& entries = state().result->entries;
    return std::any_of(entries.begin(), entries.end(), [&](const ViewEntry& e) {
      return e.uid == pageUid(13) && e.values.count(done.uid) == 1;
    });
  }));
  // Gives a wrong second toggle the time to reach the database before the value is compared.
  settle();
  EXPECT_EQ(stored(pageUid(13), done), "{\"c\":true}");
  // Unchecking stores false and does not remove the value, so the result is {"c":false} and not
  // 'none'.
  table()->activate({rowOf(pageUid(13)), columnOf(done)}, TyCellActivation::space);
  ASSERT_TRUE(eventually([&] { return stored(pageUid(13), done) == "{\"c\":false}"; }));
}

TEST_F(CollectionScreenWidgetTest, CellsOfRowsWhoseValuesAreStillLoadingAreNotEdited) {
  set(pageUid(13), done, CheckboxValue{true});
  set(pageUid(13), length, NumberValue{7});
  // Dune alone arrives in full, while Ulysses, the third row, is shown with its title but without
  // values. The reads are replaced here, so their flags have to be set after this call.
  answerFirstRows(1);
  reads->realWatch = true;
  reads->holdRest = true;
  show();
  // Makes sure the test really is in the half-loaded state; otherwise the checks below would say
  // nothing.
  ASSERT_FALSE(state().result->complete);
  const int row = rowOf(pageUid(13));
  // Shown without its values, the row would toggle the checkbox the wrong
  // way and edit the number from empty: both wait for the values.
  table()->activate({row, columnOf(done)}, TyCellActivation::click);
  table()->activate({row, columnOf(length)}, TyCellActivation::enter);
  settle();
  // Return on a loaded number cell would open an editor, so its absence shows that the row is
  // still waiting.
  EXPECT_EQ(editorAt({row, columnOf(length)}), nullptr);
  EXPECT_EQ(stored(pageUid(13), done), "{\"c\":true}");
  // The title is there, so the entry still opens.
  table()->activate({row, 0}, TyCellActivation::click);
  EXPECT_EQ(opened, (std::vector<std::string>{pageUid(13)}));

  // Lets the remaining values arrive. `holdRest` stays set, so a later partial result would be
  // held again.
  reads->releaseRest();
  ASSERT_TRUE(eventually([&] { return state().result->complete; }));
  settle();
  table()->activate({rowOf(pageUid(13)), columnOf(done)}, TyCellActivation::click);
  // The stored value was true, so a toggle that knows it gives false. Working from an empty cell
  // it would have written true again.
  ASSERT_TRUE(eventually([&] { return stored(pageUid(13), done) == "{\"c\":false}"; }));
  table()->activate({rowOf(pageUid(13)), columnOf(length)}, TyCellActivation::enter);
  auto* editor = editorAt({rowOf(pageUid(13)), columnOf(length)});
  ASSERT_NE(editor, nullptr);
  // The editor starts from the loaded 7 and not from an empty text.
  EXPECT_EQ(editor->field()->text(), QStringLiteral("7"));
}

TEST_F(CollectionScreenWidgetTest, OnlyWebAndMailAddressesOpenFromACell) {
  // Each address is paired with whether a click may hand it to the openLink hook.
  const std::vector<std::pair<std::string, bool>> values{{"file:///etc/passwd", false},
                                                         {"javascript:alert(1)", false},
                                                         {"vellumo-evil://run", false},
                                                         {"https://example.com", true},
                                                         {"mailto:ann@example.com", true}};
  insertEntry(pageUid(20), books, "Links");
  for (std::size_t i = 0; i < values.size(); ++i) {
    insertEntry(pageUid(30 + int(i)), books, "L" + std::to_string(i));
    // As a synced or restored value arrives: written as given.
    set(pageUid(30 + int(i)), link, UrlValue{values[i].first});
  }
  show();
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Starts every case from an empty record, so an address opened by an earlier row cannot count
    // for this one.
    links.clear();
    const TyCellPosition cell{rowOf(pageUid(30 + int(i))), columnOf(link)};
    // A row that is not found would be -1, and the refused addresses would then pass without a
    // cell ever being clicked.
    ASSERT_GE(cell.row, 0);
    table()->activate(cell, TyCellActivation::click);
    settle();
    if (values[i].second) {
      // The hook receives the address exactly as it is stored.
      EXPECT_EQ(links, (std::vector<std::string>{values[i].first})) << values[i].first;
    } else {
      EXPECT_TRUE(links.empty()) << values[i].first;
    }
  }
}

TEST_F(CollectionScreenWidgetTest, ColumnsAreResizedHiddenAndSortedFromTheTable) {
  show();
  // A drag narrower than the least width stores 80; the title column gets a
  // setting of its own at the front.
  table()->params().onColumnResized(0, 123.6);
  ASSERT_TRUE(eventually([&] {
    const auto& columns = state().activeView()->config.columns;
    return !columns.empty() && columns.front() == ViewColumn{"title", true, 124.0};
  }));
  EXPECT_NE(viewConfig(tableView).find("{\"uid\":\"title\",\"visible\":true,\"width\":124"), std::string::npos)
      << viewConfig(tableView);
  table()->params().onColumnResized(columnOf(length), 50);
  ASSERT_TRUE(eventually([&] { return viewConfig(tableView).find("\"width\":80") != std::string::npos; }));
  // The width must also come back from the stored view into the table's columns, and not stay in
  // the configuration alone.
  ASSERT_TRUE(eventually([&] { return table()->params().columns[std::size_t(columnOf(length))].width == 80; }));

  // The column menu hides a property (its width kept) and sorts by one.
  auto menu = table()->params().columnMenuItems(columnOf(length));
  ASSERT_GE(menu.size(), 4u);
  EXPECT_EQ(table()->params().columnMenuItems(0).size(), 3u);  // the sorts and the filter; no hide for the title
  // The menu is used by position: the second entry sorts descending and the last one hides the
  // column.
  menu[1].item()->onSelected();  // sort descending
  ASSERT_TRUE(eventually([&] { return !state().activeView()->config.sorts.empty(); }));
  // The `true` means descending.
  EXPECT_EQ(state().activeView()->config.sorts, (std::vector<ViewSort>{{length.uid, true}}));
  // Fetched again, since the first menu was built before the sort changed the view.
  menu = table()->params().columnMenuItems(columnOf(length));
  menu.back().item()->onSelected();  // hide
  // The table leaves out a hidden property, so its column is no longer found.
  ASSERT_TRUE(eventually([&] { return columnOf(length) == -1; }));
  bool kept = false;
  for (const auto& column : state().activeView()->config.columns) {
    // The hidden column keeps its setting with the width of 80, so showing it again can restore
    // its size.
    if (column.uid == length.uid) kept = !column.visible && column.width == 80.0;
  }
  EXPECT_TRUE(kept);
  EXPECT_EQ(state().activeView()->config.columns.front().uid, "title");
}

TEST_F(CollectionScreenWidgetTest, TheListIsReorderedByDraggingAndScrollsNearItsEdges) {
  show(listView);
  ASSERT_NE(screen->list(), nullptr);
  EntryListView* list = screen->list();
  // Finds a row by its entry and not by a fixed index, as the list can also hold rows without an
  // entry.
  auto rowWidget = [&](const std::string& uid) -> EntryListRow* {
    for (std::size_t i = 0; i < list->rows().size(); ++i) {
      if (list->rows()[i].entry && list->rows()[i].entry->uid == uid) return list->rowWidget(int(i));
    }
    return nullptr;
  };
  EntryListRow* last = rowWidget(pageUid(13));
  EntryListRow* first = rowWidget(pageUid(11));
  ASSERT_NE(last, nullptr);
  ASSERT_NE(first, nullptr);
  // An unset checkbox is read out as unchecked, while the empty number, text and address are left
  // out of the name.
  EXPECT_EQ(last->accessibleName(), QStringLiteral("Ulysses, Done: Unchecked"));
  // Press on the last row, move up over the top half of the first row and
  // drop: the last entry becomes the first.
  const QPoint start(40, 20);
  QTest::mousePress(last, Qt::LeftButton, {}, start);
  // The pressed widget goes on receiving the mouse during a drag, so the drop point over the first
  // row is expressed in the last row's coordinates.
  const QPoint over = last->mapFrom(list->viewport(), first->geometry().topLeft() + QPoint(60, 8));
  // Moves in four equal steps, as a hand would. The events are built here so that they carry the
  // left button as held, which makes them a drag.
  for (int step = 1; step <= 4; ++step) {
    QMouseEvent move(QEvent::MouseMove, start + (over - start) * step / 4, last->mapToGlobal(start + (over - start) * step / 4),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(last, &move);
  }
  ASSERT_TRUE(list->dropIndicator());
  // The pointer is 8 points below the top of the first row, in its upper half, so the drop goes
  // before that entry and not after it.
  EXPECT_EQ(list->dropIndicator()->entryUid, pageUid(11));
  EXPECT_TRUE(list->dropIndicator()->before);
  EXPECT_TRUE(last->look().dragged);
  QWidget* card = list->viewport()->findChild<QWidget*>(QStringLiteral("entry-list-drag-feedback"));
  ASSERT_NE(card, nullptr);
  // The card that shows the dragged row follows the pointer's height.
  EXPECT_EQ(card->y(), list->viewport()->mapFromGlobal(last->mapToGlobal(over)).y());
  QTest::mouseRelease(last, Qt::LeftButton, {}, over);
  // The state shows the new order once the move is stored and the entries are read again.
  ASSERT_TRUE(eventually([&] { return state().result->entries.front().uid == pageUid(13); }));
  // Releasing the button after a drag must not count as a click on the row.
  EXPECT_EQ(opened.size(), 0u);

  // A plain click opens; with a sort there is no dragging.
  QTest::mouseClick(rowWidget(pageUid(12)), Qt::LeftButton);
  EXPECT_EQ(opened, (std::vector<std::string>{pageUid(12)}));
  // The speed grows from 2 to 14 over the 48 points next to an edge. At 10 points from the top it
  // is -(2 + 12 * (1 - 10/48)) = -11.5; at the very bottom it is 14, and in the middle 0.
  EXPECT_EQ(autoScrollSpeed(10, 0, 400), -11.5);
  EXPECT_EQ(autoScrollSpeed(200, 0, 400), 0);
  EXPECT_EQ(autoScrollSpeed(400, 0, 400), 14);
}

TEST_F(CollectionScreenWidgetTest, AutoScrollTicksEvery16MsAndStopsAtTheTop) {
  // Sixty more entries make the list longer than the window, so that it can scroll.
  for (int n = 40; n < 100; ++n) insertEntry(pageUid(n), books, "E" + std::to_string(n));
  window.resize(900, 600);
  show(listView);
  EntryListView* list = screen->list();
  ASSERT_NE(list, nullptr);
  // Starts close enough to the top for the list to reach it within a few ticks.
  list->verticalScrollBar()->setValue(30);
  settle();
  EntryListRow* row = list->rowWidget(3);
  ASSERT_NE(row, nullptr);
  QTest::mousePress(row, Qt::LeftButton, {}, QPoint(40, 20));
  // Hold 10 points below the list's top.
  const QPoint global = list->viewport()->mapToGlobal(QPoint(60, 10));
  // Two moves are sent, 40 and then 10 points below the top, so the drag is under way when the
  // pointer comes to rest. Both points are mapped before the first event is sent.
  for (const QPoint at : {row->mapFromGlobal(global + QPoint(0, 30)), row->mapFromGlobal(global)}) {
    QMouseEvent move(QEvent::MouseMove, at, row->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(row, &move);
  }
  // Spelled out as the formula to show where -11.5 comes from. The sign means upwards.
  EXPECT_EQ(list->autoScrollSpeedNow(), -(2 + 12 * (1 - 10.0 / 48)));
  timers.advance(16ms);
  EXPECT_EQ(list->verticalScrollBar()->value(), 19);  // 11.5 points, rounded to the pixel
  // Each tick starts from the rounded position: 19 - 11.5 = 7.5 becomes 8, where an unrounded sum
  // would have reached 7. The next step would be -3.5 and stops at 0, and the last tick stays
  // there.
  for (const int expected : {8, 0, 0}) {
    timers.advance(16ms);
    EXPECT_EQ(list->verticalScrollBar()->value(), expected);
  }
  QTest::mouseRelease(row, Qt::LeftButton, {}, row->mapFromGlobal(global));
  EXPECT_EQ(list->autoScrollSpeedNow(), 0);
  list->verticalScrollBar()->setValue(20);
  // Time for six ticks passes after the release, and the bar must stay at 20, where it was just
  // put.
  timers.advance(100ms);
  EXPECT_EQ(list->verticalScrollBar()->value(), 20);
}

TEST_F(CollectionScreenWidgetTest, SwitchingAndManagingViewsFromTheToolbar) {
  show();
  ASSERT_NE(screen->table(), nullptr);
  // The two views the fixture made, in the order of their creation: table, then list.
  EXPECT_EQ(screen->tabs()->tabCount(), 2);
  // A click on the list view's tab shows it and records it in the route.
  QTest::mouseClick(screen->tabs()->tab(1), Qt::LeftButton);
  // Also checks that list() is set, because a null body and a null list would compare equal.
  ASSERT_TRUE(eventually([&] { return screen->body() == screen->list() && screen->list(); }));
  EXPECT_EQ(recorded, (std::vector<std::string>{listView}));

  // The add-view dialog: Enter in an empty name field creates a list view
  // named after its type.
  screen->addView();
  settle();
  auto* field = window.findChild<kits::TyTextField*>(QStringLiteral("view-name-field"));
  ASSERT_NE(field, nullptr);
  QTest::keyClick(field->editor(), Qt::Key_Return);
  // The third view becomes the active one by itself, which the next lines rely on.
  ASSERT_TRUE(eventually([&] { return state().schema.views().size() == 3; }));
  // Another view is already called List, so equal names are allowed and the uid has to tell them
  // apart.
  EXPECT_EQ(state().activeView()->name, "List");
  EXPECT_EQ(state().activeView()->type, ViewType::list);

  // Delete the active view, then undo it from the notice.
  const std::string added = state().activeView()->uid;
  // Deleting is the last entry of the view's menu.
  auto items = screen->viewMenuItems(*state().activeView());
  items.back().item()->onSelected();
  // The view leaves the schema and the notice arrives separately, so both are awaited.
  ASSERT_TRUE(eventually([&] { return state().schema.views().size() == 2 && !notices.pushed.empty(); }));
  ASSERT_EQ(notices.pushed.size(), 1u);
  EXPECT_EQ(notices.pushed[0].kind, NoticeKind::info);
  ASSERT_TRUE(notices.pushed[0].action);
  // Runs the undo as the notice's button would.
  notices.pushed[0].action();
  // The undo brings back the view with its old uid and asks for it again, instead of making a new
  // one.
  ASSERT_TRUE(eventually([&] { return state().schema.views().size() == 3 && state().requestedViewUid == added; }));
  // The same notice is not shown again on later states.
  controllerView->add(ReloadEntries{});
  settle();
  EXPECT_EQ(notices.pushed.size(), 1u);
  // The layout submenu of a list view checks the list and has no action for it.
  const auto menu = screen->viewMenuItems(*state().activeView());
  // The third entry of the menu holds the layouts, the table first and the list second.
  const auto* layout = menu[2].submenu();
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->items[1].item()->checked, true);
  EXPECT_FALSE(layout->items[1].item()->isActive());
  // Choosing the other layout changes the type of this view; it does not add one.
  layout->items[0].item()->onSelected();
  ASSERT_TRUE(eventually([&] { return state().activeView()->type == ViewType::table; }));
}

TEST_F(CollectionScreenWidgetTest, SearchSendsOneTextPerPauseAndEscapeClosesOnlyWhenEmpty) {
  show();
  QTest::keyClick(screen, Qt::Key_F, Qt::ControlModifier);
  settle();
  // An empty text means that the search is open with nothing typed, while nullopt means that it is
  // closed.
  ASSERT_TRUE(state().searchText);
  QLineEdit* field = screen->searchField()->editor();
  ASSERT_TRUE(field->isVisible());
  const auto typed = [&](const std::string& wanted) {
    // Counts the queries sent with exactly this text, which shows both a missing query and a
    // repeated one.
    return std::count(reads->searches.begin(), reads->searches.end(), std::optional<std::string>(wanted));
  };
  QTest::keyClicks(field, "Em");
  // One millisecond short of the 150 ms pause, so nothing may have been sent yet.
  timers.advance(149ms);
  settle();
  EXPECT_EQ(state().searchText, std::string());
  timers.advance(1ms);
  ASSERT_TRUE(eventually([&] { return typed("Em") == 1; }));
  settle();
  // Both letters fall within one pause, so the "E" on its own is never queried.
  EXPECT_EQ(typed("E"), 0);
  EXPECT_EQ(typed("Em"), 1);
  QTest::keyClick(field, Qt::Key_Escape);
  settle();
  EXPECT_TRUE(state().searchText);  // text in the field: still open
  field->clear();
  // Lets the emptied text be sent before Escape, so that the search closes from a settled state.
  timers.advance(150ms);
  QTest::keyClick(field, Qt::Key_Escape);
  ASSERT_TRUE(eventually([&] { return !state().searchText; }));
}

TEST_F(CollectionScreenWidgetTest, EmptyNoMatchesNotFoundAndTrashStates) {
  // No page has this uid. show() still returns, because it waits for loading to end and not for
  // success.
  show(std::nullopt, pageUid(77));
  EXPECT_EQ(screen->body()->objectName(), QStringLiteral("collection-not-found"));
  // show() overwrites the pointer, so the old screen is deleted first, and with it the use of its
  // controller.
  delete screen;
  screen = nullptr;

  insertCollection(pageUid(5), "Empty shelf");
  // The fixture's views belong to Books, so this collection needs a view of its own.
  awaitTask(views->createView(pageUid(5), "Table", ViewType::table));
  show(std::nullopt, pageUid(5));
  EXPECT_EQ(screen->body()->objectName(), QStringLiteral("collection-empty"));
  // The same empty collection now gives another page: with a search text the words are about
  // matches and no longer about entries.
  controllerView->add(SetSearchText{std::string("zz")});
  ASSERT_TRUE(eventually([&] { return screen->body()->objectName() == QStringLiteral("collection-no-matches"); }));
  delete screen;
  screen = nullptr;

  // In the trash: banner, read-only table, no new-entry or move actions.
  run([&](SqlSession& s) { s.execute("UPDATE pages SET trashed_at = 5 WHERE uid = ?", {books}); });
  show();
  ASSERT_NE(screen->table(), nullptr);
  EXPECT_TRUE(window.findChild<QWidget*>(QStringLiteral("collection-trash-banner"))->isVisible());
  EXPECT_FALSE(window.findChild<QWidget*>(QStringLiteral("collection-new-entry"))->isVisible());
  EXPECT_FALSE(window.findChild<QWidget*>(QStringLiteral("entry-table-new-entry"))->isVisible());
  const TyCellPosition box{rowOf(pageUid(11)), columnOf(done)};
  table()->activate(box, TyCellActivation::click);
  table()->activate({rowOf(pageUid(11)), 0}, TyCellActivation::f2);
  settle();
  // 'none' shows that the click wrote nothing at all, not even an unchecked value.
  EXPECT_EQ(stored(pageUid(11), done), "none");
  EXPECT_EQ(editorAt({rowOf(pageUid(11)), 0}), nullptr);
  for (const auto& entry : table()->params().columnMenuItems(columnOf(length))) {
    // Dividers and submenus have no item and are passed over.
    if (entry.item()) {
      EXPECT_FALSE(entry.item()->enabled);
    }
  }
  // Restored: the banner goes and the header's controls, hidden meanwhile,
  // come back; the search field opens again after being closed.
  run([&](SqlSession& s) { s.execute("UPDATE pages SET trashed_at = NULL WHERE uid = ?", {books}); });
  // Nothing here asks for a reload: the change reaches the state through the real watch.
  ASSERT_TRUE(eventually([&] { return !state().isTrashed(); }));
  settle();
  auto* more = window.findChild<QWidget*>(QStringLiteral("collection-more"));
  ASSERT_NE(more, nullptr);
  EXPECT_TRUE(more->isVisible());
  EXPECT_FALSE(window.findChild<QWidget*>(QStringLiteral("collection-trash-banner"))->isVisible());
  // The first round closes an untouched field and the second one with typed text whose pause is
  // still running.
  for (int round = 0; round < 2; ++round) {
    screen->openSearch();
    settle();
    ASSERT_TRUE(screen->searchField()->isVisible());
    // Typed into (the second round) and closed before the pause ends.
    if (round == 1) QTest::keyClicks(screen->searchField()->editor(), "Du");
    // The header's toggle closes it.
    QTest::mouseClick(window.findChild<QWidget*>(QStringLiteral("collection-search-button")), Qt::LeftButton);
    settle();
    EXPECT_FALSE(screen->searchField()->isVisible());
    // The search pause that clearing the field started does not open it again.
    timers.advance(CollectionScreen::kSearchPause);
    settle();
    EXPECT_FALSE(screen->searchField()->isVisible()) << "round " << round;
    // The search is off again and not merely empty, so the full list of entries is shown.
    EXPECT_EQ(state().searchText, std::nullopt);
  }
}

TEST_F(CollectionScreenWidgetTest, ControlsHeadersCellsAndRowsHaveAccessibleNames) {
  show();
  for (const char* key : {"collection-search-button", "collection-more", "collection-view-more", "collection-new-entry"}) {
    auto* widget = window.findChild<QWidget*>(QString::fromLatin1(key));
    ASSERT_NE(widget, nullptr) << key;
    // Gives null for a widget without an accessible interface, so it is checked before its name is
    // read.
    QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(widget);
    ASSERT_NE(a11y, nullptr) << key;
    EXPECT_FALSE(a11y->text(QAccessible::Name).isEmpty()) << key;
    EXPECT_EQ(a11y->role(), QAccessible::Button) << key;
  }
  // The editable title says the collection's name.
  kits::TyInlineEditable* title = nullptr;
  for (QWidget* w : window.findChildren<QWidget*>()) {
    // The title widget is found by its class, since it is not looked up by an object name here; a
    // later match would replace an earlier one.
    if (auto* editable = dynamic_cast<kits::TyInlineEditable*>(w)) title = editable;
  }
  ASSERT_NE(title, nullptr);
  // The name is read from the part that displays the title, not from the editable around it.
  QAccessibleInterface* titleA11y = QAccessible::queryAccessibleInterface(title->display());
  ASSERT_NE(titleA11y, nullptr);
  EXPECT_EQ(titleA11y->text(QAccessible::Name).toStdString(), state().collection->title);
  QAccessibleInterface* header = QAccessible::queryAccessibleInterface(table()->headerCellAt(columnOf(length)));
  ASSERT_NE(header, nullptr);
  // Asks that the property's name is part of the header's name, which leaves room for further
  // words such as the state of a sort.
  EXPECT_TRUE(header->text(QAccessible::Name).contains(QStringLiteral("Pages")));
  QAccessibleInterface* row = table()->accessibleRow(rowOf(pageUid(11)));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->role(), QAccessible::Row);
  // A row is named after its entry's title, the same name as its first cell.
  EXPECT_EQ(row->text(QAccessible::Name), QStringLiteral("Dune"));
  QAccessibleInterface* cell = table()->accessibleCell({rowOf(pageUid(11)), 0});
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->role(), QAccessible::Cell);
  EXPECT_EQ(cell->text(QAccessible::Name), QStringLiteral("Dune"));
  QAccessibleInterface* empty = table()->accessibleCell({rowOf(pageUid(11)), columnOf(length)});
  ASSERT_NE(empty, nullptr);
  // An empty cell says its property and that it is empty, so it is not silent to a screen reader.
  EXPECT_EQ(empty->text(QAccessible::Name), QStringLiteral("Pages: Empty"));
  // Compares pointers: the cell's parent has to be the very interface that accessibleRow()
  // returned, not an equal one made anew.
  EXPECT_EQ(empty->parent(), row);

  screen->selectView(listView);
  // Checks that the list exists first, as in the toolbar test, before its row is used.
  ASSERT_TRUE(eventually([&] { return screen->list() && screen->body() == screen->list(); }));
  settle();
  EntryListRow* listRow = screen->list()->rowWidget(0);
  ASSERT_NE(listRow, nullptr);
  EXPECT_EQ(listRow->accessibleName(), QStringLiteral("Dune, Done: Unchecked"));
}


// Runs the menu entry with this label.
void choose(const std::vector<kits::TyMenuEntry>& items, const QString& label) {
  for (const auto& entry : items) {
    const kits::TyMenuItem* item = entry.item();
    if (item && item->label == label) {
      ASSERT_TRUE(item->onSelected) << label.toStdString();
      item->onSelected();
      return;
    }
  }
  // Marks the test as failed but returns only from this helper, so the caller goes on.
  FAIL() << "no menu entry " << label.toStdString();
}

// The entry templates dialog, reached from the collection menu: the empty
// text, then the templates with the default one marked and kept in the
// database, the new-entry menu following it, a row opening its template,
// and a new template opening as just created.
TEST_F(CollectionScreenWidgetTest, TemplatesDialogListsMarksTheDefaultAndCreates) {
  show();
  // Default texts, just as show() hands to the screen, so the labels searched for are the ones on
  // display.
  const CollectionScreenTexts texts;
  const TemplatesDialogTexts& words = texts.templatesDialog;
  // The list of the dialog that shows (a closed one goes once the event
  // loop is back).
  const auto list = [&]() -> TemplatesList* {
    for (auto* shown : window.findChildren<TemplatesList*>(QStringLiteral("templates-list"))) {
      if (shown->isVisible()) return shown;
    }
    return nullptr;
  };
  choose(screen->collectionMenuItems(), texts.templates);
  settle();
  ASSERT_NE(list(), nullptr);
  EXPECT_EQ(list()->header()->text(), words.empty);
  // Without templates there is nothing to choose from, so the menu beside the new-entry button is
  // hidden.
  EXPECT_EQ(window.findChild<QWidget*>(QStringLiteral("collection-new-entry-menu"))->isVisible(), false);

  // Two templates arrive while the dialog shows (one untitled).
  for (const auto& [uid, title] : {std::pair{pageUid(61), "Weekly"}, std::pair{pageUid(62), ""}}) {
    insertEntry(uid, books, title);
    // Templates are ordinary entries with a flag. The uid is captured by an initialiser because
    // not every compiler lets a lambda capture a structured binding by name.
    run([uid = uid](SqlSession& s) { s.execute("UPDATE pages SET is_template = 1 WHERE uid = ?", {uid}); });
  }
  // Loads the collection again without naming a view, which brings the new templates into the
  // state while the dialog stays open.
  controllerView->add(LoadCollection{});
  ASSERT_TRUE(eventually([&] { return state().templates.size() == 2; }));
  settle();
  ASSERT_NE(list(), nullptr);
  EXPECT_EQ(list()->header()->text(), words.help);
  ASSERT_NE(list()->row(pageUid(61)), nullptr);
  EXPECT_EQ(list()->row(pageUid(61))->title(), QStringLiteral("Weekly"));
  EXPECT_EQ(list()->row(pageUid(62))->title(), words.untitled);
  EXPECT_TRUE(list()->row(pageUid(61))->subtitle().isEmpty());
  EXPECT_NE(window.findChild<QWidget*>(QStringLiteral("templates-more-") + QString::fromStdString(pageUid(62))), nullptr);

  // Use as default: stored, marked, offered checked in the new-entry menu;
  // then the same entry reads "stop being the default" and clears it.
  const Page weekly = state().templates.front();
  choose(list()->rowMenu(weekly), words.useAsDefault);
  ASSERT_TRUE(eventually([&] { return TemplatesList::selectedUid(state()) == pageUid(61); }));
  settle();
  // The default is part of the collection's own configuration and not a mark on the template page.
  EXPECT_EQ(scalar("SELECT json_extract(collection_config, '$.defaultTemplate') FROM pages WHERE uid = '" + books + "'"),
            pageUid(61));
  EXPECT_EQ(list()->row(pageUid(61))->subtitle(), words.defaultMark);
  EXPECT_TRUE(list()->row(pageUid(62))->subtitle().isEmpty());
  const auto menu = screen->templateMenuItems();
  ASSERT_EQ(menu.size(), 4u) << "empty entry, divider, two templates";
  EXPECT_TRUE(menu[2].item() && menu[2].item()->checked == true);
  EXPECT_TRUE(menu[3].item() && menu[3].item()->checked == false);
  // The same copied page now gets the opposite entry, so the menu must take the default from the
  // current state and not from the page.
  choose(list()->rowMenu(weekly), words.stopBeingDefault);
  ASSERT_TRUE(eventually([&] { return !TemplatesList::selectedUid(state()); }));
  settle();
  EXPECT_TRUE(list()->row(pageUid(61))->subtitle().isEmpty());

  // The trash entry goes to the page actions.
  choose(list()->rowMenu(weekly), words.moveToTrash);
  // The hook only records the uid, so this template stays in the database and still counts at the
  // end.
  EXPECT_EQ(trashed, std::vector<std::string>{pageUid(61)});

  // A click on a row opens its template in a new tab and closes the dialog.
  QTest::mouseClick(list()->row(pageUid(62)), Qt::LeftButton);
  settle();
  EXPECT_EQ(openedInNewTab, std::vector<std::string>{pageUid(62)});
  ASSERT_TRUE(eventually([&] { return list() == nullptr; }));

  // A new template is created, the dialog closes and it opens as just created.
  screen->openTemplates();
  settle();
  ASSERT_NE(list(), nullptr);
  QTest::mouseClick(list()->newTemplateButton(), Qt::LeftButton);
  ASSERT_TRUE(eventually([&] { return created.size() == 1; }));
  settle();
  EXPECT_EQ(list(), nullptr);
  // Both facts in one string: the new page is a template and belongs to Books.
  EXPECT_EQ(scalar("SELECT is_template || ':' || collection_uid FROM pages WHERE uid = '" + created[0] + "'"),
            "1:" + books);
  // Weekly, the untitled one and the new one: a single click made a single template.
  EXPECT_EQ(scalar("SELECT count(*) FROM pages WHERE is_template = 1 AND collection_uid = '" + books + "'"), "3");
}

}  // namespace
}  // namespace vellumo::testing
