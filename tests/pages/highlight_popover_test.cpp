// The highlight colour popover as the page editor opens it: the selection's
// highlight resolved for the page's theme, a named highlight keeping its
// name, any other colour going first in the app settings' recent colours.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "editor/view/annotation_colors.h"
#include "kits/fenwyk/app_theme.h"
#include "l10n/locale.h"
#include "pages/ui/highlight_popover.h"
#include "support/color_settings_world.h"
#include "support/spin_until.h"

namespace vellumo {

// Shows a real popover over an anchor button once per case, clicks one tile found by its object
// name, and compares the callback's answers and the stored recent colours with the row. The window
// and the colour settings world outlive the cases, so the recent list is set back before the
// popover opens. PrintTo gives GoogleTest readable failure text and stays outside the unnamed
// namespace so that argument-dependent lookup can find it.
void PrintTo(const ColorChoice& choice, std::ostream* out) {
  *out << (choice.chosen ? "chosen " : "dismissed ") << choice.value.value_or("(none)");
}

namespace {

using Texts = std::vector<std::string>;
using testing::awaitTask;
using testing::spinUntil;

// Builds the hex part of a recent tile's object name; the dereference requires a name that
// resolves.
QString shown(const char* name, bool dark) {
  return AnnotationColors::resolve(name, dark)->name(QColor::HexRgb).toUpper();
}

TEST(HighlightPopoverTest, TheSelectionsHighlightIsOfferedInThePagesThemeAndEachPickAnswersOnce) {
  QWidget window;
  kits::AppTheme::provide(&window, kits::AppTheme::data(kits::FwBrightness::light, kits::FwTheme::defaultLight()));
  window.resize(900, 700);
  auto* anchor = new QPushButton(QStringLiteral("Highlight"), &window);
  anchor->setGeometry(100, 100, 80, 30);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  testing::ColorSettingsWorld world{{"#112233"}, {"#CDE3FF", "#FFD0DF", "#D4F5C6"}};

  // A named highlight's tile is looked up by its colour in that row's theme, while the answer
  // stays the name. No colour is a chosen answer without a value, unlike a dismissal.
  const struct {
    const char* name;
    std::optional<std::string> current;
    bool dark;
    QString tile;
    ColorChoice answer;
    Texts recentAfter;
  } cases[] = {
      {"the current named highlight", "yellow", false, "recent-" + shown("yellow", false), {true, "yellow"},
       {"#112233"}},
      {"the same name on a dark page", "yellow", true, "recent-" + shown("yellow", true), {true, "yellow"},
       {"#112233"}},
      {"a saved colour", "yellow", false, "favorite-#D4F5C6", {true, "#D4F5C6"}, {"#D4F5C6", "#112233"}},
      {"no colour", "pink", false, "none", {true, std::nullopt}, {"#112233"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The saved-colour row leaves #D4F5C6 in front of #112233; without this reset the next row
    // would start with both.
    awaitTask(world.model->send(RecentColorsChanged{{"#112233"}}));
    std::vector<ColorChoice> answers;
    const ColorChooserTexts texts = HighlightPopover::texts(AppLocalizations::load(Locale::parse("en")));
    ColorChooserPanel* panel = HighlightPopover::show(anchor, texts, c.current, c.dark, world.colors,
                                                      [&](ColorChoice choice) { answers.push_back(choice); });
    ASSERT_TRUE(spinUntil([&] { return panel->isVisible(); }));
    auto* tile = panel->findChild<QWidget*>("fw-color-chooser-" + c.tile);
    ASSERT_NE(tile, nullptr) << c.tile.toStdString();
    QTest::mouseClick(tile, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !answers.empty(); }));
    // Gives a queued second answer the chance to arrive before the exact comparison.
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, std::vector<ColorChoice>{c.answer});
    // The recent list is read once pending colour work has settled, or it could still hold the old
    // value.
    awaitTask(world.colors->settled());
    EXPECT_EQ(world.recent(), c.recentAfter);
  }
}

}  // namespace
}  // namespace vellumo
