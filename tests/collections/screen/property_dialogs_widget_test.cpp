// The properties dialog with its panel, the property dialog and the
// new-property dialog offscreen on a real database: the rows and their
// menus, deleting with the undo, dragging a row, the type-change warning
// with the count of values lost, the discard question, the old values,
// and creating properties up to the limit.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <algorithm>

#include "collections/screen/new_property_controller.h"
#include "collections/screen/properties_controller.h"
#include "collections/screen/property_controller.h"
#include "collections/screen/recording_notices.h"
#include "collections/screen/ui/new_property_dialog.h"
#include "collections/screen/ui/properties_panel.h"
#include "collections/screen/ui/property_dialog.h"
#include "collections/screen/ui/property_options_editor.h"
#include "collections/screen/ui/property_settings_sections.h"
#include "collections/view_query_fixture.h"
#include "kits/fenwyk/app_theme.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_dialog.h"
#include "kits/tessary/ui/ty_dropdown.h"
#include "kits/tessary/ui/ty_empty_state.h"
#include "kits/tessary/ui/ty_form_controls.h"
#include "kits/tessary/ui/ty_list_row.h"
#include "kits/tessary/ui/ty_menu_popup.h"
#include "kits/tessary/ui/ty_text_field.h"
#include "store/collection_screen/property_reads.h"
#include "store/collections/collection_service.h"
#include "support/settle_events.h"

namespace vellumo::testing {
namespace {

// Opens the real dialogs inside one shown window and works them through clicks, keys, menu
// callbacks or their controllers. The dialogs get their controllers from the factories in hosts,
// which use the same service and reads as the tests, so an action can be followed from the widget
// through the draft to the tables. Results come through the event loop, so the tests wait with
// settleUntil before they check. Notices and undo requests are recorded in members, and TearDown
// deletes open dialogs before the database goes.
class PropertyDialogsTest : public ViewQueryTest {
 protected:
  void SetUp() override {
    ViewQueryTest::SetUp();
    service = std::make_unique<CollectionService>(*db, *repository, *unitOfWork);
    reads = std::make_unique<StorePropertyReads>(*db);
    for (int i = 0; i < 4; ++i) insertEntry(entry(i), books, "Entry " + std::to_string(i));
    window.resize(1200, 800);
    // Set on the window before any dialog is opened in it, as the dialogs and their widgets are
    // created beneath this window.
    kits::AppTheme::provide(&window, kits::AppTheme::data(kits::FwBrightness::light, kits::FwTheme::defaultLight()));
    window.show();
    // Qt calls a widget visible only when its ancestors are shown too, so the isVisible() checks
    // in the tests depend on this window being up.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The factories run when a dialog opens and make a new controller for it. They capture this
    // fixture, so no dialog may outlive it.
    hosts.properties = [this](const std::string& uid) {
      return std::make_shared<PropertiesController>(uid, *reads, *service);
    };
    hosts.property = [this](const std::string& uid) {
      return std::make_shared<PropertyController>(uid, *reads, *service);
    };
    hosts.newProperty = [this](const std::string& uid) {
      return std::make_shared<NewPropertyController>(uid, *reads, *schema);
    };
    // Records the uid and restores nothing, so after an undo the property is still deleted in the
    // database.
    hosts.restoreProperty = [this](const std::string& uid) { restored.push_back(uid); };
    hosts.notices = &notices;
  }
  void TearDown() override {
    // Deleting one dialog can take another with it, such as a question opened over it. A QPointer
    // is then null, and deleting null does nothing, where a plain pointer would be deleted twice.
    std::vector<QPointer<QWidget>> open;
    for (auto* dialog : dialogs()) open.emplace_back(dialog);
    for (auto& dialog : open) delete dialog.data();
    // Runs what the deletions left queued while the database is still there.
    settleEvents();
    ViewQueryTest::TearDown();
  }

