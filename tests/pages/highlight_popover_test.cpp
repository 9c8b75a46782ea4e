// The highlight colours: which swatches the popover offers for the
// selection's highlight, what a pick turns into (a named highlight keeps
// its name, any other colour goes first in the recent colours), and the
// popover itself answering each way it can close.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "editor/view/annotation_colors.h"
#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/ui/fw_color_picker.h"
#include "kits/tessary/ui/ty_anchored_popover.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_dialog.h"
#include "pages/highlight_choice.h"
#include "pages/ui/highlight_popover.h"

namespace vellumo {

void PrintTo(const ColorChoice& choice, std::ostream* out) {
  *out << (choice.chosen ? "chosen " : "dismissed ") << choice.value.value_or("(none)");
}

namespace {

using Texts = std::vector<std::string>;

Texts hexOf(const std::vector<QColor>& colors) {
  Texts out;
  for (const QColor& c : colors) out.push_back(c.name(QColor::HexRgb).toUpper().toStdString());
  return out;
}

std::string shown(const char* name, bool dark) {
  return AnnotationColors::resolve(name, dark)->name(QColor::HexRgb).toUpper().toStdString();
}

const Texts kSaved = {"#CDE3FF", "#FFD0DF", "#D4F5C6"};

TEST(HighlightChoiceTest, TheCurrentColourIsOfferedFirstUnlessAListHoldsIt) {
  const struct {
    const char* name;
    std::optional<std::string> current;
    bool dark;
    Texts recent;
    std::optional<std::string> selected;
    Texts offeredRecent;
  } cases[] = {
      {"no highlight", std::nullopt, false, {"#112233", "yellow", "#12345", "#445566"}, std::nullopt,
       {"#112233", "#445566"}},
      {"a named highlight, light", "yellow", false, {"#112233"}, shown("yellow", false),
       {shown("yellow", false), "#112233"}},
      {"the same name, dark", "yellow", true, {}, shown("yellow", true), {shown("yellow", true)}},
      {"a colour among the saved ones", "#FFD0DF", false, {"#112233"}, "#FFD0DF", {"#112233"}},
      {"a colour among the recent ones", "#112233", false, {"#445566", "#112233"}, "#112233",
       {"#445566", "#112233"}},
      {"a colour in neither", "#ABCDEF", false, {"#112233"}, "#ABCDEF", {"#ABCDEF", "#112233"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HighlightSwatches swatches = HighlightChoice::swatches(c.current, c.dark, c.recent, kSaved);
    EXPECT_EQ(swatches.current ? std::optional(hexOf({*swatches.current}).front()) : std::nullopt, c.selected);
    EXPECT_EQ(hexOf(swatches.recent), c.offeredRecent);
    EXPECT_EQ(hexOf(swatches.saved), kSaved);
  }
}

TEST(HighlightChoiceTest, ANamedHighlightKeepsItsNameAndOtherColoursBecomeRecent) {
  const struct {
    const char* name;
    std::string picked;
    std::optional<std::string> current;
    bool dark;
    Texts recent;
    std::optional<std::string> value;
    std::optional<Texts> recentAfter;  // none: unchanged
  } cases[] = {
      {"the current yellow swatch", shown("yellow", false), "yellow", false, {"#112233"}, "yellow", std::nullopt},
      {"the current yellow, dark", shown("yellow", true), "yellow", true, {}, "yellow", std::nullopt},
      {"another colour over yellow", "#CDE3FF", "yellow", false, {"#112233"}, "#CDE3FF", Texts{"#CDE3FF", "#112233"}},
      {"a hex highlight picked again", "#112233", "#112233", false, {"#445566", "#112233"}, "#112233",
       Texts{"#112233", "#445566"}},
      {"the ninth colour drops the oldest", "#999999", std::nullopt, false,
       {"#111111", "#222222", "#333333", "#444444", "#555555", "#666666", "#777777", "#888888"}, "#999999",
       Texts{"#999999", "#111111", "#222222", "#333333", "#444444", "#555555", "#666666", "#777777"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HighlightOutcome outcome =
        HighlightChoice::swatch(QColor(QString::fromStdString(c.picked)), c.current, c.dark, c.recent);
    EXPECT_EQ(outcome.choice, (ColorChoice{true, c.value}));
    EXPECT_EQ(outcome.recentColors, c.recentAfter);
  }
  EXPECT_EQ(HighlightChoice::none().choice, (ColorChoice{true, std::nullopt}));
  EXPECT_EQ(HighlightChoice::none().recentColors, std::nullopt);
}

class HighlightPopoverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kits::AppTheme::provide(&window, kits::AppTheme::data(kits::FwBrightness::light, kits::FwTheme::defaultLight()));
    window.resize(900, 700);
    anchor = new QPushButton(QStringLiteral("Highlight"), &window);
    anchor->setGeometry(100, 100, 80, 30);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  HighlightPopoverForm* open(std::optional<std::string> current) {
    answers.clear();
    HighlightPopoverSetup setup{.current = std::move(current),
                                .recentColors = recent,
                                .savedColors = kSaved,
                                .recentColorsChanged = [this](Texts colors) { recent = std::move(colors); }};
    HighlightPopoverForm* form =
        HighlightPopover::show(anchor, std::move(setup), [this](ColorChoice choice) { answers.push_back(choice); });
    QTest::qWait(300);  // the popover unrolls
    return form;
  }
  void click(HighlightPopoverForm* form, const QString& key) {
    auto* tile = form->findChild<QWidget*>(key);
    ASSERT_NE(tile, nullptr) << key.toStdString();
    QTest::mouseClick(tile, Qt::LeftButton);
    QCoreApplication::processEvents();
  }

  QWidget window;
  QPushButton* anchor = nullptr;
  Texts recent = {"#112233"};
  std::vector<ColorChoice> answers;
};

TEST_F(HighlightPopoverTest, EachWayOfClosingAnswersOnce) {
  const QString yellow = QString::fromStdString(shown("yellow", false));
  const struct {
    const char* name;
    std::optional<std::string> current;
    QString key;  // the tile clicked; empty: a click outside
    ColorChoice answer;
    Texts recentAfter;
  } cases[] = {
      {"the current named swatch", "yellow", "fw-color-chooser-recent-" + yellow, {true, "yellow"}, {"#112233"}},
      {"a saved colour", "yellow", "fw-color-chooser-favorite-#D4F5C6", {true, "#D4F5C6"}, {"#D4F5C6", "#112233"}},
      {"no colour", "pink", "fw-color-chooser-none", {true, std::nullopt}, {"#112233"}},
      {"dismissed", std::nullopt, QString(), {false, std::nullopt}, {"#112233"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    recent = {"#112233"};
    HighlightPopoverForm* form = open(c.current);
    ASSERT_NE(form, nullptr);
    if (c.key.isEmpty()) {
      QWidget* overlay = form;
      while (overlay != nullptr && dynamic_cast<kits::TyAnchoredPopover*>(overlay) == nullptr) {
        overlay = overlay->parentWidget();
      }
      ASSERT_NE(overlay, nullptr);
      QTest::mouseClick(overlay, Qt::LeftButton, {}, overlay->rect().bottomRight() - QPoint(5, 5));
    } else {
      click(form, c.key);
    }
    QTest::qWait(50);
    EXPECT_EQ(answers, std::vector<ColorChoice>{c.answer});
    EXPECT_EQ(recent, c.recentAfter);
  }
}

TEST_F(HighlightPopoverTest, AColourMixedInTheDialogClosesThePopoverWithIt) {
  HighlightPopoverForm* form = open("#ABCDEF");
  ASSERT_NE(form, nullptr);
  click(form, QStringLiteral("fw-color-chooser-more"));
  QTest::qWait(300);
  kits::TyDialog* dialog = nullptr;
  for (QWidget* top : QApplication::allWidgets()) {
    if (top->objectName() == QStringLiteral("color-dialog") && top->isVisible()) dialog = dynamic_cast<kits::TyDialog*>(top);
  }
  ASSERT_NE(dialog, nullptr);
  auto* picker = dialog->findChild<kits::FwColorPicker*>(QStringLiteral("color-dialog-picker"));
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->model().current().toHex(), "#ABCDEF");  // it starts from the highlight
  picker->model().setColor(kits::FwColor::rgb(0x1e88e5));
  for (kits::TyButton* button : dialog->actionButtons()) {
    if (button->label() == QStringLiteral("Use this color")) QTest::mouseClick(button, Qt::LeftButton);
  }
  QTest::qWait(300);
  EXPECT_EQ(answers, (std::vector<ColorChoice>{{true, "#1E88E5"}}));
  EXPECT_EQ(recent, (Texts{"#1E88E5", "#112233"}));
}

}  // namespace
}  // namespace vellumo
