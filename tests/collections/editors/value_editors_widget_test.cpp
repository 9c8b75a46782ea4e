// The value editors offscreen, driven by QTest input: the key handler
// leaving Enter and Escape to an input method while it composes, the text,
// number and address prompts answering through the entry point, the
// option editor searching, choosing and creating options, and the relation
// editor linking, creating and opening pages.
#include <gtest/gtest.h>

#include <QtCore/QDeadlineTimer>
#include <QtGui/QInputMethodEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>

#include "collections/editors/ui/date_value_editor.h"
#include "collections/editors/ui/editor_key_handler.h"
#include "collections/editors/ui/entry_value_editor.h"
#include "collections/editors/ui/option_value_editor.h"
#include "collections/editors/ui/editor_header.h"
#include "collections/editors/ui/relation_value_editor.h"
#include "collections/editors/ui/value_editor_row.h"
#include "collections/editors/ui/value_prompt.h"
#include "model/blocks/inline_content.h"
#include "kits/fenwyk/app_theme.h"
#include "kits/runtime/ui/overlay_host.h"
#include "kits/tessary/ui/ty_anchored_popover.h"
#include "kits/fenwyk/ui/fw_month_calendar.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_form_controls.h"
#include "kits/tessary/ui/ty_kit_time.h"
#include "kits/tessary/ui/ty_text_field.h"
#include "support/manual_gate.h"
#include "support/manual_time.h"
#include "support/settle_events.h"

