// The selection toolbar over a real page editor view: when it shows and
// goes, its buttons and their state, marks, the link popover and the
// address rule it applies.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "editor/input/link_target.h"
#include "editor/input/selection_settle.h"
#include "editor/ui/link_popover.h"
#include "editor/ui/page_editor_commands.h"
#include "editor/ui/page_editor_view.h"
#include "editor/ui/selection_toolbar.h"
#include "editor_fixture.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_text_field.h"

namespace vellumo {
namespace {

using namespace std::chrono_literals;
using testing::storedBlock;

// The wait before the toolbar shows is checked first on SelectionSettle alone, then the address
// rule as a table, then both again through real widgets. Time moves only by timers.advance, so the
// 150 ms rest passes without real waiting and can be stopped just short of its end. In the widget
// tests a selection set on the view brings up the toolbar after that rest, a button or the popover
// changes the text through the view, and the result is read back from the controller's draft.
TEST(SelectionSettleTest, ShowsOnceTheRangeRestedAndGoesAtOnce) {
  testing::ManualClock clock;
  testing::ManualTimerSource timers{clock};
  int changes = 0;
  SelectionSettle settle(timers, [&] { ++changes; });
  // Each step reports a selection change (unless it only waits), then waits.
  const struct {
    const char* step;
    // When false, the step reports nothing, and its hasRange and focused values are not used.
    bool changes;
    bool hasRange;
    bool focused;
    // Counts from the last reported change: after the second step 200 ms have passed since the
    // range began but only 100 since it grew, so it is still hidden; the third step's 50 ms
    // complete the 150.
    std::chrono::milliseconds wait;
    bool shown;
  } steps[] = {
      {"a range starts", true, true, true, 100ms, false},
      {"it grows: the wait starts again", true, true, true, 100ms, false},
      {"it rests", false, true, true, 50ms, true},
      {"it grows while shown", true, true, true, 0ms, true},
      {"collapsed", true, false, true, 0ms, false},
      {"a range without the focus", true, true, false, 200ms, false},
      {"the focus comes back", true, true, true, 150ms, true},
      {"the focus goes", true, true, false, 0ms, false},
  };
  for (const auto& s : steps) {
    if (s.changes) settle.selectionChanged(s.hasRange, s.focused);
    // A wait of 0 ms checks the state right after the report, which is how the table tells hiding
    // at once from hiding after a delay.
    timers.advance(s.wait);
    EXPECT_EQ(settle.shown(), s.shown) << s.step;
  }
  settle.selectionChanged(true, true);
  timers.advance(150ms);
  settle.dismiss();
  EXPECT_FALSE(settle.shown());
  // Well past the 150 ms rest, so a wait still pending after the dismissal would show itself here.
  timers.advance(500ms);
  EXPECT_FALSE(settle.shown());  // dismissed until the selection changes
  settle.selectionChanged(true, true);
  timers.advance(150ms);
  EXPECT_TRUE(settle.shown());
}

TEST(LinkAddressTest, PopoverAddressesGetASchemeAndMustBeUsable) {
  const struct {
    const char* typed;
    std::optional<const char*> address;
  } cases[] = {
      {"example.com/docs", "https://example.com/docs"},
      {"  https://example.com  ", "https://example.com"},
      {"mailto:ann@example.com", "mailto:ann@example.com"},
      {"vellumo://page/0123456789abcdef0123456789abcdef", "vellumo://page/0123456789abcdef0123456789abcdef"},
      {"ftp://example.com", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"   ", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<QString> expected =
        c.address ? std::optional<QString>(QString::fromUtf8(*c.address)) : std::nullopt;
    EXPECT_EQ(normalizeLinkAddress(QString::fromUtf8(c.typed)), expected) << c.typed;
  }
}

class SelectionToolbarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EditorHost host;
    host.timers = &timers;
    controller = std::make_unique<EditorController>("page", host, clock);
    controller->load({storedBlock("b1", "a0", "paragraph", "Hello brave world"), storedBlock("b2", "a1", "paragraph", "")});
    PageEditorCallbacks callbacks;
    // Stands in for the colour picker: it notes which widget it was anchored to and never calls
    // back with a choice, so pressing highlight leaves the text as it is.
    callbacks.pickHighlight = [this](QWidget* anchor, std::optional<std::string>, std::function<void(ColorChoice)>) {
      highlightAnchors.push_back(anchor);
    };
    window = std::make_unique<QWidget>();
    window->resize(800, 600);
    view = new PageEditorView(*controller, {}, std::move(callbacks), {}, window.get());
    // The view starts 100 pixels down, which leaves room in the window above the first line for
    // the toolbar.
    view->setGeometry(0, 100, 800, 500);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The toolbar needs the view to hold the focus, and a widget gets it only in an active window,
    // so the window is shown and activated before setFocus.
    QApplication::setActiveWindow(window.get());
    view->setFocus();
  }
  // Deletes the view with its parent window while the controller it refers to is still alive; the
  // view pointer must not be used after this.
  void TearDown() override { window.reset(); }
  // Offsets count within the first block: 6 to 11 of "Hello brave world" is "brave". Equal offsets
  // leave a bare caret, which collapses the selection.
  void select(int from, int to) {
    const QTextBlock block = controller->document().blockAt(0);
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + from);
    cursor.setPosition(block.position() + to, QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
  }
  std::string runs() const {
    return controller->draftForNodeId(DocumentNodes::idOf(controller->document().blockAt(0)))->text.toJsonText();
  }
  SelectionToolbar& toolbar() { return view->selectionToolbar(); }

