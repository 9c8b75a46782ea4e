// The properties panel of an entry page on a real database: its state
// holder (the latest of overlapping loads wins, a burst of writes reloads
// once, failed writes are told) and the panel offscreen, driven by QTest
// input (rows and the fold of empty ones, edits stored byte for byte,
// read-only rows, addresses that open only when checked, relations linked
// both ways).
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>

#include "collections/editors/ui/date_value_editor.h"
#include "collections/editors/ui/option_value_editor.h"
#include "collections/editors/ui/editor_header.h"
#include "collections/editors/ui/relation_value_editor.h"
#include "collections/editors/ui/value_prompt.h"
#include "collections/entry_properties/entry_properties_controller.h"
#include "collections/entry_properties/ui/entry_properties_panel.h"
#include "collections/entry_properties/ui/entry_property_row.h"
#include "model/collections/property_config.h"
#include "collections/screen/collection_screen_fixture.h"
#include "collections/screen/relation_ports_fixture.h"
#include "model/blocks/inline_content.h"
#include "kits/fenwyk/app_theme.h"
#include "kits/runtime/ui/overlay_host.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_form_controls.h"
#include "kits/tessary/ui/ty_kit_time.h"
#include "kits/tessary/ui/ty_text_field.h"
#include "store/collection_screen/collection_entry_loader.h"
#include "store/collections/property_option_actions.h"
#include "store/engine/data_changes.h"
#include "store/write/page_op_exception.h"

namespace vellumo::testing {
namespace {

using namespace std::chrono_literals;

// Notice sink that keeps each pushed text in order, so a test can assert that nothing was told to
// the user. The kind and the action are dropped.
class RecordingNotices final : public NoticeSink {
 public:
  int push(QObject*, const QString& text, NoticeKind, NoticeAction) override {
    texts.push_back(text);
    // The count after the push serves as the id, so the first notice gets 1 and no two share one.
    return int(texts.size());
  }
  std::vector<QString> texts;
};

// Wires the three ports of the state holder to the real database: loads go through the entry
// loader, writes through the cell update, and watching through the database's change signal. A
// test that needs another behaviour copies the ports and replaces one of them.
class EntryPropertiesTest : public CollectionScreenTest {
 protected:
  // The base SetUp has to run first, because the loader is built from the database and
  // repositories it creates. The port lambdas capture only the fixture and look up their helpers
  // when called.
  void SetUp() override {
    CollectionScreenTest::SetUp();
    loader = std::make_unique<CollectionEntryLoader>(*db, *pages, *repository);
    ports.load = [this](std::string uid) { return loader->load(std::move(uid)); };
    ports.write = [this](std::string page, std::string property, std::optional<PropertyValue> value) {
      return updateCell->call(std::move(page), std::move(property), std::move(value));
    };
    // The number that comes with a change is dropped, as the holder only needs to know that
    // something changed. The callback is moved into the inner lambda, which lives on after this
    // call returns.
    ports.watch = [this](std::function<void()> onChange) {
      return DataChanges::watch(*db, [onChange = std::move(onChange)](std::int64_t) { onChange(); });
    };
  }
  // Returns the raw text of the stored value, or 'none' without a row. The inner SELECT is a
  // scalar subquery, so a missing row becomes NULL and coalesce can replace it; without that
  // nesting the query would return no row at all.
  std::string stored(const std::string& entry, const PropertyDef& property) {
    return scalar("SELECT coalesce((SELECT value FROM property_values WHERE page_uid = '" + entry +
                  "' AND property_uid = '" + property.uid + "'), 'none')");
  }

