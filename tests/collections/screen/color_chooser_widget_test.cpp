// The colour chooser panel and the colour dialog offscreen over a real app
// settings model: which swatches the panel offers, what each pick answers
// and writes to the recent colours, a custom colour mixed in the dialog,
// and the dialog's start, cancel and saved colours.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include "colors/color_functions.h"
#include "colors/ui/color_chooser_panel.h"
#include "colors/ui/color_dialog.h"
#include "editor/view/annotation_colors.h"
#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/ui/fw_color_chooser.h"
#include "kits/fenwyk/ui/fw_color_picker.h"
#include "kits/fenwyk/ui/fw_icon_button.h"
#include "kits/tessary/ui/ty_anchored_popover.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_dialog.h"
#include "support/color_settings_world.h"
#include "support/settle_events.h"
#include "support/spin_until.h"

namespace vellumo {

// GoogleTest finds this by argument-dependent lookup, which is why it stands outside the anonymous
// namespace. A failed comparison then prints "chosen blue" or "dismissed (none)"; "chosen (none)"
// is the pick of no colour, which must stay distinct from a dismissal.
void PrintTo(const ColorChoice& choice, std::ostream* out) {
  *out << (choice.chosen ? "chosen " : "dismissed ") << choice.value.value_or("(none)");
}

namespace {

using kits::FwColor;
using testing::awaitTask;
using testing::spinUntil;
using Texts = std::vector<std::string>;

// Gives the hex text of a named colour in one brightness, spelled as the swatches and their object
// names spell it. The result of resolve is dereferenced unchecked, so the name has to be one it
// knows.
std::string named(const char* name, bool dark) {
  return FwColor::fromArgb32(AnnotationColors::resolve(name, dark)->rgba()).toHex().toStdString();
}

// The confirm label does double duty: the dialog shows it and confirm() finds the button by it.
const ColorChooserTexts kTexts{.title = QStringLiteral("Color"),
                               .hint = QStringLiteral("The tag's background."),
                               .dialog = {.title = QStringLiteral("Color"),
                                          .message = QStringLiteral("Mix a colour."),
                                          .confirmLabel = QStringLiteral("Use this color")}};

// Holds one window with an anchor button, a settings world and the two answer lists that the
// callbacks fill. The callbacks capture the fixture, so popovers and dialogs must be finished
// before it goes.
class ColorChooserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kits::AppTheme::provide(&window, kits::AppTheme::data(kits::FwBrightness::light, kits::FwTheme::defaultLight()));
    window.resize(1000, 760);
    anchor = new QPushButton(QStringLiteral("Colour"), &window);
    anchor->setGeometry(100, 100, 80, 30);
    window.show();
    // Mouse events need an exposed window. A fatal failure here skips the test body, while
    // TearDown still runs.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  // A test that stopped early may leave a dialog open. Closing it here lets its callback run while
  // the answer lists still exist, and the settling lets the remaining events finish before the
  // members are destroyed.
  void TearDown() override {
    for (QWidget* widget : QApplication::allWidgets()) {
      if (auto* dialog = dynamic_cast<kits::TyDialog*>(widget); dialog && dialog->isVisible()) dialog->closeWithoutResult();
    }
    testing::settleEvents();
  }
  // Opens the panel in its popover and waits until it shows. Earlier answers are cleared first, so
  // a test can open several panels and count from zero each time. The check is an EXPECT because
  // ASSERT cannot be used in a function that returns a value.
  ColorChooserPanel* open(std::optional<std::string> current, bool dark = false) {
    answers.clear();
    ColorChooserPanel* panel = ColorChooserPanel::open(anchor, ColorChooserSetup::of(kTexts, std::move(current), dark),
                                                       world.colors, [this](ColorChoice c) { answers.push_back(c); });
    EXPECT_TRUE(spinUntil([&] { return panel->isVisible(); }));
    return panel;
  }
  // Swatches are found by object name, which ends in the colour's hex text or in a word such as
  // "none". The ASSERT leaves only this helper: after a missing tile the calling test goes on.
  void click(QWidget* in, const QString& key) {
    auto* tile = in->findChild<QWidget*>(key);
    ASSERT_NE(tile, nullptr) << key.toStdString();
    QTest::mouseClick(tile, Qt::LeftButton);
  }
  // Looks through the widgets of the whole application, as the caller has no pointer to a dialog
  // that the panel opened itself. A hidden widget with the same name is passed over. The result is
  // null after a timeout or when the widget is not a W, so callers assert on it.
  template <typename W>
  W* visible(const QString& key) {
    W* found = nullptr;
    spinUntil([&] {
      for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->objectName() == key && widget->isVisible()) found = dynamic_cast<W*>(widget);
      }
      return found != nullptr;
    });
    return found;
  }
  // Presses the action button with this label, so it serves for "Cancel" too. Without a match
  // nothing is pressed, and the test fails only at its next wait.
  void confirm(kits::TyDialog* dialog, const QString& label) {
    for (kits::TyButton* button : dialog->actionButtons()) {
      if (button->label() == label) QTest::mouseClick(button, Qt::LeftButton);
    }
  }
  // Each closing of the dialog adds one entry: the picked colour, or an empty optional when it was
  // cancelled. No initial colour leaves the start to the dialog.
  kits::TyDialog* showDialog(std::optional<kits::FwPickedColor> initial) {
    dialogAnswers.clear();
    return ColorDialog::show(&window, kTexts.dialog, initial, world.colors,
                             [this](std::optional<kits::FwPickedColor> pick) { dialogAnswers.push_back(pick); });
  }

  // Declared first and so destroyed last; it also owns the anchor, its child.
  QWidget window;
  QPushButton* anchor = nullptr;
  // The first list holds the recent colours, the second the saved ones. "lilac" is there as an
  // entry the panel cannot show as a swatch: three recent texts give two swatches.
  testing::ColorSettingsWorld world{{"#112233", "lilac", "#445566"}, {"#CDE3FF", "#FFD0DF", "#abc"}};
  // A list rather than a single value, so that a second answer to one pick would show.
  std::vector<ColorChoice> answers;
  std::vector<std::optional<kits::FwPickedColor>> dialogAnswers;
};

