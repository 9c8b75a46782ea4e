// Multi-line text fields and the search field drawn as a button, on real
// input: line counts, the box height, Enter in a dialog, and activation.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QtGui/QAccessible>
#include <QtGui/QFontMetricsF>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

#include "kits/fenwyk/fw_media_info.h"
#include "kits/tessary/ty_colors.h"
#include "kits/tessary/ty_control_looks.h"
#include "kits/tessary/ty_text_field_rules.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_dialog.h"
#include "kits/tessary/ui/ty_text_field.h"
#include "kit_test_window.h"

using namespace vellumo::kits;
using namespace std::chrono_literals;

namespace {

using vellumo::kits::kit_test::settle;

// The line height is fixed at 20, so the expected heights are exact sums and need no font.
TEST(TyTextFieldRules, LinesShownAndBoxHeight) {
  struct Case {
    TyTextLines lines;
    int contentLines;
    double expected;
  };
  const double lh = 20;
  // Each height is 16 of padding plus 20 per shown line, with the content count held between the
  // two limits: 5 lines give 16 + 100 = 116, and 40 lines stop at 8, giving 16 + 160 = 176. When
  // the minimum is above the maximum, the maximum wins. A maximum of 0 still leaves one line, so 3
  // content lines give 36.
  const Case cases[] = {
      {{}, 1, 36},                                  // one line: 8 + 20 + 8
      {{.maxLines = 8, .minLines = 3}, 1, 76},      // the minimum of 3 lines
      {{.maxLines = 8, .minLines = 3}, 5, 116},     // grows with the text
      {{.maxLines = 8, .minLines = 3}, 40, 176},    // then scrolls beyond 8
      {{.maxLines = 8, .minLines = 20}, 1, 176},    // a minimum above the maximum
      {{.maxLines = 8, .obscureText = true}, 5, 36},  // a password is one line
      {{.maxLines = 0}, 3, 36},
  };
  for (const Case& c : cases) EXPECT_EQ(TyTextFieldRules::boxHeight(c.lines, c.contentLines, lh), c.expected);
  // A line height of 12 would give 8 + 12 + 8 = 28, which is raised to the floor of 32.
  EXPECT_EQ(TyTextFieldRules::boxHeight({}, 1, 12), 32);  // never under 32
  EXPECT_FALSE((TyTextLines{.maxLines = 8, .obscureText = true}).isMultiLine());
  EXPECT_TRUE((TyTextLines{.maxLines = 2}).isMultiLine());
}

TEST(TyTextFieldRules, SearchButtonLookByState) {
  const FwTheme& t = FwTheme::defaultLight();
  struct Case {
    TyInteractionStates s;
    FwColor fill, border;
    double width;
  };
  // The expected hover fill is built from the theme with the same helpers, so the test pins how
  // overlay and background combine, not a literal colour.
  const FwColor hovered = TyLooks::composite(TyColors::hoverOverlay(t), t.background);
  // Hover decides only the fill, and focus only the border's colour and width; the last row shows
  // that the two add up without one hiding the other.
  const Case cases[] = {
      {{}, t.background, t.outline, 1},
      {{.hovered = true}, hovered, t.outline, 1},
      {{.focused = true}, t.background, t.accent, 2},
      {{.hovered = true, .focused = true}, hovered, t.accent, 2},
  };
  for (const Case& c : cases) {
    const auto look = TySearchButtonLook::of(t, c.s);
    EXPECT_EQ(look.fill, c.fill);
    EXPECT_EQ(look.border, c.border);
    EXPECT_EQ(look.borderWidth, c.width);
  }
}

class Fields : public vellumo::kits::kit_test::KitWindowTest {
 protected:
  // Qt caches and owns the interface it returns, so callers must not delete it.
  QAccessibleInterface* a11y(QObject* o) { return QAccessible::queryAccessibleInterface(o); }
};

TEST_F(Fields, MultiLineFieldGrowsFromItsMinimumToItsMaximumThenScrolls) {
  auto* field = place(new TyTextField(TyTextLines{.maxLines = 8, .minLines = 3}), {10, 10, 300, 200});
  std::vector<QString> changes;
  field->setOnChanged([&](const QString& t) { changes.push_back(t); });
  settle();
  // A field has one of two editors, and which one depends on whether its lines make it multi-line;
  // the accessor for the other kind returns null.
  ASSERT_EQ(field->editor(), nullptr);
  QPlainTextEdit* edit = field->multiLineEditor();
  ASSERT_NE(edit, nullptr);
  // The line height comes from the editor's own font, so the expected heights hold whatever font
  // the platform supplies. The sum is rounded up to a whole pixel.
  const double lh = QFontMetricsF(edit->font()).lineSpacing();
  EXPECT_EQ(field->boxRect().height(), int(std::ceil(16 + 3 * lh)));
  edit->setFocus();
  QTest::keyClicks(edit, "one");
  // Four rounds of Return and a word after "one" make 5 lines, between the limits of 3 and 8, so
  // the box must now follow the content.
  for (int i = 0; i < 4; ++i) {
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClicks(edit, "more");
  }
  EXPECT_EQ(field->text(), "one\nmore\nmore\nmore\nmore");
  // The callback receives the whole text after the change, not just the key typed.
  EXPECT_EQ(changes.back(), field->text());
  EXPECT_EQ(field->boxRect().height(), int(std::ceil(16 + 5 * lh)));
  // Ten more line breaks bring the text to 15 lines, well past the maximum.
  for (int i = 0; i < 10; ++i) QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(field->boxRect().height(), int(std::ceil(16 + 8 * lh)));  // the box stops at 8 lines
  EXPECT_EQ(field->border().width, 2);  // focused
  // Tab leaves the field instead of typing a tab.
  auto* next = place(new QLineEdit, {10, 300, 100, 30});
  // The line edit was created after the field in the same window, so it is the next stop in the
  // focus chain.
  QTest::keyClick(edit, Qt::Key_Tab);
  EXPECT_TRUE(next->hasFocus());
  EXPECT_FALSE(field->text().contains('\t'));
}

TEST_F(Fields, DisabledMultiLineFieldShowsItsTextInTheSecondaryColour) {
  // Disabled before it is first shown, as a form built disabled is.
  auto* field = new TyTextField(TyTextLines{.maxLines = 8, .minLines = 3});
  field->setText("Read only");
  field->setEnabled(false);
  place(field, {10, 10, 300, 100});
  settle();
  const QImage shot = field->grab().toImage();
  const QColor text = FwTheme::defaultLight().text.toQColor();
  // Counts pixels that match the primary text colour exactly; blended glyph edges do not count, so
  // any hit means that solid strokes were drawn in that colour.
  int dark = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      if (shot.pixelColor(x, y) == text) ++dark;
  // On failure the message prints the editor's disabled text colour, which tells a wrong palette
  // from a palette that was not used.
  EXPECT_EQ(dark, 0) << field->multiLineEditor()->palette().color(QPalette::Disabled, QPalette::Text).name().toStdString();
}

TEST_F(Fields, MultiLineFieldWithAnErrorDrawsItsBorderInTheTextColour) {
  auto* field = place(new TyTextField(TyTextLines{.maxLines = 8, .minLines = 3}), {10, 10, 300, 140});
  field->setText("First line\nSecond line");
  field->setErrorText("Keep it under 200 characters");
  settle();
  const FwTheme t = FwTheme::defaultLight();
  EXPECT_EQ(field->border().color, t.text.toQColor());
  // The field was not given focus, so this is the border of an error alone; a focused field has a
  // width of 2.
  EXPECT_EQ(field->border().width, 1.5);
  // The painted left edge, halfway down the box, is the text colour.
  const QImage shot = field->grab().toImage();
  const QRect box = field->boxRect();
  QColor darkest = Qt::white;
  // A border 1.5 wide need not fill a whole pixel column, so the darkest of the three leftmost
  // columns stands for it.
  for (int x = box.left(); x < box.left() + 3; ++x) {
    const QColor c = shot.pixelColor(x, box.center().y());
    if (c.lightness() < darkest.lightness()) darkest = c;
  }
  // The tolerance of 24, on Qt's lightness scale of 0 to 255, allows for blending at the edge of
  // the line.
  EXPECT_LE(std::abs(darkest.lightness() - t.text.toQColor().lightness()), 24) << darkest.name().toStdString();
}

TEST_F(Fields, PasswordFieldsAreOneLineWhateverTheirMaximum) {
  auto* field = place(new TyTextField(TyTextLines{.maxLines = 8, .obscureText = true}), {10, 10, 300, 40});
  // Masking needs a QLineEdit, since QPlainTextEdit has no echo mode; obscureText therefore
  // overrides the maximum of 8.
  ASSERT_NE(field->editor(), nullptr);
  EXPECT_EQ(field->multiLineEditor(), nullptr);
  EXPECT_EQ(field->editor()->echoMode(), QLineEdit::Password);
}

TEST_F(Fields, EnterInADialogBreaksTheLineOfAMultiLineFieldAndRunsTheDefaultFromAOneLineOne) {
  int saved = 0;
  auto* opener = place(new QPushButton("open"), {700, 10, 80, 30});
  auto* d = new TyDialog("Edit note", TyDialogSize::small);
  d->setActions({{"Save", [&] { ++saved; }, TyButtonKind::primary, true}});
  auto* content = new QWidget;
  auto* name = new TyTextField(content);
  name->setGeometry(0, 0, 300, 40);
  auto* note = new TyTextField(TyTextLines{.maxLines = 8, .minLines = 3}, content);
  note->setGeometry(0, 50, 300, 100);
  // No layout sizes the content, so the minimum must cover both hand-placed fields; the lower one
  // ends at 50 + 100 = 150.
  content->setMinimumSize(300, 160);
  d->setContent(content);
  TyDialog::open(opener, d, [](const QVariant&) {});
  settle();
  note->multiLineEditor()->setFocus();
  QTest::keyClicks(note->multiLineEditor(), "first");
  QTest::keyClick(note->multiLineEditor(), Qt::Key_Return);
  // Return and the keypad's Enter are different keys in Qt. Both must break the line, which is why
  // an empty line stands between "first" and "third".
  QTest::keyClick(note->multiLineEditor(), Qt::Key_Enter, Qt::KeypadModifier);
  QTest::keyClicks(note->multiLineEditor(), "third");
  // Checked before the one-line field is used, so the single save counted at the end can only come
  // from there.
  EXPECT_EQ(saved, 0);
  EXPECT_EQ(note->text(), "first\n\nthird");
  name->editor()->setFocus();
  QTest::keyClick(name->editor(), Qt::Key_Return);
  EXPECT_EQ(saved, 1);
}

TEST_F(Fields, SearchFieldButtonActivatesByClickEnterAndSpaceAndTakesNoText) {
  int activated = 0;
  auto* before = place(new QLineEdit, {10, 10, 100, 30});
  auto* b = place(new TySearchFieldButton("Search pages", [&] { ++activated; }), {10, 60, 320, 32});
  b->setObjectName("new-tab-search");
  b->setShortcut(TyShortcut::primary(Qt::Key_K));
  settle();
  EXPECT_EQ(b->height(), 32);
  EXPECT_EQ(b->cursor().shape(), Qt::IBeamCursor);
  EXPECT_EQ(a11y(b)->role(), QAccessible::Button);
  EXPECT_EQ(a11y(b)->text(QAccessible::Name), "Search pages");
  EXPECT_TRUE(b->findChildren<QLineEdit*>().isEmpty());  // nothing to type into, no clear button
  for (auto* child : b->findChildren<QWidget*>()) EXPECT_EQ(dynamic_cast<TyIconButton*>(child), nullptr);

  // Focus starts in the line edit, so that a click which took it would show, and so that Tab from
  // there leads to the button.
  before->setFocus();
  QTest::mouseClick(b, Qt::LeftButton);
  EXPECT_EQ(activated, 1);
  EXPECT_TRUE(before->hasFocus());  // a click does not take the focus
  QTest::keyClick(before, Qt::Key_Tab);
  ASSERT_TRUE(b->hasFocus());  // a Tab stop
  EXPECT_EQ(b->look().borderWidth, 2);
  EXPECT_EQ(b->look().border, FwTheme::defaultLight().accent);
  QTest::keyClick(b, Qt::Key_Return);
  QTest::keyClick(b, Qt::Key_Space);
  // One click, one Return and one Space make 3; the letters typed next must leave the count alone.
  EXPECT_EQ(activated, 3);
  QTest::keyClicks(b, "abc");
  EXPECT_EQ(activated, 3);

  // The semantic label replaces the visible text as the accessible name.
  b->setSemanticLabel("Open search");
  EXPECT_EQ(a11y(b)->text(QAccessible::Name), "Open search");
  QTest::mouseMove(b, {50, 10});
  // The enter event is sent straight to the button, so the hover state does not depend on the
  // platform producing one for the simulated move.
  QEnterEvent enter(QPointF(50, 10), b->mapToGlobal(QPointF(50, 10)), b->mapToGlobal(QPointF(50, 10)));
  QApplication::sendEvent(b, &enter);
  EXPECT_EQ(b->look().fill, TyLooks::composite(TyColors::hoverOverlay(FwTheme::defaultLight()),
                                               FwTheme::defaultLight().background));
}

}  // namespace