  testing::ManualClock clock;
  // Built from the clock, so it has to be declared after it; the controller uses both and is
  // declared later still, so it is destroyed before them.
  testing::ManualTimerSource timers{clock};
  std::unique_ptr<EditorController> controller;
  std::unique_ptr<QWidget> window;
  PageEditorView* view = nullptr;
  std::vector<QWidget*> highlightAnchors;
};

TEST_F(SelectionToolbarTest, ShowsAboveTheSettledSelectionWithItsButtonsInOrder) {
  select(6, 11);
  EXPECT_FALSE(toolbar().isShown());
  timers.advance(150ms);
  ASSERT_TRUE(toolbar().isShown());
  const QRect word = view->cursorRect(view->textCursor());
  // The caret's rectangle is in viewport coordinates and is mapped to the window to be compared
  // with the panel's place.
  const QPoint top = view->viewport()->mapTo(window.get(), word.topLeft());
  EXPECT_LE(toolbar().panel()->geometry().bottom(), top.y());
  std::vector<std::string> names;
  for (const auto& info : SelectionToolbar::buttons()) {
    names.push_back(toolbar().button(info.id)->objectName().toStdString());
    // A button that took the focus on a click would take it from the view, and the toolbar goes
    // when the focus does.
    EXPECT_FALSE(toolbar().button(info.id)->focusPolicy() & Qt::ClickFocus);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"selection-toolbar-bold", "selection-toolbar-italic",
                                             "selection-toolbar-underline", "selection-toolbar-strike",
                                             "selection-toolbar-code", "selection-toolbar-highlight",
                                             "selection-toolbar-link", "selection-toolbar-turnInto"}));

  // Bold toggles the mark over the selection, and the button follows.
  QTest::mouseClick(toolbar().button(SelectionToolbarButton::bold), Qt::LeftButton);
  EXPECT_EQ(runs(), R"([{"t":"Hello "},{"t":"brave","m":["bold"]},{"t":" world"}])");
  EXPECT_TRUE(toolbar().button(SelectionToolbarButton::bold)->states().selected);
  EXPECT_EQ(QApplication::focusWidget(), view);
  toolbar().press(SelectionToolbarButton::highlight);
  EXPECT_EQ(highlightAnchors, (std::vector<QWidget*>{toolbar().button(SelectionToolbarButton::highlight)}));

  // A collapsed selection withdraws it at once; read mode never shows it.
  select(3, 3);
  EXPECT_FALSE(toolbar().isShown());
  view->setConfig(PageEditorConfig{.readOnly = true});
  select(0, 5);
  // The full rest passes, so a hidden toolbar here is due to read mode and not to a selection that
  // has yet to settle.
  timers.advance(150ms);
  EXPECT_FALSE(toolbar().isShown());
}

TEST_F(SelectionToolbarTest, LinkPopoverRefusesUnusableAddressesAndSetsTheLink) {
  select(6, 11);
  timers.advance(150ms);
  toolbar().press(SelectionToolbarButton::link);
  LinkPopoverForm* form = view->commands().linkPopover();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->textField(), nullptr);  // a selection keeps its text
  form->addressField()->setText("ftp://example.com");
  form->apply();
  ASSERT_EQ(view->commands().linkPopover(), form);  // still open, with the error
  form->addressField()->setText("example.com/brave");
  form->apply();
  // Lets queued events run before the text and the restored selection are read.
  QCoreApplication::processEvents();
  EXPECT_EQ(runs(), R"([{"t":"Hello "},{"t":"brave","l":"https://example.com/brave"},{"t":" world"}])");
  EXPECT_EQ(view->textCursor().selectedText(), "brave");  // the selection came back

  // On the link again: Remove clears it.
  timers.advance(150ms);
  toolbar().press(SelectionToolbarButton::link);
  // Fetched anew, since the earlier form was applied and closed.
  form = view->commands().linkPopover();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->addressField()->text(), "https://example.com/brave");
  form->remove();
  QCoreApplication::processEvents();
  // With the link gone the three runs are alike again and join into one.
  EXPECT_EQ(runs(), R"([{"t":"Hello brave world"}])");
}

}  // namespace
}  // namespace vellumo