// A current colour is put before the recent ones only if neither list has its value. "blue" in
// light resolves to #CDE3FF, which is saved, so nothing is added; "#abcdef" is in neither and
// appears first as #ABCDEF.
TEST_F(ColorChooserTest, TheCurrentColourIsOfferedFirstUntilAListHoldsItAndIsNotStored) {
  const struct {
    const char* name;
    std::optional<std::string> current;
    bool dark;
    Texts recent;
  } cases[] = {
      {"no colour", std::nullopt, false, {"#112233", "#445566"}},
      {"a named colour, light", "yellow", false, {named("yellow", false), "#112233", "#445566"}},
      {"the same name, dark", "yellow", true, {named("yellow", true), "#112233", "#445566"}},
      {"a named colour among the saved ones", "blue", false, {"#112233", "#445566"}},
      {"a colour among the recent ones", "#445566", false, {"#112233", "#445566"}},
      {"a colour in neither", "#abcdef", false, {"#ABCDEF", "#112233", "#445566"}},
  };
  // Taken before any panel exists and compared after each one: offering the current colour is
  // display only, so even the unreadable "lilac" must stay in the stored list.
  const Texts stored = world.recent();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ColorChooserPanel panel(ColorChooserSetup::of(kTexts, c.current, c.dark), world.colors);
    EXPECT_EQ(Colors::texts(panel.recentShown()), c.recent);
    EXPECT_EQ(Colors::texts(panel.savedShown()), (Texts{"#CDE3FF", "#FFD0DF"}));  // "#abc" is not a stored colour
    EXPECT_EQ(world.recent(), stored);
  }
}