  std::unique_ptr<CollectionEntryLoader> loader;
  EntryPropertiesPorts ports;
};

TEST_F(EntryPropertiesTest, TheLatestOfOverlappingLoadsWinsWhateverOrderTheyFinishIn) {
  // One gate per started load, in the order the loads began, so the size also tells how many have
  // started. Shared ownership keeps a gate alive for both this vector and the suspended load.
  std::vector<std::shared_ptr<ManualGate<bool>>> gates;
  EntryPropertiesPorts held = ports;
  // The wait comes before the read, so a held load sees the database as it is when its gate opens.
  // A coroutine lambda reads its captures from the closure and not from its own frame, so the
  // closure must outlive each suspended load.
  held.load = [this, &gates](std::string uid) -> QCoro::Task<std::optional<CollectionEntry>> {
    auto gate = std::make_shared<ManualGate<bool>>();
    gates.push_back(gate);
    auto wait = gate->wait();
    co_await std::move(wait);
    auto task = loader->load(std::move(uid));
    co_return co_await std::move(task);
  };
  EntryPropertiesController holder(pageUid(11), held, timers);
  holder.start();
  set(pageUid(11), length, NumberValue{1});
  // The write's tick starts a reload after the pause, while the first load waits.
  timers.advance(250ms);
  ASSERT_TRUE(eventually([&] { return gates.size() == 2; }));
  set(pageUid(11), length, NumberValue{2});
  timers.advance(250ms);
  // Three loads are now in flight: the one from start() and one for each of the two writes.
  ASSERT_TRUE(eventually([&] { return gates.size() == 3; }));
  // The newest finishes first; the older ones, finishing later, change nothing.
  gates[2]->open(true);
  // The holder counts as loaded through the newest load alone, while the two older ones are still
  // waiting.
  ASSERT_TRUE(eventually([&] { return holder.state().loaded; }));
  gates[0]->open(true);
  gates[1]->open(true);
  // Lets both late loads run to their end, so that a stale result would have had its chance to
  // replace the state before the checks.
  settleEvents();
  ASSERT_TRUE(holder.state().entry.has_value());
  EXPECT_EQ(holder.state().entry->values.at(length.uid), PropertyValue(NumberValue{2}));
}

TEST_F(EntryPropertiesTest, ABurstOfWritesReloadsOnce250MsAfterTheLast) {
  EntryPropertiesController holder(pageUid(12), ports, timers);
  holder.start();
  // The first load must be over before the baseline is taken, since it counts as a started load
  // too.
  ASSERT_TRUE(eventually([&] { return holder.state().loaded; }));
  const int before = holder.loadsStarted();
  // The writes fall at 0, 40 and 80 ms of the test clock, and the loop leaves the clock at 120 ms.
  for (int i = 0; i < 3; ++i) {
    set(pageUid(12), length, NumberValue{double(i)});
    // Delivers the change signal before the clock moves, so the pause is counted from the moment
    // of this write.
    settleEvents();
    timers.advance(40ms);
  }
  EXPECT_EQ(holder.loadsStarted(), before);
  // The third write came at 80 ms; its reload is due at 330 ms.
  timers.advance(209ms);
  // 120 + 209 = 329 ms, one short of the due time. If the pause ran from the first write, the
  // reload would have come at 250 ms already.
  EXPECT_EQ(holder.loadsStarted(), before);
  timers.advance(1ms);
  EXPECT_EQ(holder.loadsStarted(), before + 1);
  // The counter rises when a load starts, but its result arrives later, hence the wait. The
  // count() check keeps at() from throwing while the entry shown has no value for the property
  // yet.
  ASSERT_TRUE(eventually([&] {
    const auto& entry = holder.state().entry;
    return entry && entry->values.count(length.uid) && entry->values.at(length.uid) == PropertyValue(NumberValue{2});
  }));
}

TEST_F(EntryPropertiesTest, AMissingEntryEmptiesThePanelAndAFailedWriteIsTold) {
  // A page that is no entry still ends in the loaded state, only without an entry, so waiting for
  // loaded cannot hang on it.
  EntryPropertiesController plain(plainPage, ports, timers);
  plain.start();
  ASSERT_TRUE(eventually([&] { return plain.state().loaded; }));
  EXPECT_FALSE(plain.state().entry.has_value());

  EntryPropertiesController holder(pageUid(11), ports, timers);
  std::vector<bool> failures;
  // The flag tells an unexpected error from a plain refusal; the mismatched value below has to be
  // reported once, as a refusal.
  holder.failed = [&](bool unexpected) { failures.push_back(unexpected); };
  holder.start();
  ASSERT_TRUE(eventually([&] { return holder.state().loaded; }));
  // A checkbox value for a number property: the update refuses it.
  awaitTask(holder.setValue(length.uid, PropertyValue(CheckboxValue{true})));
  EXPECT_EQ(failures, (std::vector<bool>{false}));
  EXPECT_EQ(stored(pageUid(11), length), "none");
}

// Shows the panel in a real window. The books collection brings Pages and Done from the base
// fixture and gets three more properties here, so each entry of it has five.
class EntryPropertiesPanelTest : public EntryPropertiesTest {
 protected:
  void SetUp() override {
    EntryPropertiesTest::SetUp();
    // Puts the kit's time under the test clock before the window shows or a panel exists, so that
    // timers.advance drives it. TearDown takes it back, as the clock belongs to the fixture.
    kits::TyKitTime::install(&clock, &timers);
    notes = addProperty(books, "Notes", PropertyType::text);
    link = addProperty(books, "Link", PropertyType::url);
    kind = addProperty(books, "Kind", PropertyType::select);
    window.resize(900, 700);
    kits::AppTheme::provide(&window, kits::AppTheme::data(kits::FwBrightness::light, kits::FwTheme::defaultLight()));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Focus and key input need an active window, and being exposed is not enough for that.
    window.activateWindow();
    // Records the address instead of opening it. Tests that need further services set them before
    // show(), which hands the services to the panel.
    services.openLink = [this](const std::string& address) { opened.push_back(address); };
  }
  // Takes things down from the top: open routes first, then the panel, then objects waiting for
  // deletion, all while the database and timers of the base fixture still exist. Deleting the
  // panel is harmless in a test that never showed one.
  void TearDown() override {
    auto* host = kits::OverlayHost::of(&window);
    while (host->routeCount() > 0) host->pop();
    delete panel;
    panel = nullptr;
    // Objects released with deleteLater go only when their DeferredDelete event is sent. Asking
    // for that event type sends it here without going back to a running event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settleEvents();
    kits::TyKitTime::install(nullptr, nullptr);
    EntryPropertiesTest::TearDown();
  }
  // Creates a state holder and a panel for one entry and returns once the first load is in, so
  // rows can be read right away. A test that calls it twice deletes the old panel first, since the
  // pointer is overwritten. A failed ASSERT in here leaves only this helper, not the test.
  void show(const std::string& entry, bool readOnly = false) {
    auto held = std::make_shared<EntryPropertiesController>(entry, ports, timers);
    panel = new EntryPropertiesPanel(held, readOnly, EntryPropertiesTexts{}, services, &notices, &window);
    panel->setGeometry(0, 0, 700, 600);
    panel->show();
    ASSERT_TRUE(eventually([&] { return panel->controller().state().loaded; }));
    settleEvents();
  }
  // Lists the properties in row order. Folded ones have no row and are therefore missing.
  std::vector<std::string> shownUids() {
    std::vector<std::string> out;
    for (auto* row : panel->rows()) out.push_back(row->property().uid);
    return out;
  }
  // Gives null for a folded or unknown property. Tests look a row up again after each reload
  // instead of keeping the pointer.
  EntryPropertyRow* row(const PropertyDef& property) {
    for (auto* r : panel->rows()) {
      if (r->property().uid == property.uid) return r;
    }
    return nullptr;
  }
  kits::TyButton* toggle() { return panel->findChild<kits::TyButton*>(QStringLiteral("entry-properties-empty")); }
  // Lets the reload after a write run.
  void reload() {
    // The change signal has to arrive first, as it starts the 250 ms pause that the next line runs
    // out. Events are then settled for the load itself, and tests that read a new value still wait
    // for it with eventually.
    settleEvents();
    timers.advance(250ms);
    settleEvents();
  }
  // Finds the editor inside the topmost overlay route; null means that no route opened or that it
  // holds another kind of editor. The 300 ms are longer than the reload pause, so a reload still
  // pending runs here as well.
  template <typename Editor>
  Editor* openedEditor() {
    timers.advance(300ms);
    settleEvents();
    QWidget* route = kits::OverlayHost::of(&window)->currentRoute();
    return route ? route->findChild<Editor*>() : nullptr;
  }