  static std::string entry(int i) { return pageUid(100 + i); }
  // The kit's widgets carry no meta-object of their own: find by name, then
  // check the class.
  template <typename T>
  T* find(const QString& name) {
    // Null both when nothing has the name and when the widget found is of another class, so a null
    // check covers the two cases.
    return dynamic_cast<T*>(window.findChild<QWidget*>(name));
  }
  // Searches the whole tree under the window, so a prompt or question that sits inside another
  // dialog is counted as well.
  std::vector<kits::TyDialog*> dialogs() {
    std::vector<kits::TyDialog*> out;
    for (auto* widget : window.findChildren<QWidget*>()) {
      if (auto* dialog = dynamic_cast<kits::TyDialog*>(widget)) out.push_back(dialog);
    }
    return out;
  }
  static bool enabled(const kits::TyInteractive* control) { return !control->states().disabled; }
  // Uses EXPECT because gtest's ASSERT macros work only in functions that return void.
  CollectionPropertiesPanel* openPanel() {
    PropertiesDialog::open(&window, books, texts, hosts);
    auto* panel = find<CollectionPropertiesPanel>(QString::fromStdString("properties-" + books));
    EXPECT_NE(panel, nullptr);
    EXPECT_TRUE(settleUntil([&] { return panel->controller().state().status == PropertiesStatus::ready; }));
    // The controller being ready does not mean the widgets have caught up; this lets the panel
    // build its rows before a test reads them.
    settleEvents();
    return panel;
  }
  // Waits for ready, so it suits only a property that exists. It uses nothing but the uid, so a
  // definition read before a type change still opens the right property.
  PropertyDialog* openProperty(const PropertyDef& property) {
    auto* dialog = PropertyDialog::open(&window, property.uid, texts, hosts);
    EXPECT_TRUE(settleUntil([&] { return dialog->controller().state().status == PropertyStatus::ready; }));
    settleEvents();
    return dialog;
  }
  std::vector<std::string> storedOrder() {
    std::vector<std::string> names;
    for (const auto& p : run([&](SqlSession& s) { return repository->propertiesOf(s, books); })) names.push_back(p.name);
    return names;
  }
  // The save button is the last of the dialog's action buttons.
  kits::TyButton* saveButton(PropertyDialog* dialog) { return dialog->actionButtons().back(); }