// A pick that keeps the name, picks no colour or is dismissed leaves the recent list untouched,
// "lilac" included. Any other pick in the table rewrites it: the colour goes first, its older
// entry is removed and "lilac" drops out, so #445566 gives #445566, #112233.
TEST_F(ColorChooserTest, EachPickAnswersOnceAndANamedColourStaysNamed) {
  // The swatch is named by its value, not by "blue". Light is right here because open() defaults
  // to it.
  const QString blue = QString::fromStdString(named("blue", false));
  const struct {
    const char* name;
    std::optional<std::string> current;
    QString key;  // empty: a click outside
    ColorChoice answer;
    Texts recentAfter;
  } cases[] = {
      {"the current named colour", "blue", "fw-color-chooser-favorite-" + blue, {true, "blue"},
       {"#112233", "lilac", "#445566"}},
      {"another saved colour over a name", "blue", "fw-color-chooser-favorite-#FFD0DF", {true, "#FFD0DF"},
       {"#FFD0DF", "#112233", "#445566"}},
      {"a recent colour moves first", "#445566", "fw-color-chooser-recent-#445566", {true, "#445566"},
       {"#445566", "#112233"}},
      {"the current custom colour", "#abcdef", "fw-color-chooser-recent-#ABCDEF", {true, "#ABCDEF"},
       {"#ABCDEF", "#112233", "#445566"}},
      {"no colour", "pink", "fw-color-chooser-none", {true, std::nullopt}, {"#112233", "lilac", "#445566"}},
      {"dismissed", "pink", QString(), {false, std::nullopt}, {"#112233", "lilac", "#445566"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The row before may have rewritten the recent colours, so each row starts by restoring them,
    // and waits for that before the panel reads them.
    awaitTask(world.model->send(RecentColorsChanged{{"#112233", "lilac", "#445566"}}));
    ColorChooserPanel* panel = open(c.current);
    if (c.key.isEmpty()) {
      // The popover around the panel is the widget that takes clicks outside. The anchor sits near
      // the window's top left, so a point 5 pixels in from the popover's bottom-right corner is
      // far from the panel.
      QWidget* overlay = panel;
      while (overlay != nullptr && dynamic_cast<kits::TyAnchoredPopover*>(overlay) == nullptr) {
        overlay = overlay->parentWidget();
      }
      ASSERT_NE(overlay, nullptr);
      QTest::mouseClick(overlay, Qt::LeftButton, {}, overlay->rect().bottomRight() - QPoint(5, 5));
    } else {
      click(panel, c.key);
    }
    ASSERT_TRUE(spinUntil([&] { return !answers.empty(); }));
    // The wait above ends at the first answer. Settling gives a second one time to arrive, which
    // the comparison of the whole list would then catch.
    testing::settleEvents();
    EXPECT_EQ(answers, std::vector<ColorChoice>{c.answer});
    // Writes run on after the answer, so they are awaited before the model and the stored list are
    // compared.
    awaitTask(world.colors->settled());
    EXPECT_EQ(world.recent(), c.recentAfter);
    EXPECT_EQ(world.storedList("recent_colors"), c.recentAfter);
  }
}

// Colours 1 to 10 are picked in turn. The last, 0x00000A, ends up first; 1 and 2 fall off the end,
// as do the colours the world began with.
TEST_F(ColorChooserTest, TheRecentColoursHoldEightWithTheLatestPickFirst) {
  for (std::uint32_t i = 1; i <= 10; ++i) {
    ColorChooserPanel panel(ColorChooserSetup::of(kTexts, std::nullopt, false), world.colors);
    // Picks are not awaited one by one, so each has to build on those before it even if their
    // writes are still running.
    panel.pick(FwColor::rgb(i));
  }
  awaitTask(world.colors->settled());
  EXPECT_EQ(world.recent(), (Texts{"#00000A", "#000009", "#000008", "#000007", "#000006", "#000005", "#000004",
                                   "#000003"}));
}

TEST_F(ColorChooserTest, APanelShowsTheListsAgainWhenTheSettingsChangeThem) {
  ColorChooserPanel* panel = open(std::nullopt);
  world.colors->replaceSaved({FwColor::rgb(0x0a0b0c)});
  // The swatch's name contains the new colour, so finding it proves that the open panel rebuilt
  // its tiles and not just its list.
  ASSERT_TRUE(spinUntil([&] { return panel->findChild<QWidget*>("fw-color-chooser-favorite-#0A0B0C") != nullptr; }));
  EXPECT_EQ(Colors::texts(panel->savedShown()), Texts{"#0A0B0C"});
  // Picking no colour ends the popover with an answer before the fixture is torn down.
  click(panel, QStringLiteral("fw-color-chooser-none"));
  ASSERT_TRUE(spinUntil([&] { return !answers.empty(); }));
}

TEST_F(ColorChooserTest, ACustomColourMixedInTheDialogIsRememberedAndChosen) {
  ColorChooserPanel* panel = open("#abcdef");
  click(panel, QStringLiteral("fw-color-chooser-more"));
  auto* dialog = visible<kits::TyDialog>(QStringLiteral("color-dialog"));
  ASSERT_NE(dialog, nullptr);
  auto* picker = dialog->findChild<kits::FwColorPicker*>(QStringLiteral("color-dialog-picker"));
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->model().current().toHex(), "#ABCDEF");  // it starts from the current colour
  // Set through the picker's model, which spares the test from aiming at points in the colour
  // field.
  picker->model().setColor(FwColor::rgb(0x1e88e5));
  confirm(dialog, kTexts.dialog.confirmLabel);
  ASSERT_TRUE(spinUntil([&] { return !answers.empty(); }));
  EXPECT_EQ(answers, (std::vector<ColorChoice>{{true, "#1E88E5"}}));
  awaitTask(world.colors->settled());
  // #ABCDEF is missing because it was only the current colour and never picked; "lilac" goes with
  // the rewrite.
  EXPECT_EQ(world.storedList("recent_colors"), (Texts{"#1E88E5", "#112233", "#445566"}));

  // A cancelled dialog leaves the popover open and changes nothing.
  panel = open(std::nullopt);
  click(panel, QStringLiteral("fw-color-chooser-more"));
  dialog = visible<kits::TyDialog>(QStringLiteral("color-dialog"));
  ASSERT_NE(dialog, nullptr);
  confirm(dialog, QStringLiteral("Cancel"));
  ASSERT_TRUE(spinUntil([&] { return !dialog->isVisible(); }));
  // Gives a wrong answer the time to arrive; without it the check for no answers could pass too
  // early.
  testing::settleEvents();
  EXPECT_TRUE(answers.empty());
  EXPECT_TRUE(panel->isVisible());
  click(panel, QStringLiteral("fw-color-chooser-none"));
  ASSERT_TRUE(spinUntil([&] { return !answers.empty(); }));
}

// Cancelling must discard the 0x123456 set in the picker and still answer, once, with an empty
// optional, so the caller learns that the dialog has closed.
TEST_F(ColorChooserTest, TheDialogStartsAtItsDefaultAndCancelGivesNoneAfterChanges) {
  kits::TyDialog* dialog = showDialog(std::nullopt);
  auto* picker = dialog->findChild<kits::FwColorPicker*>(QStringLiteral("color-dialog-picker"));
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->model().current().toHex(), "#CDE3FF");
  picker->model().setColor(FwColor::rgb(0x123456));
  dialog->closeWithoutResult();
  ASSERT_TRUE(spinUntil([&] { return !dialogAnswers.empty(); }));
  EXPECT_EQ(dialogAnswers.size(), 1u);
  EXPECT_FALSE(dialogAnswers[0].has_value());

  // A named start keeps its name until the picker changes the colour.
  dialog = showDialog(kits::FwPickedColor{FwColor::rgb(0xcde3ff), QStringLiteral("blue")});
  // Confirmed with the picker untouched, so the answer's source is still the name and not the
  // equal hex value.
  confirm(dialog, kTexts.dialog.confirmLabel);
  ASSERT_TRUE(spinUntil([&] { return !dialogAnswers.empty(); }));
  ASSERT_TRUE(dialogAnswers[0].has_value());
  EXPECT_EQ(dialogAnswers[0]->source.toString(), QStringLiteral("blue"));
}