namespace vellumo::testing {
namespace {

using namespace std::chrono_literals;

// Runs the event loop in slices of at most 10 ms until the condition holds or 20 real seconds
// pass. The condition is asked once more on return, so one that turns true at the deadline still
// counts. It is called many times and must therefore have no side effects.
bool eventually(const std::function<bool()>& holds) {
  QDeadlineTimer limit(std::chrono::seconds(20));
  while (!holds() && !limit.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return holds();
}

// Puts the input into a composition: the preedit text is shown but belongs to no committed text
// yet. sendEvent() delivers at once, so the caller can check the effect on the next line.
void compose(QWidget* input, const QString& preedit) {
  QInputMethodEvent event(preedit, {});
  QCoreApplication::sendEvent(input, &event);
}

// Ends a composition the way an input method does. The default-built event carries an empty
// preedit, so the marked text goes away and the commit string takes its place.
void commit(QWidget* input, const QString& text) {
  QInputMethodEvent event;
  event.setCommitString(text);
  QCoreApplication::sendEvent(input, &event);
}

// Sends a bare key press straight to the widget, with no focus needed and no release after it.
// Unlike QTest::keyClick it can set the auto-repeat flag, which the held-key checks depend on. The
// event's text is empty, so a letter sent this way would insert nothing.
void press(QWidget* input, Qt::Key key, Qt::KeyboardModifiers modifiers = {}, bool repeat = false) {
  QKeyEvent event(QEvent::KeyPress, key, modifiers, QString(), repeat);
  QCoreApplication::sendEvent(input, &event);
}

TEST(EditorKeyHandlerTest, AComposingInputMethodKeepsEnterAndEscape) {
  QLineEdit input;
  int enters = 0, escapes = 0, downs = 0, shiftEnters = 0, modEnters = 0;
  auto* handler = EditorKeyHandler::wrap(&input, {.onEnter = [&] { ++enters; },
                                                  .onShiftEnter = [&] { ++shiftEnters; },
                                                  .onModEnter = [&] { ++modEnters; },
                                                  .onEscape = [&] { ++escapes; },
                                                  .onDown = [&] { ++downs; }});
  compose(&input, QStringLiteral("にほ"));
  EXPECT_TRUE(handler->isComposing());
  // Both keys arrive while the preedit is open, so neither counter may move. The one Escape
  // counted at the end of the test is therefore the later press, not this one.
  press(&input, Qt::Key_Return);
  press(&input, Qt::Key_Escape);
  EXPECT_EQ(enters, 0);
  EXPECT_EQ(escapes, 0);
  press(&input, Qt::Key_Down);  // arrows are never held back
  EXPECT_EQ(downs, 1);
  commit(&input, QStringLiteral("日本"));
  EXPECT_FALSE(handler->isComposing());
  EXPECT_EQ(input.text(), QStringLiteral("日本"));
  press(&input, Qt::Key_Return);
  press(&input, Qt::Key_Return, {}, true);  // a held Enter commits once
  // The keypad flag has to be ignored here: Enter on the keypad with Shift counts as Shift+Enter.
  // In the next press Control and Shift are both down, and Control wins, so shiftEnters stays at
  // 1.
  press(&input, Qt::Key_Enter, Qt::KeypadModifier | Qt::ShiftModifier);
  press(&input, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
  // Auto-repeat is dropped for Enter alone. A repeated Down moves again, taking downs from 1 to 2,
  // and a repeated Escape still runs its action.
  press(&input, Qt::Key_Down, {}, true);
  press(&input, Qt::Key_Escape, {}, true);
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(shiftEnters, 1);
  EXPECT_EQ(modEnters, 1);
  EXPECT_EQ(downs, 2);
  EXPECT_EQ(escapes, 1);
}

// Notes the key presses that get as far as this filter. Returning false lets each event continue
// to the widget, so recording does not change what the input sees.
class KeyRecorder final : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) keys.push_back(static_cast<QKeyEvent*>(event)->key());
    return false;
  }
  std::vector<int> keys;
};

TEST(EditorKeyHandlerTest, KeysWithoutAnActionGoOnToTheInputAndTheViewsAround) {
  QLineEdit input;
  KeyRecorder reached;  // sees what the handler lets through
  // Qt runs the filter installed last first. The recorder must be installed before wrap() so that
  // it stands behind the handler; installed afterwards it would also see the Return that the
  // handler consumes.
  input.installEventFilter(&reached);
  // Enter is the one key given an action, so Return is swallowed. Escape and Down are keys the
  // handler knows but has no action for here, and they must pass through just like the letter A.
  EditorKeyHandler::wrap(&input, {.onEnter = [] {}});
  press(&input, Qt::Key_Escape);
  press(&input, Qt::Key_Return);
  press(&input, Qt::Key_Down);
  press(&input, Qt::Key_A);
  EXPECT_EQ(reached.keys, (std::vector<int>{Qt::Key_Escape, Qt::Key_Down, Qt::Key_A}));
}

// Shared ground for the editor tests: a real window, hand-driven time, and a record of what an
// editor reports. A test fills services first, then calls edit(), sends input, and compares
// changes and ended. Every edit() starts that record afresh.
class ValueEditorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The kit's time source is process-wide, so it is replaced before an editor is opened.
    // Animations and delays then move when a test advances the timers, not with the wall clock.
    kits::TyKitTime::install(&clock, &timers);
    kits::AppTheme::provide(&window, kits::AppTheme::data(kits::FwBrightness::light, kits::FwTheme::defaultLight()));
    window.resize(900, 700);
    window.show();
    // The editors take keyboard focus, which needs a window that is really on screen. If exposure
    // fails, the assertion ends SetUp and the test body is not run.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
  }
  void TearDown() override {
    // The routes are closed while the manual timers are still installed. The time source is reset
    // afterwards because it points at members that die with the fixture.
    closeAll();
    kits::TyKitTime::install(nullptr, nullptr);
  }
  // Pops every open route and then sends the pending deferred deletes by hand, since a test has no
  // outer event loop to return to. Without that, widgets of a closed editor could linger into the
  // next step.
  void closeAll() {
    auto* host = kits::OverlayHost::of(&window);
    while (host->routeCount() > 0) host->pop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settleEvents();
  }
  // Opens the editor of `property` for `current` and lets it unroll.
  template <typename Editor>
  Editor* edit(PropertyDef property, std::optional<PropertyValue> current, CollectionSchema schema = {},
               bool entryIsTemplate = false) {
    // The record is reset per call, so a test that opens several editors compares each one's
    // reports alone and waits for ended == 1 every time.
    changes.clear();
    ended = 0;
    EntryEditRequest request;
    // The anchor is given in global coordinates, near the top left of the 900 by 700 window, which
    // leaves free space at the bottom right for a click outside the panel.
    request.anchor = QRectF(window.mapToGlobal(QPoint(100, 100)), QSizeF(120, 30));
    request.property = std::move(property);
    request.title = QStringLiteral("Field");
    request.schema = std::move(schema);
    request.current = std::move(current);
    request.entryIsTemplate = entryIsTemplate;
    // Each reported value is kept as its JSON text, and a missing value as the word "cleared".
    // Tests can so compare whole histories as strings and tell a cleared value from no report,
    // which leaves the list empty.
    request.onChange = [this](std::optional<PropertyValue> v) {
      changes.push_back(v ? v->toJson().dump() : std::string("cleared"));
    };
    request.ended = [this] { ++ended; };
    EntryValueEditor::edit(&window, std::move(request), services);
    // Advancing 300 ms of manual time takes the popover past its opening animation without
    // waiting. The events queued by that are handled before the route is searched.
    timers.advance(300ms);
    settleEvents();
    QWidget* route = kits::OverlayHost::of(&window)->currentRoute();
    // The result is null when no popover opened or when it holds no editor of the asked type.
    // findChild also matches derived classes, so asking for PromptEditorBase finds the text,
    // number or address editor alike.
    Editor* editor = route ? route->findChild<Editor*>() : nullptr;
    // Key input needs a focused widget, so this waits until some widget has focus. The result is
    // not checked here; tests that need one particular widget focused wait for it themselves.
    if (editor) eventually([&] { return QApplication::focusWidget() != nullptr; });
    return editor;
  }
  // Builds a property with the fixed uid "prop"; options made for it must name that uid. A type
  // without a key gets a made-up type string, which stands for a kind the model does not know.
  PropertyDef property(PropertyType type) {
    PropertyDef p;
    p.uid = "prop";
    p.name = "Field";
    p.type = std::string(type.key().value_or("unsupported_kind"));
    return p;
  }
  // The single-line input inside a prompt. The text editor is reached through multiLineEditor()
  // instead.
  QLineEdit* line(PromptEditorBase* editor) { return editor->field()->editor(); }

  // Declaration order matters: the timers are built on the clock, so the clock comes first. The
  // window follows both and is destroyed before them, so widgets left in it do not outlive their
  // time source.
  ManualClock clock;
  ManualTimerSource timers{clock};
  QWidget window;
  EntryEditServices services;
  std::vector<std::string> changes;
  int ended = 0;
};