  PropertyDef notes, link, kind;
  QWidget window;
  // A child of the window, yet deleted by hand so that it goes before the fixture's database and
  // timers.
  EntryPropertiesPanel* panel = nullptr;
  EntryEditServices services;
  RecordingNotices notices;
  std::vector<std::string> opened;
};

TEST_F(EntryPropertiesPanelTest, PropertiesWithAValueComeFirstAndTheEmptyOnesFold) {
  set(pageUid(11), length, NumberValue{320});
  set(pageUid(11), notes, TextValue{InlineContent::fromText("Sand")});
  show(pageUid(11));
  // Pages and Notes have values; Done, Link and Kind are empty (an unticked
  // checkbox counts as empty).
  EXPECT_EQ(shownUids(), (std::vector<std::string>{length.uid, notes.uid}));
  ASSERT_NE(toggle(), nullptr);
  // Five properties less the two with a value.
  EXPECT_EQ(toggle()->label(), QStringLiteral("3 empty properties"));
  QTest::mouseClick(toggle(), Qt::LeftButton);
  // Done is older than Notes but comes after it, because unfolding appends the empty properties
  // behind those with a value.
  EXPECT_EQ(shownUids(), (std::vector<std::string>{length.uid, notes.uid, done.uid, link.uid, kind.uid}));
  // An empty checkbox still draws its box, where the other empty properties show the word Empty.
  EXPECT_TRUE(row(done)->valueArea()->look().checkbox.has_value());
  EXPECT_EQ(row(link)->valueArea()->look().text, QStringLiteral("Empty"));
  QTest::mouseClick(toggle(), Qt::LeftButton);
  EXPECT_EQ(shownUids().size(), 2u);
}

TEST_F(EntryPropertiesPanelTest, WithoutAnyValueEveryPropertyShowsAndTheToggleCannotFoldThem) {
  show(pageUid(12));
  // With nothing to put first, folding would leave a bare panel, so all five rows show from the
  // start.
  EXPECT_EQ(shownUids().size(), 5u);
  ASSERT_NE(toggle(), nullptr);
  QTest::mouseClick(toggle(), Qt::LeftButton);
  EXPECT_EQ(shownUids().size(), 5u);
  // A value set afterwards does not fold them again.
  set(pageUid(12), length, NumberValue{1});
  reload();
  ASSERT_TRUE(eventually([&] { return row(length) && row(length)->valueArea()->look().text == QStringLiteral("1"); }));
  // Opened afresh with one value, the entry would fold the other four. A panel already on screen
  // keeps its rows, so nothing vanishes under the user's hands.
  EXPECT_EQ(shownUids().size(), 5u);
}

TEST_F(EntryPropertiesPanelTest, ARowOpensItsEditorAndTheValueIsStoredByteForByte) {
  // The option must exist before the editor opens. It is the only one of Kind, so it is the one
  // highlighted when Enter is pressed further down.
  write([&](SqlSession& s) { repository->addOption(s, "Novel", kind.uid); });
  show(pageUid(13));
  // Number: a prompt under the row's value.
  QTest::mouseClick(row(length), Qt::LeftButton);
  auto* number = openedEditor<NumberValueEditor>();
  ASSERT_NE(number, nullptr);
  // A space as the group mark and a comma as the decimal mark are understood on input: 1 234,5 is
  // stored as 1234.5 and later shown as 1,234.5.
  QTest::keyClicks(number->field()->editor(), "1 234,5");
  QTest::keyClick(number->field()->editor(), Qt::Key_Return);
  ASSERT_TRUE(eventually([&] { return stored(pageUid(13), length) == R"({"n":1234.5})"; }));
  reload();
  ASSERT_TRUE(eventually([&] { return row(length) && row(length)->valueArea()->look().text == QStringLiteral("1,234.5"); }));

  // Checkbox: toggled at once.
  QTest::mouseClick(row(done), Qt::LeftButton);
  // No editor comes up for a checkbox; the click turns the missing value straight into true.
  ASSERT_TRUE(eventually([&] { return stored(pageUid(13), done) == R"({"c":true})"; }));
  reload();

  // Address: refused until it passes the link check, then completed.
  QTest::mouseClick(row(link), Qt::LeftButton);
  auto* url = openedEditor<UrlValueEditor>();
  ASSERT_NE(url, nullptr);
  QTest::keyClicks(url->field()->editor(), "javascript:alert(1)");
  QTest::keyClick(url->field()->editor(), Qt::Key_Return);
  // Gives a write that should not happen the time to land, so that the check for 'none' means
  // something.
  settleEvents();
  EXPECT_EQ(stored(pageUid(13), link), "none");
  // The refused address is still in the open editor, so it is selected and typed over.
  url->field()->editor()->selectAll();
  QTest::keyClicks(url->field()->editor(), "example.com");
  QTest::keyClick(url->field()->editor(), Qt::Key_Return);
  // An address without a scheme is completed with https before it is stored.
  ASSERT_TRUE(eventually([&] { return stored(pageUid(13), link) == R"({"u":"https://example.com"})"; }));
  reload();

  // Select: the option editor, Enter on the highlighted option.
  ASSERT_TRUE(eventually([&] { return row(kind) != nullptr; }));
  QTest::mouseClick(row(kind), Qt::LeftButton);
  auto* options = openedEditor<OptionValueEditor>();
  ASSERT_NE(options, nullptr);
  QTest::keyClick(options->search()->editor(), Qt::Key_Return);
  const std::string novel = scalar("SELECT uid FROM property_options WHERE property_uid = '" + kind.uid + "'");
  ASSERT_TRUE(eventually([&] { return stored(pageUid(13), kind) == R"({"o":")" + novel + R"("})"; }));

  // Text: Escape writes nothing.
  reload();
  QTest::mouseClick(row(notes), Qt::LeftButton);
  auto* text = openedEditor<TextValueEditor>();
  ASSERT_NE(text, nullptr);
  QTest::keyClicks(text->field()->multiLineEditor(), "draft");
  QTest::keyClick(text->field()->multiLineEditor(), Qt::Key_Escape);
  settleEvents();
  EXPECT_EQ(kits::OverlayHost::of(&window)->routeCount(), 0);
  EXPECT_EQ(stored(pageUid(13), notes), "none");
  // Covers the refused address too: the refusal does not reach the notice sink.
  EXPECT_TRUE(notices.texts.empty());
}

TEST_F(EntryPropertiesPanelTest, ReadOnlyRowsDoNothingButCheckedAddressesStillOpen) {
  set(pageUid(11), link, UrlValue{"example.com/a"});
  set(pageUid(11), length, NumberValue{3});
  set(pageUid(12), link, UrlValue{"javascript:alert(1)"});
  show(pageUid(11), true);
  ASSERT_NE(row(link), nullptr);
  ASSERT_NE(row(length), nullptr);
  EXPECT_FALSE(row(length)->editable());
  EXPECT_FALSE(row(link)->editable());
  QTest::mouseClick(row(length), Qt::LeftButton);
  settleEvents();
  EXPECT_EQ(kits::OverlayHost::of(&window)->routeCount(), 0);
  ASSERT_NE(row(link)->linkArea(), nullptr);
  QTest::mouseClick(row(link)->linkArea(), Qt::LeftButton);
  // The stored text lacks a scheme, so what is opened is the completed address and not the raw
  // value.
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/a"}));
  EXPECT_EQ(kits::OverlayHost::of(&window)->routeCount(), 0);  // the tap never reaches the row

  delete panel;
  panel = nullptr;
  // This panel is editable, so the missing link area comes from the address and not from read-only
  // mode.
  show(pageUid(12));
  ASSERT_NE(row(link), nullptr);
  EXPECT_EQ(row(link)->linkArea(), nullptr);  // shown as text, never opened
  EXPECT_FALSE(row(link)->valueArea()->look().link);
}

TEST_F(EntryPropertiesPanelTest, ARelationLinksEntriesOfAnotherCollectionAndThePairShowsTheBackLink) {
  const std::string people = pageUid(30);
  insertCollection(people, "People");
  insertEntry(pageUid(31), people, "Ann");
  insertEntry(pageUid(32), people, "Bob");
  // Gives both entries a sort key made from the tail of their uid, so Ann (31) comes before Bob
  // (32) in the editor's list.
  run([](SqlSession& s) { s.execute("UPDATE pages SET sort_key = 'b' || substr(uid, 31) WHERE title IN ('Ann', 'Bob')"); });
  const PropertyDef authors = addProperty(books, "Authors", PropertyType::relation, {}, true, people);
  // The uid of the paired property, which lives on the People side. value() throws if the relation
  // was created without a pair.
  const std::string pair = PropertyConfig::pair(authors.config).value();
  StorePropertyReads propertyReads(*db);
  services.relation = relationPortsOver(*db, propertyReads, *createEntry);
  std::vector<std::string> openedPages;
  // The prefix records how a page was opened, so one list checks both the page and the new tab.
  services.openPage = [&](const std::string& page, bool newTab) { openedPages.push_back((newTab ? "tab:" : "") + page); };
  // Joins the linked uids in link order. The inner query sorts before group_concat joins, and
  // without any link group_concat gives NULL, which becomes 'none'.
  const auto links = [&](const std::string& from, const std::string& property) {
    return scalar("SELECT coalesce(group_concat(to_page_uid, ','), 'none') FROM (SELECT to_page_uid FROM relation_links "
                  "WHERE from_page_uid = '" + from + "' AND property_uid = '" + property + "' ORDER BY sort_key)");
  };
  show(pageUid(11));
  ASSERT_NE(row(authors), nullptr);
  QTest::mouseClick(row(authors), Qt::LeftButton);
  auto* editor = openedEditor<RelationValueEditor>();
  ASSERT_NE(editor, nullptr);
  // Rows and subtitle are both awaited, since either may still be missing when the editor appears.
  ASSERT_TRUE(eventually([&] { return editor->isLoaded() && !editor->header()->subtitle().isEmpty(); }));
  EXPECT_EQ(editor->header()->subtitle(),
            QStringLiteral("Entries in People. Check the linked entries. The other side follows."));
  ASSERT_EQ(editor->rows().size(), 2u);  // Ann and Bob, unticked, by sort key
  EXPECT_EQ(editor->filter().pageOf(editor->rows()[0]).title, "Ann");
  auto* bob = editor->findChild<QWidget*>(QStringLiteral("value-editor-option-") + QString::fromStdString(pageUid(32)));
  ASSERT_NE(bob, nullptr);
  QTest::mouseClick(bob, Qt::LeftButton);
  ASSERT_TRUE(eventually([&] { return links(pageUid(11), authors.uid) == pageUid(32); }));
  // A name no entry has becomes an entry of People, linked after Bob.
  QTest::keyClicks(editor->search()->editor(), "Cleo");
  QTest::keyClick(editor->search()->editor(), Qt::Key_Return);
  ASSERT_TRUE(eventually([&] {
    return scalar("SELECT count(*) FROM pages WHERE title = 'Cleo' AND collection_uid = '" + people + "'") == "1";
  }));
  const std::string cleo = scalar("SELECT uid FROM pages WHERE title = 'Cleo'");
  // The new entry is appended, so the order is Bob and then Cleo, although Cleo was created from
  // the search field.
  ASSERT_TRUE(eventually([&] { return links(pageUid(11), authors.uid) == pageUid(32) + "," + cleo; }));
  // Both link back through the pair.
  EXPECT_EQ(links(pageUid(32), pair), pageUid(11));
  ASSERT_TRUE(eventually([&] { return links(cleo, pair) == pageUid(11); }));
  // Control+Enter on the linked Bob closes the editor and opens him in a new tab.
  QTest::keyClick(editor->search()->editor(), Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(eventually([&] { return kits::OverlayHost::of(&window)->routeCount() == 0; }));
  EXPECT_EQ(openedPages, (std::vector<std::string>{"tab:" + pageUid(32)}));
  EXPECT_TRUE(notices.texts.empty());

  // Bob's page shows the back link in the paired property.
  delete panel;
  panel = nullptr;
  settleEvents();
  show(pageUid(32));
  EntryPropertyRow* back = nullptr;
  for (auto* r : panel->rows()) {
    if (r->property().uid == pair) back = r;
  }
  ASSERT_NE(back, nullptr);
  // The paired property shows the title of the entry that links here, and entry 11 is Dune.
  EXPECT_EQ(back->valueArea()->look().text, QStringLiteral("Dune"));
}

TEST_F(EntryPropertiesPanelTest, DatesStatusesAndMultiSelectsAreStoredByteForByte) {
  const PropertyDef started = addProperty(books, "Started", PropertyType::date);
  const PropertyDef stage = addProperty(books, "Stage", PropertyType::status);
  const PropertyDef tags = addProperty(books, "Tags", PropertyType::multiSelect);
  // Award is added before Reread, and the multi-select part relies on that order when it moves the
  // highlight down by one.
  write([&](SqlSession& s) {
    repository->addOption(s, "Award", tags.uid);
    repository->addOption(s, "Reread", tags.uid);
  });
  PropertyOptionActions options(*repository, *unitOfWork);
  services.addOption = [&](std::string property, std::string name) { return options.add(std::move(property), std::move(name)); };
  // A fixed zone and time make today and 09:00 come out the same on each machine.
  services.zone = QTimeZone::utc();
  // 10 June 2026, 16:40 UTC.
  services.now = [] { return DateValue::Instant(std::chrono::milliseconds(1781109600000)); };
  const auto optionUid = [&](const PropertyDef& property, const std::string& name) {
    return scalar("SELECT uid FROM property_options WHERE property_uid = '" + property.uid + "' AND name = '" + name + "'");
  };
  // For editors that stay open after a change, such as the date and the multi-select. It sends
  // Escape to the top route, waits until no route is left, and runs the reload so the next row
  // click meets current values.
  const auto closeEditor = [&] {
    QWidget* route = kits::OverlayHost::of(&window)->currentRoute();
    if (route) QTest::keyClick(route, Qt::Key_Escape);
    ASSERT_TRUE(eventually([&] { return kits::OverlayHost::of(&window)->routeCount() == 0; }));
    reload();
  };
  show(pageUid(12));

  // Date: Enter on the calendar picks today; the time switch adds 09:00.
  ASSERT_NE(row(started), nullptr);
  QTest::mouseClick(row(started), Qt::LeftButton);
  auto* date = openedEditor<DateValueEditor>();
  ASSERT_NE(date, nullptr);
  // The calendar takes the keys, so Enter must wait until it has the focus.
  ASSERT_TRUE(eventually([&] { return date->calendarArea()->hasFocus(); }));
  QTest::keyClick(date->calendarArea(), Qt::Key_Return);
  ASSERT_TRUE(eventually([&] { return stored(pageUid(12), started) == R"({"s":"2026-06-10"})"; }));
  auto* hasTime = date->findChild<kits::TySwitch*>(QStringLiteral("value-editor-date-has-time"));
  ASSERT_NE(hasTime, nullptr);
  QTest::mouseClick(hasTime, Qt::LeftButton);
  // A date alone is stored as a plain day. With a time it becomes a UTC instant, and the t flag
  // marks that the time counts.
  ASSERT_TRUE(eventually(
      [&] { return stored(pageUid(12), started) == R"({"s":"2026-06-10T09:00:00.000Z","t":true})"; }));
  closeEditor();

  // Status: a new name becomes an option of the to-do group and the value.
  ASSERT_TRUE(eventually([&] { return row(stage) != nullptr; }));
  QTest::mouseClick(row(stage), Qt::LeftButton);
  auto* status = openedEditor<OptionValueEditor>();
  ASSERT_NE(status, nullptr);
  QTest::keyClicks(status->search()->editor(), "Shelved");
  QTest::keyClick(status->search()->editor(), Qt::Key_Return);
  ASSERT_TRUE(eventually([&] {
    return scalar("SELECT count(*) FROM property_options WHERE name = 'Shelved' AND status_group = 'todo'") == "1";
  }));
  ASSERT_TRUE(eventually([&] { return stored(pageUid(12), stage) == R"({"o":")" + optionUid(stage, "Shelved") + R"("})"; }));
  // A single choice closes its editor by itself, so closeEditor is not used here.
  ASSERT_TRUE(eventually([&] { return kits::OverlayHost::of(&window)->routeCount() == 0; }));
  reload();

  // Multi-select: Enter ticks the highlighted option, Down and Enter the next.
  ASSERT_TRUE(eventually([&] { return row(tags) != nullptr; }));
  QTest::mouseClick(row(tags), Qt::LeftButton);
  auto* multi = openedEditor<OptionValueEditor>();
  ASSERT_NE(multi, nullptr);
  QTest::keyClick(multi->search()->editor(), Qt::Key_Return);
  QTest::keyClick(multi->search()->editor(), Qt::Key_Down);
  QTest::keyClick(multi->search()->editor(), Qt::Key_Return);
  // The highlight stays on Award after it is ticked, which is why one Down reaches Reread. The
  // value keeps both uids in that order.
  ASSERT_TRUE(eventually([&] {
    return stored(pageUid(12), tags) ==
           R"({"o":[")" + optionUid(tags, "Award") + R"(",")" + optionUid(tags, "Reread") + R"("]})";
  }));
  closeEditor();
  EXPECT_TRUE(notices.texts.empty());
}

}  // namespace
}  // namespace vellumo::testing