TEST_F(ColorChooserTest, TheDialogOffersTheReadableSavedColoursAndWritesTheUsersChangesUpperCase) {
  awaitTask(world.model->send(SavedColorsChanged{{"#CDE3FF", "nonsense", "#abc", "#ffd0df"}}));
  kits::TyDialog* dialog = showDialog(kits::FwPickedColor{FwColor::rgb(0x0a0b0c), {}});
  auto* picker = dialog->findChild<kits::FwColorPicker*>(QStringLiteral("color-dialog-picker"));
  ASSERT_NE(picker, nullptr);
  // "nonsense" is dropped, "#abc" is read as #AABBCC and "#ffd0df" is raised to upper case; the
  // order is kept.
  EXPECT_EQ(Colors::texts(picker->model().favorites()), (Texts{"#CDE3FF", "#AABBCC", "#FFD0DF"}));

  ASSERT_TRUE(spinUntil([&] { return picker->saveButton()->isVisible(); }));
  QTest::mouseClick(picker->saveButton(), Qt::LeftButton);
  awaitTask(world.colors->settled());
  // Saving puts the picker's colour, 0x0a0b0c, at the front and writes the whole list in its
  // cleaned form, so "nonsense" leaves the store only now.
  EXPECT_EQ(world.storedList("saved_colors"), (Texts{"#0A0B0C", "#CDE3FF", "#AABBCC", "#FFD0DF"}));

  // A change made elsewhere reaches the open picker.
  world.colors->replaceSaved({FwColor::rgb(0x1e88e5)});
  // The picker held four favourites, so a size of one can only come from the replacement.
  ASSERT_TRUE(spinUntil([&] { return picker->model().favorites().size() == 1; }));
  EXPECT_EQ(picker->model().favorites().front().toHex(), "#1E88E5");
  dialog->closeWithoutResult();
  ASSERT_TRUE(spinUntil([&] { return !dialogAnswers.empty(); }));
}

}  // namespace
}  // namespace vellumo