TEST_F(ValueEditorsTest, ACheckboxTogglesWithoutAPopover) {
  // A missing value counts as unchecked, so the toggle reports true. The edit is over within the
  // call: one change, one end and no route, which is why the returned pointer is of no use here.
  edit<QWidget>(property(PropertyType::checkbox), std::nullopt);
  EXPECT_EQ(kits::OverlayHost::of(&window)->routeCount(), 0);
  EXPECT_EQ(changes, (std::vector<std::string>{R"({"c":true})"}));
  EXPECT_EQ(ended, 1);
  // The time stamps and unsupported kinds cannot be edited. Since edit() empties the record first,
  // an empty list shows that this call reported nothing, not that the checkbox change was lost.
  for (const auto type : {PropertyType::createdTime, PropertyType::editedTime, PropertyType::unsupported}) {
    edit<QWidget>(property(type), std::nullopt);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(kits::OverlayHost::of(&window)->routeCount(), 0);
  }
}

TEST_F(ValueEditorsTest, TextIsKeptOnEnterWithShiftEnterBreakingTheLine) {
  auto* editor = edit<TextValueEditor>(property(PropertyType::text), PropertyValue(TextValue{InlineContent::fromText("old")}));
  ASSERT_NE(editor, nullptr);
  QPlainTextEdit* field = editor->field()->multiLineEditor();
  // "old" has three characters, so position 3 is behind the last one and the typing that follows
  // appends.
  EXPECT_EQ(field->textCursor().position(), 3);  // the caret at the end
  QTest::keyClicks(field, " one");
  QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
  QTest::keyClicks(field, "two");
  QTest::keyClick(field, Qt::Key_Return);
  ASSERT_TRUE(eventually([&] { return ended == 1; }));
  ASSERT_EQ(changes.size(), 1u);
  // The change is JSON text, where a line break is written as a backslash and an n. The doubled
  // backslash in the literal searches for those two characters, not for a real line break.
  EXPECT_NE(changes[0].find("old one\\ntwo"), std::string::npos) << changes[0];
}

TEST_F(ValueEditorsTest, EscapeWritesNothingEvenAfterTheFieldChanged) {
  for (const auto type : {PropertyType::text, PropertyType::number, PropertyType::url}) {
    SCOPED_TRACE(std::string(PropertyType(type).name()));
    auto* editor = edit<PromptEditorBase>(property(type), std::nullopt);
    ASSERT_NE(editor, nullptr);
    QWidget* input = editor->field()->input();
    // "12" can be typed into all three fields, so the field has really changed before Escape.
    // Ending without a report then shows that the typed text was dropped.
    QTest::keyClicks(input, "12");
    QTest::keyClick(input, Qt::Key_Escape);
    ASSERT_TRUE(eventually([&] { return ended == 1; }));
    EXPECT_TRUE(changes.empty());
    // The old route is removed before the next type opens, so currentRoute() in edit() finds the
    // new editor.
    closeAll();
  }
}