  std::unique_ptr<CollectionService> service;
  std::unique_ptr<StorePropertyReads> reads;
  // A test that needs a text of its own sets it before it opens the dialog.
  PropertyDialogTexts texts;
  PropertyDialogHosts hosts;
  RecordingNotices notices;
  std::vector<std::string> restored;
  QWidget window;
};

TEST_F(PropertyDialogsTest, ThePanelListsTheRowsWithTheirMenusAndDeletesWithAnUndo) {
  const PropertyDef a = addProperty(books, "A", PropertyType::text);
  const PropertyDef b = addProperty(books, "", PropertyType::number);
  const PropertyDef c = addProperty(books, "C", PropertyType::checkbox);
  CollectionPropertiesPanel* panel = openPanel();
  // Stops the test if the third row is missing, since the rows are dereferenced below.
  ASSERT_NE(panel->row(2), nullptr);
  EXPECT_EQ(panel->row(0)->title(), "A");
  EXPECT_EQ(panel->row(1)->title(), "number");  // a blank name shows the type's name
  EXPECT_EQ(panel->row(1)->subtitle(), "number");
  EXPECT_NE(find<QWidget>(QString::fromStdString("properties-handle-" + c.uid)), nullptr);

  // Menu entries are reached by position: 1 hides, 3 moves up, 4 moves down and 6 deletes. A
  // change in the order of the menu has to be followed here.
  const auto menuEnabled = [&](int row, int entry) { return panel->rowMenu(row)[std::size_t(entry)].item()->enabled; };
  EXPECT_FALSE(menuEnabled(0, 3));  // the first row cannot move up
  EXPECT_TRUE(menuEnabled(0, 4));
  EXPECT_TRUE(menuEnabled(2, 3));
  EXPECT_FALSE(menuEnabled(2, 4));  // the last row cannot move down

  panel->rowMenu(1)[6].item()->onSelected();  // delete
  // Waits for both the store and the notice, as one may be there before the other.
  ASSERT_TRUE(settleUntil([&] { return storedOrder() == std::vector<std::string>{"A", "C"} && !notices.pushed.empty(); }));
  ASSERT_EQ(notices.pushed.size(), 1u);
  EXPECT_EQ(notices.pushed[0].kind, NoticeKind::info);
  ASSERT_TRUE(notices.pushed[0].action);
  // The undo goes to the recording host, so B is reported but not brought back, and the second row
  // becomes C.
  notices.pushed[0].action();
  EXPECT_EQ(restored, std::vector<std::string>{b.uid});
  ASSERT_TRUE(settleUntil([&] { return panel->row(1) && panel->row(1)->title() == "C"; }));

  panel->rowMenu(0)[1].item()->onSelected();  // hide everywhere
  ASSERT_TRUE(settleUntil([&] { return notices.pushed.size() == 2; }));
  EXPECT_EQ(notices.pushed[1].kind, NoticeKind::success);
  // Hiding concerns the views; the panel has to keep the row, or there would be no place to show
  // the property again.
  EXPECT_EQ(panel->row(0)->title(), "A");  // hidden, still listed
  (void)a;
}

TEST_F(PropertyDialogsTest, DraggingARowByItsHandleReordersTheProperties) {
  for (const char* name : {"A", "B", "C"}) addProperty(books, name, PropertyType::text);
  CollectionPropertiesPanel* panel = openPanel();
  ASSERT_NE(panel->row(2), nullptr);
  // A point two pixels above the lower edge of the row, so that the drop counts as below it and
  // not above.
  const auto below = [&](int row) {
    const kits::TyListRow* r = panel->row(row);
    return r->mapToGlobal(QPoint(10, r->height() - 2));
  };
  // The first row dropped below the second: second, first, third.
  panel->dragMoved(0, below(1));
  // The target is the position the row will have afterwards: A dropped below B lands at index 1 of
  // B, A, C.
  EXPECT_EQ(panel->dropTarget(), 1);
  panel->dragEnded(0, below(1));
  ASSERT_TRUE(settleUntil([&] { return storedOrder() == std::vector<std::string>{"B", "A", "C"}; }));
  // The next drag uses row numbers and positions on the screen, so the panel itself must show the
  // new order first, not just the store.
  ASSERT_TRUE(settleUntil([&] { return panel->row(0) && panel->row(0)->title() == "B"; }));
  settleEvents();
  // Then below the last: B, C, A.
  panel->dragEnded(1, below(2));
  ASSERT_TRUE(settleUntil([&] { return storedOrder() == std::vector<std::string>{"B", "C", "A"}; }));
}

TEST_F(PropertyDialogsTest, AnEmptyCollectionShowsTheEmptyStateAndAGoneOneClosesTheDialog) {
  CollectionPropertiesPanel* panel = openPanel();
  EXPECT_NE(find<kits::TyEmptyState>(QStringLiteral("properties-empty")), nullptr);
  EXPECT_NE(find<kits::TyButton>(QStringLiteral("properties-new")), nullptr);
  // The pointer turns null when the panel is deleted, which is how the test sees the dialog close.
  QPointer<CollectionPropertiesPanel> watched = panel;
  // The page stays but is no collection any more. It is changed by plain SQL, and the reload below
  // is then asked for by hand.
  run([&](SqlSession& s) { s.execute("UPDATE pages SET kind = 'page' WHERE uid = ?", {books}); });
  panel->controller().add(ReloadProperties{});
  ASSERT_TRUE(settleUntil([&] { return watched.isNull(); }));
}

TEST_F(PropertyDialogsTest, ChoosingATypeWarnsWithTheCountOfValuesLostAndTheStoredTypeTakesItBack) {
  const PropertyDef mixed = addProperty(books, "Mixed", PropertyType::text);
  const char* values[] = {"12", "abc", "yes", "4.5"};
  for (int i = 0; i < 4; ++i) set(entry(i), mixed, text(values[i]));
  // A wording of the test's own, so that the label shows exactly which count and which type name
  // were passed in.
  texts.typeWarning = [](int count, const QString& type) { return QString("%1 lost as %2").arg(count).arg(type); };
  PropertyDialog* dialog = openProperty(mixed);
  EXPECT_EQ(dialog->nameField()->text(), "Mixed");
  // Nothing has been changed yet, so there is nothing to save.
  EXPECT_FALSE(enabled(saveButton(dialog)));
  EXPECT_FALSE(dialog->typeWarning()->isVisible());
  EXPECT_FALSE(dialog->legacySection()->isVisible());

  // Taken from the engine, so that the label is checked against the same count the save will act
  // on.
  const std::int64_t lost = awaitTask(service->countLostValues(PropertyType::number, mixed.uid));
  ASSERT_GT(lost, 0);
  dialog->controller().add(ChangeDraftType{PropertyType::number});
  ASSERT_TRUE(settleUntil([&] { return dialog->typeWarning()->isVisible(); }));
  EXPECT_EQ(dialog->typeWarningText()->text(), QString("%1 lost as number").arg(lost));
  // Number is the second type in the list, and the choice in the list has to follow a change made
  // through the controller.
  EXPECT_EQ(dialog->typeList()->chosenIndex(), 1);
  EXPECT_TRUE(enabled(saveButton(dialog)));
  // Choosing the stored type again leaves no difference to the saved draft, so both the warning
  // and the save button go back.
  dialog->controller().add(ChangeDraftType{PropertyType::text});
  ASSERT_TRUE(settleUntil([&] { return !dialog->typeWarning()->isVisible(); }));
  EXPECT_FALSE(enabled(saveButton(dialog)));

  // Saved: the lost values are old values, listed with the entries.
  dialog->controller().add(ChangeDraftType{PropertyType::number});
  // Waits for the count, not just for the new type, so the dialog is settled before the click.
  ASSERT_TRUE(settleUntil([&] { return dialog->controller().state().lostCount == lost; }));
  QPointer<PropertyDialog> watched = dialog;
  QTest::mouseClick(saveButton(dialog), Qt::LeftButton);
  // A save that worked closes the dialog, so the dialog pointer must not be used until it is
  // opened again below.
  ASSERT_TRUE(settleUntil([&] { return watched.isNull(); }));
  ASSERT_FALSE(notices.pushed.empty());
  EXPECT_EQ(notices.pushed.back().kind, NoticeKind::success);
  dialog = openProperty(mixed);
  ASSERT_TRUE(dialog->legacySection()->isVisible());
  // The list of entries with old values opens as a dialog of its own and is filled later, hence
  // the wait for its name.
  dialog->showLegacyPages();
  ASSERT_TRUE(settleUntil([&] { return find<kits::TyDialog>(QStringLiteral("property-legacy-pages")) != nullptr; }));
  std::size_t rows = 0;
  for (auto* child : find<kits::TyDialog>(QStringLiteral("property-legacy-pages"))->findChildren<QWidget*>()) {
    // Adds one for a widget whose name has the prefix, giving one row per entry that holds an old
    // value.
    rows += child->objectName().startsWith(QStringLiteral("property-legacy-page-"));
  }
  EXPECT_EQ(rows, std::size_t(lost));
}

TEST_F(PropertyDialogsTest, TypingRenamesTheTitleAndClosingWithChangesAsksOnce) {
  const PropertyDef amount = addProperty(books, "Amount", PropertyType::number);
  PropertyDialog* dialog = openProperty(amount);
  // The keys go to the line edit inside the kit's text field, so this takes the path of real
  // typing and not that of a setter.
  QLineEdit* editor = dialog->nameField()->editor();
  editor->selectAll();
  QTest::keyClick(editor, Qt::Key_Backspace);
  ASSERT_TRUE(settleUntil([&] { return dialog->controller().state().draft->name.empty(); }));
  // With an empty name the first label of the dialog must still show some text, so the title never
  // goes blank.
  EXPECT_EQ(dialog->findChild<QLabel*>()->text().isEmpty(), false);
  EXPECT_TRUE(enabled(saveButton(dialog)));
  QTest::keyClicks(editor, "Amount");
  ASSERT_TRUE(settleUntil([&] { return dialog->controller().state().draft->name == "Amount"; }));
  // Dirty means different from the saved draft, not touched: Amount typed again equals what is
  // stored.
  EXPECT_FALSE(enabled(saveButton(dialog)));  // typed back: no change

  QTest::keyClicks(editor, "s");
  ASSERT_TRUE(settleUntil([&] { return dialog->controller().state().isDirty(); }));
  const std::size_t before = dialogs().size();
  // With unsaved changes the request opens a question and leaves the dialog in place.
  dialog->requestClose();
  settleEvents();
  EXPECT_TRUE(dialog->confirmingDiscard());
  dialog->requestClose();
  settleEvents();
  // Two requests but one more dialog: while the question is open, a further request must not stack
  // another on top.
  EXPECT_EQ(dialogs().size(), before + 1);  // one question only

  // A locked type offers only itself.
  EXPECT_EQ(PropertyDialog::offeredTypes(PropertyType::relation), std::vector<PropertyType>{PropertyType::relation});
  EXPECT_EQ(PropertyDialog::offeredTypes(PropertyType::createdTime).size(), 1u);
  // An editable type offers the eight editable types, itself included, while the two locked ones
  // above offer one.
  EXPECT_EQ(PropertyDialog::offeredTypes(PropertyType::select).size(), 8u);
}

TEST_F(PropertyDialogsTest, TheNumberAndDateSettingsEditTheDraftsConfigWithLiveSamples) {
  const PropertyDef amount = addProperty(books, "Amount", PropertyType::number);
  PropertyDialog* dialog = openProperty(amount);
  NumberFormatSection* number = dialog->numberSection();
  ASSERT_TRUE(number->isVisible());
  EXPECT_FALSE(dialog->dateSection()->isVisible());
  EXPECT_TRUE(number->formatRadio("plain")->isSelected());
  EXPECT_FALSE(number->currencyRow()->isVisible());
  EXPECT_TRUE(number->decimalsRow()->isVisible());
  EXPECT_EQ(number->decimalsList()->chosenIndex(), 0);  // automatic
  // Reads the state anew on every call, so the waits below see each new draft.
  const auto config = [&] { return dialog->controller().state().draft->config; };

  QTest::mouseClick(number->formatRadio("currency"), Qt::LeftButton);
  ASSERT_TRUE(settleUntil([&] { return number->currencyRow()->isVisible(); }));
  // Only the format is written. The currency shown next is a fallback and must not get into the
  // config just by being displayed.
  EXPECT_EQ(config(), (nlohmann::ordered_json{{"format", "currency"}}));
  // Nothing stored: the list shows the currency the cells apply.
  EXPECT_EQ(number->currencyList()->chosenIndex(), 1);  // USD
  EXPECT_TRUE(number->formatRadio("currency")->isSelected());

  // The integer format has no decimals to choose, so their row goes away.
  QTest::mouseClick(number->formatRadio("integer"), Qt::LeftButton);
  ASSERT_TRUE(settleUntil([&] { return !number->decimalsRow()->isVisible(); }));
  QTest::mouseClick(number->formatRadio("plain"), Qt::LeftButton);
  ASSERT_TRUE(settleUntil([&] { return config() == nlohmann::ordered_json::object(); }));  // plain removes the key
  // This works because plain is stored as a missing key: a config with "format" set to "plain"
  // would differ from the stored empty one and leave the dialog dirty.
  EXPECT_FALSE(enabled(saveButton(dialog)));

  // A date draft: switching the end off stores false.
  dialog->controller().add(ChangeDraftType{PropertyType::date});
  ASSERT_TRUE(settleUntil([&] { return dialog->dateSection()->isVisible(); }));
  EXPECT_FALSE(number->isVisible());
  QTest::mouseClick(dialog->dateSection()->endSwitch(), Qt::LeftButton);
  // The default is false, so the wait can end only when true has really been stored.
  ASSERT_TRUE(settleUntil([&] { return config().value("hasEnd", false); }));
  QTest::mouseClick(dialog->dateSection()->endSwitch(), Qt::LeftButton);
  // The default is now true, so a missing key would not pass: the switch has to write false and
  // not remove the key.
  ASSERT_TRUE(settleUntil([&] { return !config().value("hasEnd", true); }));
  EXPECT_TRUE(config().contains("hasEnd"));
}

// Names in the order listed, to compare a listing with plain strings.
std::vector<std::string> namesOf(const std::vector<ListedOption>& listed) {
  std::vector<std::string> names;
  for (const auto& entry : listed) names.push_back(entry.option.name);
  return names;
}

TEST(PropertyOptionsListingTest, ListsAGroupsLiveOptionsAndMovesWithinTheList) {
  PropertyDraft draft;
  draft.type = PropertyType::status;
  // The positions in the full draft matter for the targets below: Idea is 0, Doing 1, Gone 2, Next
  // 3 and Later 4.
  draft.options = {{.name = "Idea"},
                   {.name = "Doing", .statusGroup = StatusGroup::doing},
                   {.name = "Gone", .statusGroup = StatusGroup::todo, .removed = true},
                   {.name = "Next", .statusGroup = StatusGroup::todo},
                   {.name = "Later", .statusGroup = StatusGroup::todo}};
  // An option without a group counts as to do; removed ones are left out.
  const auto todo = PropertyOptionsEditor::listed(draft, StatusGroup::todo);
  EXPECT_EQ(namesOf(todo), (std::vector<std::string>{"Idea", "Next", "Later"}));
  EXPECT_EQ(namesOf(PropertyOptionsEditor::listed(draft, StatusGroup::doing)), std::vector<std::string>{"Doing"});
  // Without a group the listing covers all groups and leaves out just the removed option, so five
  // become four.
  EXPECT_EQ(PropertyOptionsEditor::listed(draft, std::nullopt).size(), 4u);

  // Dropping the first below the second goes before the third; below the
  // last goes one past the last of the list.
  EXPECT_EQ(PropertyOptionsEditor::moveTarget(todo, 0, 1), 4);
  // Place 2 is the last of the list, so the target is one past Later: 4 + 1 = 5.
  EXPECT_EQ(PropertyOptionsEditor::moveTarget(todo, 0, 2), 5);
  // Moving up goes in front of the option at that place, here Idea with full index 0.
  EXPECT_EQ(PropertyOptionsEditor::moveTarget(todo, 2, 0), 0);
  // Dropped where it already is, so there is no move to send.
  EXPECT_EQ(PropertyOptionsEditor::moveTarget(todo, 1, 1), std::nullopt);
  // Place 1 does not exist in a list of one.
  EXPECT_EQ(PropertyOptionsEditor::moveTarget({todo[0]}, 0, 1), std::nullopt);
}

TEST_F(PropertyDialogsTest, TheOptionsEditorAddsANamedOptionAndAStatusListsItsGroups) {
  const PropertyDef genre = addProperty(books, "Genre", PropertyType::select);
  PropertyDialog* dialog = openProperty(genre);
  ASSERT_TRUE(dialog->optionsEditor()->isVisible());
  EXPECT_FALSE(dialog->numberSection()->isVisible());
  bool captioned = false;
  // Any label with the text will do, as the order of the labels inside the editor is not fixed
  // here.
  for (auto* label : dialog->optionsEditor()->findChildren<QLabel*>()) captioned |= label->text() == texts.noOptions;
  EXPECT_TRUE(captioned);

  QTest::mouseClick(find<kits::TyButton>(QStringLiteral("property-option-add-all")), Qt::LeftButton);
  settleEvents();
  auto* prompt = find<kits::TyDialog>(QStringLiteral("property-option-prompt"));
  ASSERT_NE(prompt, nullptr);
  auto* field = find<kits::TyTextField>(QStringLiteral("property-option-field"));
  ASSERT_NE(field, nullptr);
  // The confirm button, last of the prompt's actions, stays off while the name is blank.
  EXPECT_FALSE(enabled(prompt->actionButtons().back()));  // blank name
  // The prompt cuts the outer spaces, so the draft gets "Poetry". A property's own name, in
  // contrast, is kept by its controller as typed.
  field->setText(QStringLiteral("  Poetry "));
  settleEvents();
  ASSERT_TRUE(enabled(prompt->actionButtons().back()));
  QTest::mouseClick(prompt->actionButtons().back(), Qt::LeftButton);
  ASSERT_TRUE(settleUntil([&] { return find<QWidget>(QStringLiteral("property-option-0")) != nullptr; }));
  // Refers to the draft of this moment, so it is used only before the next event is added.
  const auto& options = dialog->controller().state().draft->options;
  ASSERT_EQ(options.size(), 1u);
  EXPECT_EQ(options[0].name, "Poetry");
  EXPECT_TRUE(enabled(saveButton(dialog)));

  // As a status, the options show under the three groups, each with its
  // own add button.
  dialog->controller().add(ChangeDraftType{PropertyType::status});
  ASSERT_TRUE(settleUntil([&] { return find<kits::TyButton>(QStringLiteral("property-option-add-done")) != nullptr; }));
  settleEvents();
  EXPECT_NE(find<kits::TyButton>(QStringLiteral("property-option-add-todo")), nullptr);
  EXPECT_NE(find<kits::TyButton>(QStringLiteral("property-option-add-doing")), nullptr);
  EXPECT_EQ(find<kits::TyButton>(QStringLiteral("property-option-add-all")), nullptr);
  // A removed option stays in the draft but must lose its row in the editor.
  dialog->controller().add(ReplaceDraftOption{0, {.name = "Poetry", .removed = true}});
  ASSERT_TRUE(settleUntil([&] { return find<QWidget>(QStringLiteral("property-option-0")) == nullptr; }));
}

// The entry labelled `label` in `entries`, an item or a submenu's.
template <typename Kind>
const Kind* menuEntry(const std::vector<kits::TyMenuEntry>& entries, const QString& label) {
  // Entries of another kind are skipped even when their label matches. The pointer returned leads
  // into the vector passed in, so that vector has to live as long as the pointer is used.
  for (const auto& entry : entries) {
    if (const auto* kind = std::get_if<Kind>(&entry.kind); kind && kind->label == label) return kind;
  }
  return nullptr;
}

TEST_F(PropertyDialogsTest, AnOptionsMenuRegroupsRecoloursMovesAndDeletesThroughTheDraft) {
  const PropertyDef state = addProperty(books, "State", PropertyType::status);
  PropertyDialog* dialog = openProperty(state);
  PropertyController& controller = dialog->controller();
  // The number of options a new status starts with is not written down here; the checks count from
  // whatever it is.
  const std::size_t stored = controller.state().draft->options.size();
  controller.add(AddDraftOption{"Idea", StatusGroup::todo});
  // Checked without waiting, so add() must have put the option into the draft by the time it
  // returns.
  ASSERT_EQ(controller.state().draft->options.size(), stored + 1);
  settleEvents();
  PropertyOptionsEditor* editor = dialog->optionsEditor();
  // A copy of the current draft, so it does not change under a check, but it has to be fetched
  // again after an event.
  const auto draft = [&] { return *controller.state().draft; };
  const auto todo = [&] { return PropertyOptionsEditor::listed(draft(), StatusGroup::todo); };
  const auto named = [](const std::vector<ListedOption>& list, const std::string& name) {
    return std::ranges::count_if(list, [&](const ListedOption& e) { return e.option.name == name; });
  };
  // At least one stored to-do option besides Idea is needed, or there would be nothing to swap
  // places with.
  ASSERT_GE(todo().size(), 2u);
  const std::size_t todoCount = todo().size();

  // The first of the list cannot move up; moving the one above the new
  // option down puts the new one first.
  auto menu = editor->optionMenu(todo()[todoCount - 2], todoCount == 2, false);
  ASSERT_NE(menuEntry<kits::TyMenuItem>(menu, texts.moveUp), nullptr);
  // The menu here is a temporary that lives until the end of the statement, so the flag has to be
  // read in the same expression.
  EXPECT_EQ(menuEntry<kits::TyMenuItem>(editor->optionMenu(todo()[0], true, false), texts.moveUp)->enabled, false);
  menuEntry<kits::TyMenuItem>(menu, texts.moveDown)->onSelected();
  ASSERT_TRUE(settleUntil([&] { return todo()[todoCount - 2].option.name == "Idea"; }));

  const ListedOption idea = todo()[todoCount - 2];
  menu = editor->optionMenu(idea, false, false);
  const auto* colours = menuEntry<kits::TySubmenu>(menu, texts.colorLabel);
  ASSERT_NE(colours, nullptr);
  ASSERT_EQ(colours->items.size(), 8u);  // none and the seven named colours
  menuEntry<kits::TyMenuItem>(colours->items, texts.colorName(std::string("blue")))->onSelected();
  // A new colour does not move the option, so the full index taken before still points at it.
  ASSERT_TRUE(settleUntil([&] { return draft().options[std::size_t(idea.fullIndex)].color == "blue"; }));

  // Listed again, so that the menu is built from the option with its new colour and not from the
  // older copy in idea.
  menu = editor->optionMenu(PropertyOptionsEditor::listed(draft(), StatusGroup::todo)[todoCount - 2], false, false);
  const auto* groups = menuEntry<kits::TySubmenu>(menu, texts.groupLabel);
  ASSERT_NE(groups, nullptr);
  menuEntry<kits::TyMenuItem>(groups->items, texts.groupName(StatusGroup::done))->onSelected();
  // The move to another group shows first as one option fewer in the to-do list.
  ASSERT_TRUE(settleUntil([&] { return todo().size() == todoCount - 1; }));
  auto done = PropertyOptionsEditor::listed(draft(), StatusGroup::done);
  ASSERT_EQ(named(done, "Idea"), 1);

  // The count checked just above makes sure that this finds something, so the result can be
  // dereferenced.
  const auto moved = std::ranges::find_if(done, [](const ListedOption& e) { return e.option.name == "Idea"; });
  menu = editor->optionMenu(*moved, false, false);
  menuEntry<kits::TyMenuItem>(menu, texts.deleteOption)->onSelected();
  // Listed across all groups, so Idea cannot merely have slipped into another one.
  ASSERT_TRUE(settleUntil([&] { return named(PropertyOptionsEditor::listed(draft(), std::nullopt), "Idea") == 0; }));
  EXPECT_EQ(draft().options.size(), stored + 1);  // kept, marked removed, until saved
}

TEST_F(PropertyDialogsTest, DeletingFromThePropertyDialogClosesItWithAnUndo) {
  const PropertyDef amount = addProperty(books, "Amount", PropertyType::number);
  PropertyDialog* dialog = openProperty(amount);
  QPointer<PropertyDialog> watched = dialog;
  // One click is enough: no question comes first, as the notice offers the undo.
  QTest::mouseClick(find<kits::TyButton>(QStringLiteral("property-delete")), Qt::LeftButton);
  ASSERT_TRUE(settleUntil([&] { return watched.isNull(); }));
  EXPECT_EQ(scalar("SELECT deleted_at IS NOT NULL FROM properties WHERE uid = '" + amount.uid + "'"), "1");
  // The notice has to outlive the dialog, whose undo is called only after it has closed.
  ASSERT_EQ(notices.pushed.size(), 1u);
  ASSERT_TRUE(notices.pushed[0].action);
  notices.pushed[0].action();
  EXPECT_EQ(restored, std::vector<std::string>{amount.uid});
}

TEST_F(PropertyDialogsTest, TheNewPropertyDialogNamesByTypeOrTargetAndTellsTheLimit) {
  NewPropertyDialog* dialog = NewPropertyDialog::open(&window, books, texts, hosts);
  ASSERT_TRUE(settleUntil([&] { return dialog->controller().state().status == NewPropertyStatus::ready; }));
  // While nothing is typed, the name of the chosen type is used.
  EXPECT_EQ(dialog->nameToCreate(), "text");
  dialog->choose(PropertyType::relation);
  settleEvents();
  EXPECT_TRUE(dialog->relationSection()->isVisible());
  EXPECT_FALSE(enabled(dialog->actionButtons().back()));  // no target yet
  dialog->chooseTarget(people);
  settleEvents();
  EXPECT_TRUE(enabled(dialog->actionButtons().back()));
  // For a relation the name comes from the target, which says more than the type does.
  EXPECT_EQ(dialog->nameToCreate(), "People");
  dialog->choose(PropertyType::number);
  dialog->choose(PropertyType::relation);
  EXPECT_EQ(dialog->nameToCreate(), "People");  // the target stays chosen
  dialog->choose(PropertyType::number);
  QPointer<NewPropertyDialog> watched = dialog;
  dialog->create();
  ASSERT_TRUE(settleUntil([&] { return watched.isNull(); }));
  // Created without a typed name, so the row has the type's name as its own.
  EXPECT_EQ(scalar("SELECT type FROM properties WHERE name = 'number'"), "number");

  write([&](SqlSession& s) {
    // Starts at 1 because the number property created above already takes one place: 1 + (limit -
    // 1) reaches the limit exactly.
    for (std::size_t i = 1; i < EditCollectionSchema::kMaxLiveProperties; ++i) {
      schema->addPropertyIn(s, books, "P" + std::to_string(i), PropertyType::text, {}, false, std::nullopt);
    }
  });
  texts.tooMany = QStringLiteral("Too many");
  dialog = NewPropertyDialog::open(&window, books, texts, hosts);
  ASSERT_TRUE(settleUntil([&] { return dialog->controller().state().status == NewPropertyStatus::ready; }));
  dialog->create();
  // This wait relies on the successful creation above having pushed no notice; otherwise it would
  // end before the refusal arrives.
  ASSERT_TRUE(settleUntil([&] { return !notices.pushed.empty(); }));
  EXPECT_EQ(notices.pushed.back().kind, NoticeKind::error);
  EXPECT_TRUE(notices.pushed.back().text.contains("Too many"));
  // After a refusal the dialog remains, so what was entered is not lost.
  EXPECT_NE(find<NewPropertyDialog>(QStringLiteral("new-property-dialog")), nullptr);  // stays open
}

}  // namespace
}  // namespace vellumo::testing