TEST_F(ValueEditorsTest, AnInputMethodCompositionNeitherKeepsNorClosesAPrompt) {
  auto* editor = edit<PromptEditorBase>(property(PropertyType::url), std::nullopt);
  ASSERT_NE(editor, nullptr);
  QWidget* input = editor->field()->input();
  compose(input, QStringLiteral("exa"));
  // With the preedit open, Enter must not store and Escape must not close. One route still open
  // and no end reported cover both at once.
  QTest::keyClick(input, Qt::Key_Return);
  QTest::keyClick(input, Qt::Key_Escape);
  settleEvents();
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(kits::OverlayHost::of(&window)->routeCount(), 1);
  commit(input, QStringLiteral("example.com"));
  QTest::keyClick(input, Qt::Key_Return);
  ASSERT_TRUE(eventually([&] { return ended == 1; }));
  EXPECT_EQ(changes, (std::vector<std::string>{R"({"u":"https://example.com"})"}));
}

TEST_F(ValueEditorsTest, NumbersTakeOnlyNumberCharactersAndInvalidTextCannotBeKept) {
  auto* editor = edit<NumberValueEditor>(property(PropertyType::number), PropertyValue(NumberValue{2}));
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(line(editor)->text(), QStringLiteral("2"));
  // The old number is selected on opening, so the first typed character replaces it. The later
  // Backspace relies on the same thing to empty the field with one key.
  EXPECT_EQ(line(editor)->selectedText(), QStringLiteral("2"));
  // Of "1a-b2" the letters are filtered out and 1, - and 2 remain. Each character is allowed, but
  // "1-2" is no number, so the field shows an error and Done is disabled.
  QTest::keyClicks(line(editor), "1a-b2");
  EXPECT_EQ(line(editor)->text(), QStringLiteral("1-2"));  // letters never arrive
  EXPECT_FALSE(editor->field()->errorText().isEmpty());
  EXPECT_TRUE(editor->doneButton()->states().disabled);
  QTest::keyClick(line(editor), Qt::Key_Return);
  settleEvents();
  EXPECT_EQ(ended, 0);  // Enter does nothing while invalid
  line(editor)->selectAll();
  // The space is taken as a digit separator and the comma as the decimal mark, so "1 234,5" is
  // stored as 1234.5.
  QTest::keyClicks(line(editor), "1 234,5");
  EXPECT_TRUE(editor->field()->errorText().isEmpty());
  QTest::mouseClick(editor->doneButton(), Qt::LeftButton);
  ASSERT_TRUE(eventually([&] { return ended == 1; }));
  EXPECT_EQ(changes, (std::vector<std::string>{R"({"n":1234.5})"}));

  // Emptying the field clears the number; the same number writes nothing.
  editor = edit<NumberValueEditor>(property(PropertyType::number), PropertyValue(NumberValue{2}));
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(line(editor), Qt::Key_Backspace);
  QTest::keyClick(line(editor), Qt::Key_Return);
  ASSERT_TRUE(eventually([&] { return ended == 1; }));
  EXPECT_EQ(changes, (std::vector<std::string>{"cleared"}));
  closeAll();
  editor = edit<NumberValueEditor>(property(PropertyType::number), PropertyValue(NumberValue{2}));
  ASSERT_NE(editor, nullptr);
  // Enter closes the prompt, but the value is still 2. An unchanged number counts as an end
  // without a report, unlike the emptied field above.
  QTest::keyClick(line(editor), Qt::Key_Return);
  ASSERT_TRUE(eventually([&] { return ended == 1; }));
  EXPECT_TRUE(changes.empty());
}

TEST_F(ValueEditorsTest, AnAddressOpensAndIsStoredOnlyWhenTheLinkCheckAcceptsIt) {
  std::vector<std::string> opened;
  services.openLink = [&](const std::string& address) { opened.push_back(address); };
  auto* editor = edit<UrlValueEditor>(property(PropertyType::url), std::nullopt);
  ASSERT_NE(editor, nullptr);
  // Refused are a script scheme, a local file, a bare host name without a dot and a mail address.
  // For each one, both Open and Enter must do nothing: no link opens and the prompt stays.
  for (const char* refused : {"javascript:alert(1)", "file:///etc/passwd", "intranet", "mailto:ann"}) {
    SCOPED_TRACE(refused);
    line(editor)->selectAll();
    QTest::keyClicks(line(editor), refused);
    EXPECT_FALSE(editor->field()->errorText().isEmpty());
    // The click falls while the text is refused. The check that opened is still empty comes after
    // the loop and covers all four addresses.
    QTest::mouseClick(editor->openButton(), Qt::LeftButton);
    QTest::keyClick(line(editor), Qt::Key_Return);
    settleEvents();
    EXPECT_EQ(ended, 0);
  }
  EXPECT_TRUE(opened.empty());
  line(editor)->selectAll();
  QTest::keyClicks(line(editor), "example.com/a");
  QTest::mouseClick(editor->openButton(), Qt::LeftButton);
  settleEvents();
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/a"}));
  EXPECT_EQ(ended, 0);  // Open leaves the popover open
  // Closing it any other way takes what the field holds.
  QWidget* popover = kits::OverlayHost::of(&window)->currentRoute();
  ASSERT_NE(popover, nullptr);
  // The click lands 5 pixels inside the route's bottom right corner, away from the panel.
  // Dismissing the popover this way keeps the text, whereas Escape drops it.
  QTest::mouseClick(popover, Qt::LeftButton, {}, popover->rect().bottomRight() - QPoint(5, 5));
  ASSERT_TRUE(eventually([&] { return ended == 1; }));
  EXPECT_EQ(changes, (std::vector<std::string>{R"({"u":"https://example.com/a"})"}));
}

TEST_F(ValueEditorsTest, TheCalendarPicksWithTheKeyboardAndTheTimeIsTypedInLocalTime) {
  // A fixed zone and a fixed present make the expected dates independent of the machine. Both must
  // be set before edit() is called.
  services.zone = QTimeZone("Europe/Berlin");
  // 10 June 2026, 16:40 in Berlin.
  services.now = [] { return DateValue::Instant(std::chrono::milliseconds(1781102400000)); };
  auto* editor = edit<DateValueEditor>(property(PropertyType::date), std::nullopt);
  ASSERT_NE(editor, nullptr);
  QWidget* calendar = editor->calendarArea();
  ASSERT_TRUE(eventually([&] { return calendar->hasFocus(); }));
  // Without a value the calendar starts on today, here 10 June. Right twice gives 12 June, and
  // Page Down moves one month to 12 July; the shown month is given as its first day.
  EXPECT_EQ(editor->calendar()->params().selected, QDate(2026, 6, 10));
  QTest::keyClick(calendar, Qt::Key_Right);
  QTest::keyClick(calendar, Qt::Key_Right);
  QTest::keyClick(calendar, Qt::Key_PageDown);
  EXPECT_TRUE(changes.empty());  // moves report nothing
  EXPECT_EQ(editor->calendar()->params().month, QDate(2026, 7, 1));
  // Enter reports the highlighted day as a plain date, without a time. The repeated press must add
  // no second change, which comparing the whole list makes sure of.
  press(calendar, Qt::Key_Return);
  press(calendar, Qt::Key_Return, {}, true);  // a held Enter picks once
  EXPECT_EQ(changes, (std::vector<std::string>{R"({"s":"2026-07-12"})"}));

  // With the time switched on the time row shows; a typed time is local.
  auto* hasTime = editor->findChild<kits::TySwitch*>(QStringLiteral("value-editor-date-has-time"));
  ASSERT_NE(hasTime, nullptr);
  QTest::mouseClick(hasTime, Qt::LeftButton);
  ASSERT_EQ(changes.size(), 2u);
  // Switching the time on gives the day a start of 09:00 local time. Berlin is two hours ahead of
  // UTC in July, so it is stored as 07:00Z with the time flag set.
  EXPECT_EQ(changes[1], R"({"s":"2026-07-12T07:00:00.000Z","t":true})");
  QLineEdit* time = editor->timeField()->editor();
  ASSERT_TRUE(editor->timeField()->isVisible());
  time->setFocus();
  time->selectAll();
  // "14h5x" is read as five past two in the afternoon. It is stored as 12:05Z, and the field is
  // rewritten in the full form 14:05.
  QTest::keyClicks(time, "14h5x");
  QTest::keyClick(time, Qt::Key_Return);
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[2], R"({"s":"2026-07-12T12:05:00.000Z","t":true})");
  EXPECT_EQ(time->text(), QStringLiteral("14:05"));
  // The digit is appended to the rewritten text. An unreadable time shows an error and reports
  // nothing, so the last good value stands and the count remains 3.
  QTest::keyClicks(time, "9");  // 14:059 cannot be read
  QTest::keyClick(time, Qt::Key_Return);
  EXPECT_FALSE(editor->timeField()->errorText().isEmpty());
  EXPECT_EQ(changes.size(), 3u);

  // Clear closes the popover and clears the value.
  auto* clear = editor->findChild<kits::TyButton*>(QStringLiteral("value-editor-clear"));
  ASSERT_NE(clear, nullptr);
  QTest::mouseClick(clear, Qt::LeftButton);
  ASSERT_TRUE(eventually([&] { return ended == 1; }));
  EXPECT_EQ(changes.back(), "cleared");
}

TEST_F(ValueEditorsTest, ATemplateEntryOffersTheRelativeToday) {
  // The last argument marks the entry as a template, which is what this test needs for the
  // relative date switch.
  auto* editor = edit<DateValueEditor>(property(PropertyType::date), std::nullopt, {}, true);
  ASSERT_NE(editor, nullptr);
  auto* today = editor->findChild<kits::TySwitch*>(QStringLiteral("value-editor-date-today"));
  ASSERT_NE(today, nullptr);
  QTest::mouseClick(today, Qt::LeftButton);
  // A relative date is stored as a word instead of a day, so there is nothing to pick and the
  // calendar hides. Switching back leaves no date to return to, so the value is cleared and the
  // calendar comes back.
  EXPECT_EQ(changes, (std::vector<std::string>{R"({"rel":"today"})"}));
  EXPECT_FALSE(editor->calendarArea()->isVisible());
  QTest::mouseClick(today, Qt::LeftButton);
  EXPECT_EQ(changes.back(), "cleared");
  EXPECT_TRUE(editor->calendarArea()->isVisible());
}

TEST_F(ValueEditorsTest, AnEditorInADarkWindowWritesInTheDarkThemesColours) {
  // The editor is built before it joins the window; its labels (header, the
  // date and the status group headings) must still take the dark colours.
  kits::AppTheme::provide(&window, kits::AppTheme::data(kits::FwBrightness::dark, kits::FwTheme::defaultDark()));
  const kits::FwTheme dark = kits::FwTheme::defaultDark();
  const std::vector<QColor> darkColours{dark.text.toQColor(), dark.textSecondary.toQColor()};
  // Checks every visible label with text against the two text colours of the dark theme and
  // returns how many it looked at. Callers need that count: with no label found, the colour checks
  // would pass without testing anything.
  const auto labelsAreDark = [&](QWidget* editor) {
    int shown = 0;
    for (QLabel* label : editor->findChildren<QLabel*>()) {
      if (!label->isVisible() || label->text().isEmpty()) continue;
      ++shown;
      const QColor colour = label->palette().color(QPalette::WindowText);
      EXPECT_NE(std::find(darkColours.begin(), darkColours.end(), colour), darkColours.end())
          << label->text().toStdString() << " is " << colour.name().toStdString();
    }
    return shown;
  };
  const auto day = DateValue::Instant(std::chrono::milliseconds(1781102400000));
  auto* date = edit<DateValueEditor>(property(PropertyType::date), PropertyValue(DateValue::absolute(day)));
  ASSERT_NE(date, nullptr);
  EXPECT_GE(labelsAreDark(date), 3);
  // The date editor has to go before the option editor opens, so that the next route found is the
  // new one.
  closeAll();

  PropertyDef status = property(PropertyType::status);
  // The option names "prop" as its property, matching the uid property() gives, and belongs to a
  // status group, so the editor has a group heading to show.
  const PropertyOption reading{"o1", "prop", "Reading", std::nullopt, StatusGroup::doing, "a"};
  const CollectionSchema schema({reading}, {status}, {});
  auto* options = edit<OptionValueEditor>(status, std::nullopt, schema);
  ASSERT_NE(options, nullptr);
  EXPECT_GE(labelsAreDark(options), 3);
}

class RelationEditorTest : public ValueEditorsTest {
 protected:
  void SetUp() override {
    ValueEditorsTest::SetUp();
    // The call is recorded before the wait, so a test can see the request while it is unanswered.
    // The collection is taken by value because a coroutine's frame keeps its own copy of such
    // parameters across the suspension.
    services.relation.candidates = [this](std::string collection) -> QCoro::Task<std::vector<LinkedPage>> {
      loadedFrom.push_back(collection);
      auto wait = gate.wait();
      co_return co_await std::move(wait);
    };
    services.relation.info = [this](PropertyDef) -> QCoro::Task<RelationTargetInfo> { co_return info; };
    services.relation.createEntry = [this](std::string collection, std::string title) -> QCoro::Task<LinkedPage> {
      created.push_back(collection + ":" + title);
      auto wait = creation.wait();
      co_return co_await std::move(wait);
    };
    // An opened page is noted by its uid, with "tab:" in front when a new tab was asked for, so
    // one string checks both the page and the way it opened.
    services.openPage = [this](const std::string& page, bool newTab) {
      openedPages.push_back((newTab ? "tab:" : "") + page);
    };
  }
  // With a target the relation points at the collection "tasks" and has no paired property.
  // Without one the config is an empty object.
  PropertyDef relation(bool withTarget = true) {
    PropertyDef p = property(PropertyType::relation);
    p.config = withTarget ? nlohmann::ordered_json{{"target", "tasks"}, {"pair", nullptr}}
                          : nlohmann::ordered_json::object();
    return p;
  }
  static LinkedPage page(std::string uid, std::string title, bool archived = false) {
    return LinkedPage{std::move(uid), std::move(title), std::nullopt, archived};
  }
  RelationValueEditor* open(std::optional<PropertyValue> current, bool withTarget = true) {
    auto* editor = edit<RelationValueEditor>(relation(withTarget), std::move(current));
    // These tests type into the search field, so any focused widget is not enough; this waits for
    // that field in particular.
    if (editor) eventually([&] { return QApplication::focusWidget() == editor->search()->editor(); });
    return editor;
  }
  QWidget* rowOf(RelationValueEditor* editor, const std::string& uid) {
    return editor->findChild<QWidget*>(QStringLiteral("value-editor-option-") + QString::fromStdString(uid));
  }
  // Each row as "uid" (linked, ticked) or "+uid".
  std::vector<std::string> shown(RelationValueEditor* editor) {
    std::vector<std::string> out;
    const QString prefix = QStringLiteral("value-editor-option-");
    for (auto* child : editor->findChildren<QWidget*>()) {
      auto* row = dynamic_cast<ValueEditorRow*>(child);
      // Hidden rows are skipped, as is the create row, whose object name lacks the prefix. A row
      // with no check state is listed as unlinked.
      if (!row || !row->isVisibleTo(editor) || !row->objectName().startsWith(prefix)) continue;
      const std::string uid = row->objectName().mid(prefix.size()).toStdString();
      out.push_back((row->look().check.value_or(false) ? "" : "+") + uid);
    }
    return out;
  }

  ManualGate<std::vector<LinkedPage>> gate;
  ManualGate<LinkedPage> creation;
  RelationTargetInfo info{std::string("Tasks"), std::nullopt};
  std::vector<std::string> loadedFrom, created, openedPages;
};

TEST_F(RelationEditorTest, ClicksAndKeysLinkAndUnlinkTheTargetsEntriesInOrder) {
  auto* editor = open(std::nullopt);
  ASSERT_NE(editor, nullptr);
  // The load is asked for on opening, once and with the target's uid. The gate is still shut, so
  // the editor must already work without the entries.
  EXPECT_EQ(loadedFrom, (std::vector<std::string>{"tasks"}));
  EXPECT_FALSE(editor->isLoaded());
  // Until the entries come the search works over what is linked: nothing.
  QTest::keyClicks(editor->search()->editor(), "x");
  EXPECT_TRUE(editor->rows().empty());
  kits::clearTextField(editor->search()->editor());
  QWidget* panel = editor->parentWidget();  // the popover's surface
  const int before = panel->height();
  gate.open({page("t1", "Write"), page("t2", "Read"), page("t3", "")});
  ASSERT_TRUE(editor->isLoaded());
  settleEvents();
  // The popover grows to hold the entries that arrived: Done stays under
  // the list and inside the panel.
  EXPECT_GT(panel->height(), before);
  auto* doneButton = editor->findChild<kits::TyButton*>(QStringLiteral("value-editor-done"));
  auto* list = editor->findChild<QScrollArea*>();
  ASSERT_NE(doneButton, nullptr);
  ASSERT_NE(list, nullptr);
  EXPECT_GE(doneButton->geometry().top(), list->geometry().bottom());
  EXPECT_LE(doneButton->mapTo(panel, QPoint(0, doneButton->height())).y(), panel->height());
  EXPECT_EQ(shown(editor), (std::vector<std::string>{"+t1", "+t2", "+t3"}));
  // A one-way relation says so, after the target collection's name.
  EXPECT_EQ(editor->header()->subtitle(), QStringLiteral("Entries in Tasks. Check the linked entries."));

  QTest::mouseClick(rowOf(editor, "t2"), Qt::LeftButton);
  EXPECT_EQ(changes, (std::vector<std::string>{R"({"p":["t2"]})"}));
  settleEvents();
  // Linked entries are listed ahead of the others, so t2 moves to the top once it is clicked.
  EXPECT_EQ(shown(editor), (std::vector<std::string>{"t2", "+t1", "+t3"}));
  // Down to the untitled entry and Enter: it is linked after t2.
  QTest::keyClick(editor->search()->editor(), Qt::Key_Down);
  QTest::keyClick(editor->search()->editor(), Qt::Key_Down);
  QTest::keyClick(editor->search()->editor(), Qt::Key_Down);  // clamped at the last row
  EXPECT_EQ(editor->highlighted(), 2);
  QTest::keyClick(editor->search()->editor(), Qt::Key_Return);
  EXPECT_EQ(changes.back(), R"({"p":["t2","t3"]})");
  // Unlinking both clears the value; the popover stays open throughout.
  QTest::mouseClick(rowOf(editor, "t2"), Qt::LeftButton);
  // The four reports are t2, then t2 and t3, then t3 alone, and finally cleared: an empty relation
  // is reported as no value, not as an empty list.
  QTest::mouseClick(rowOf(editor, "t3"), Qt::LeftButton);
  EXPECT_EQ(changes.back(), "cleared");
  EXPECT_EQ(changes.size(), 4u);
  EXPECT_EQ(kits::OverlayHost::of(&window)->routeCount(), 1);
  EXPECT_EQ(ended, 0);
  auto* done = editor->findChild<kits::TyButton*>(QStringLiteral("value-editor-done"));
  ASSERT_NE(done, nullptr);
  QTest::mouseClick(done, Qt::LeftButton);
  ASSERT_TRUE(eventually([&] { return ended == 1; }));
  EXPECT_TRUE(openedPages.empty());
}

TEST_F(RelationEditorTest, ANewTitleBecomesALinkedEntryOnceAndAKnownTitleOffersNoCreation) {
  auto* editor = open(PropertyValue(RelationValue{{page("t1", "Write")}}));
  ASSERT_NE(editor, nullptr);
  gate.open({page("t1", "Write"), page("t2", "Read")});
  settleEvents();
  QLineEdit* search = editor->search()->editor();
  // The search ignores case and outer spaces, so " READ " is the existing title Read and no second
  // entry of that name is offered.
  QTest::keyClicks(search, " READ ");
  ASSERT_EQ(editor->rows().size(), 1u);  // Read itself, no create row
  EXPECT_EQ(editor->rows()[0].kind, RelationRow::Kind::candidate);
  kits::clearTextField(search);
  QTest::keyClicks(search, "Plan the trip ");
  ASSERT_FALSE(editor->rows().empty());
  EXPECT_EQ(editor->rows().back().kind, RelationRow::Kind::create);
  auto* create = editor->findChild<QWidget*>(QStringLiteral("value-editor-create"));
  ASSERT_NE(create, nullptr);
  QTest::mouseClick(create, Qt::LeftButton);
  // The gate is still shut, so the first creation is under way. Enter must not start another, or
  // the collection would get two entries with the same title.
  QTest::keyClick(search, Qt::Key_Return);  // a second ask while the first runs
  EXPECT_EQ(created, (std::vector<std::string>{"tasks:Plan the trip"}));
  EXPECT_TRUE(editor->isCreating());
  // The answer arrives now. The new page is linked behind t1 and shown although it was not among
  // the loaded entries, and the search is emptied so that the full list returns.
  creation.open(page("t9", "Plan the trip"));
  settleEvents();
  EXPECT_FALSE(editor->isCreating());
  EXPECT_EQ(changes, (std::vector<std::string>{R"({"p":["t1","t9"]})"}));
  EXPECT_TRUE(search->text().isEmpty());
  EXPECT_EQ(shown(editor), (std::vector<std::string>{"t1", "t9", "+t2"}));
}

TEST_F(RelationEditorTest, ALinkedPageOpensFromItsButtonOrWithTheModifierAndEnter) {
  auto* editor = open(PropertyValue(RelationValue{{page("t1", "Write"), page("old", "Old", true)}}));
  ASSERT_NE(editor, nullptr);
  // "old" is absent from the loaded entries. Its row comes from the relation's current value
  // alone.
  gate.open({page("t1", "Write"), page("t2", "Read")});
  settleEvents();
  // An archived linked page says so; it is never a candidate.
  auto* archived = dynamic_cast<ValueEditorRow*>(rowOf(editor, "old"));
  ASSERT_NE(archived, nullptr);
  EXPECT_EQ(archived->look().caption, QStringLiteral("Archived"));
  EXPECT_EQ(archived->accessibleName(), QStringLiteral("Old, Archived"));
  EXPECT_EQ(shown(editor), (std::vector<std::string>{"t1", "old", "+t2"}));
  QLineEdit* search = editor->search()->editor();
  // Control+Enter on an unlinked row does nothing.
  QTest::keyClick(search, Qt::Key_Down);
  QTest::keyClick(search, Qt::Key_Down);
  QTest::keyClick(search, Qt::Key_Return, Qt::ControlModifier);
  settleEvents();
  EXPECT_EQ(ended, 0);
  EXPECT_TRUE(openedPages.empty());
  QTest::keyClick(search, Qt::Key_Up);
  QTest::keyClick(search, Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(eventually([&] { return ended == 1; }));
  // The modifier asks for a new tab. Opening a page ends the edit without changing the relation.
  EXPECT_EQ(openedPages, (std::vector<std::string>{"tab:old"}));
  EXPECT_TRUE(changes.empty());

  editor = open(PropertyValue(RelationValue{{page("t1", "Write")}}));
  ASSERT_NE(editor, nullptr);
  // The button belongs to a row that comes from the current value, so this part does not depend on
  // the entries being loaded. Its plain click opens the page without a new tab.
  auto* button = editor->findChild<kits::TyIconButton*>(QStringLiteral("value-editor-relation-open-t1"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->tooltip(), QStringLiteral("Open Write"));
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_TRUE(eventually([&] { return ended == 1; }));
  EXPECT_EQ(openedPages.back(), "t1");
  EXPECT_TRUE(changes.empty());  // the click never reached the row
}

TEST_F(RelationEditorTest, WithoutATargetOnlyLinkedPagesShowAndNothingIsCreated) {
  auto* editor = open(PropertyValue(RelationValue{{page("t1", "Write")}}), false);
  ASSERT_NE(editor, nullptr);
  // With no target there is no collection to ask, so the service is not called, yet the editor
  // still reaches its loaded state.
  EXPECT_TRUE(loadedFrom.empty());
  ASSERT_TRUE(eventually([&] { return editor->isLoaded(); }));
  EXPECT_EQ(shown(editor), (std::vector<std::string>{"t1"}));
  QTest::keyClicks(editor->search()->editor(), "New");
  ASSERT_EQ(editor->rows().size(), 1u);
  // The create row is shown, but Enter on it has no collection to create in and must neither call
  // the service nor leave the editor in its creating state.
  EXPECT_EQ(editor->rows()[0].kind, RelationRow::Kind::create);
  QTest::keyClick(editor->search()->editor(), Qt::Key_Return);
  EXPECT_TRUE(created.empty());
  EXPECT_FALSE(editor->isCreating());
  // While an input method composes, Enter is its own.
  kits::clearTextField(editor->search()->editor());
  compose(editor->search()->editor(), QStringLiteral("にほ"));
  // With an empty search t1 is listed again, and Enter would unlink it. No change means the key
  // stayed with the input method.
  QTest::keyClick(editor->search()->editor(), Qt::Key_Return);
  EXPECT_TRUE(changes.empty());
}

TEST_F(RelationEditorTest, FiftyThousandEntriesAreSearchedAndBuiltABatchAtATime) {
  auto* editor = open(std::nullopt);
  ASSERT_NE(editor, nullptr);
  std::vector<LinkedPage> many;
  for (int i = 0; i < 50000; ++i) many.push_back(page("e" + std::to_string(i), "Entry " + std::to_string(i)));
  gate.open(std::move(many));
  settleEvents();
  // All rows exist as data, while widgets are built for one batch. That keeps opening a huge
  // collection cheap.
  EXPECT_EQ(editor->rows().size(), 50000u);
  EXPECT_EQ(editor->builtRows(), RelationValueEditor::kRowBatch);
  // Moving past the built rows builds the next batch.
  for (int i = 0; i < RelationValueEditor::kRowBatch; ++i) QTest::keyClick(editor->search()->editor(), Qt::Key_Down);
  // Starting at row 0, a batch's worth of Down presses ends on the first row that had no widget
  // yet, so exactly one more batch is built.
  EXPECT_EQ(editor->highlighted(), RelationValueEditor::kRowBatch);
  EXPECT_EQ(editor->builtRows(), 2 * RelationValueEditor::kRowBatch);
  QTest::keyClick(editor->search()->editor(), Qt::Key_Return);
  // The expected e60 writes out the batch size as a number. It has to be changed along with
  // kRowBatch.
  EXPECT_EQ(changes, (std::vector<std::string>{R"({"p":["e60"]})"}));
  QTest::keyClicks(editor->search()->editor(), "entry 4999");
  // e4999 and e49990 to e49999.
  EXPECT_EQ(editor->rows().size(), 11u);
  EXPECT_EQ(editor->builtRows(), 11);
}

}  // namespace
}  // namespace vellumo::testing
