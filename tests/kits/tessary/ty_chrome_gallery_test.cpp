// A gallery of the panel chrome and the further text field forms in the
// light and dark defaults: the header bar, the tabbed panel, the thin
// scrollbar, the empty state, the loading list mid-shimmer, multi-line
// fields and the search field button at rest, hovered, pressed, focused
// (keyboard mode) and disabled. Written as PNGs (into $VELLUMO_GALLERY_DIR
// when set) for review.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollBar>

#include "kits/fenwyk/app_theme.h"
#include "kits/runtime/keyboard_mode.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_empty_state.h"
#include "kits/tessary/ui/ty_header_bar.h"
#include "kits/tessary/ui/ty_kit_time.h"
#include "kits/tessary/ui/ty_scrollbar.h"
#include "kits/tessary/ui/ty_skeleton_list.h"
#include "kits/tessary/ui/ty_tabbed_panel.h"
#include "kits/tessary/ui/ty_text_field.h"
#include "gallery_support.h"
#include "support/manual_time.h"

using namespace vellumo::kits;
using namespace std::chrono_literals;

namespace {

using gallery::outDir;

// Makes a label in the theme's secondary text colour through its palette. With a null parent the
// label belongs to no widget yet, which is how the panels below get their bodies. It is not shown
// here: a label made before window.show() appears with its window.
QLabel* caption(const QString& text, const FwTheme& theme, QWidget* parent, QPoint at) {
  auto* label = new QLabel(text, parent);
  QPalette lp = label->palette();
  lp.setColor(QPalette::WindowText, theme.textSecondary.toQColor());
  label->setPalette(lp);
  label->move(at);
  return label;
}

TEST(TyChromeGallery, PanelChromeAndFieldsInBothThemes) {
  vellumo::testing::ManualClock clock;
  vellumo::testing::ManualTimerSource timers(clock);
  // The kit now takes its time from these two locals, so animations stand still until
  // timers.advance(). Both pointers are taken out again at the end of the test, before the locals
  // go out of scope.
  TyKitTime::install(&clock, &timers);
  // The window lives for one pass and takes its child widgets with it, so the second theme starts
  // from fresh controls.
  for (const gallery::Themed& th : gallery::bothThemes()) {
    QWidget window;
    window.resize(980, 760);
    gallery::paintIn(window, th);

    // Left: a header bar, a tabbed panel and an empty state.
    caption("header bar", th.theme, &window, {10, 6});
    auto* header = new TyHeaderBar("Backlinks of a page with a rather long title that runs out", &window);
    auto* back = new TyIconButton(FwIcons::close, "Back");
    back->setOnPressed([] {});
    auto* more = new TyIconButton(FwIcons::search, "Search");
    more->setOnPressed([] {});
    header->setLeading({back});
    header->setTrailing({more});
    header->setGeometry(10, 26, 440, 44);

    caption("tabbed panel", th.theme, &window, {10, 80});
    auto* body = caption("Panel content", th.theme, nullptr, {});
    auto* panel = new TyTabbedPanel(body, [] {}, &window);
    panel->setTitle("Properties");
    panel->setGeometry(10, 100, 215, 130);
    auto* tabbedBody = caption("Comments", th.theme, nullptr, {});
    auto* tabbed = new TyTabbedPanel(tabbedBody, [] {}, &window);
    tabbed->setTabs({{"Properties", FwIcons::info, {}}, {"Comments", FwIcons::chatBubble, TyPanelTab::badgeOf(3)}, {"Links", FwIcons::link, {}}});
    // Index 1 is "Comments", the tab with the badge of 3, and the body made above carries the same
    // word.
    tabbed->setSelectedIndex(1);
    tabbed->setGeometry(235, 100, 215, 130);

    caption("empty state", th.theme, &window, {10, 240});
    auto* empty = new TyEmptyState("Couldn’t open the page", &window);
    empty->setIcon(FwIcons::warning);
    empty->setMessage("It may have been moved to the trash on another device.");
    auto* retry = new TyButton("Try Again", TyButtonKind::primary);
    retry->setOnPressed([] {});
    auto* goBack = new TyButton("Back", TyButtonKind::secondary);
    goBack->setOnPressed([] {});
    empty->setActions({retry, goBack});
    empty->setGeometry(10, 260, 440, 250);

    caption("loading list", th.theme, &window, {10, 520});
    auto* skeleton = new TySkeletonList(6, &window);
    skeleton->setGeometry(10, 540, 440, 180);

    // Right: the search field button in each state, multi-line fields and
    // a list with the thin scrollbar shown.
    const char* states[] = {"rest", "hovered", "pressed", "focused", "disabled"};
    std::vector<TySearchFieldButton*> searches;
    for (int s = 0; s < 5; ++s) {
      caption(QString::fromLatin1(states[s]), th.theme, &window, {480, 32 + s * 40});
      // An empty std::function leaves the button without a callback, which makes it the disabled
      // one. The others get a handler that does nothing.
      auto* b = new TySearchFieldButton("Search pages", s == 4 ? std::function<void()>() : [] {}, &window);
      b->setShortcut(TyShortcut::primary(Qt::Key_K));
      b->setGeometry(560, 26 + s * 40, 300, 32);
      // Kept by index, because hover, press and focus are applied much further down.
      searches.push_back(b);
    }
    caption("multi-line field: rest, error, disabled", th.theme, &window, {480, 232});
    auto* note = new TyTextField(TyTextLines{.maxLines = 8, .minLines = 3}, &window);
    note->setPlaceholder("Add a description");
    note->setGeometry(480, 252, 230, 100);
    auto* withText = new TyTextField(TyTextLines{.maxLines = 8, .minLines = 3}, &window);
    withText->setText("First line\nSecond line of the note\nThird\nFourth");
    withText->setErrorText("Keep it under 200 characters");
    withText->setGeometry(720, 252, 250, 140);
    auto* disabledNote = new TyTextField(TyTextLines{.maxLines = 8, .minLines = 3}, &window);
    disabledNote->setText("Read only");
    disabledNote->setEnabled(false);
    disabledNote->setGeometry(480, 400, 230, 100);
    caption("focused", th.theme, &window, {720, 402});
    auto* focusedNote = new TyTextField(TyTextLines{.maxLines = 8, .minLines = 3}, &window);
    focusedNote->setText("Typing here");
    focusedNote->setGeometry(720, 420, 250, 100);

    caption("thin scrollbar", th.theme, &window, {480, 520});
    auto* list = new QListWidget(&window);
    list->setFrameShape(QFrame::NoFrame);
    QPalette lpal = list->palette();
    lpal.setColor(QPalette::Base, th.theme.background.toQColor());
    lpal.setColor(QPalette::Text, th.theme.text.toQColor());
    list->setPalette(lpal);
    // Two hundred rows are far more than 180 pixels can show, so there is something to scroll.
    for (int i = 0; i < 200; ++i) list->addItem(QStringLiteral("Page %1").arg(i + 1));
    TyScrollbar::decorate(list);
    list->setGeometry(480, 540, 300, 180);

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    gallery::settle();
    // The height a field wants is read once the window is laid out, and it replaces the
    // provisional 100 or 140 given above. The width stays.
    for (auto* f : {note, withText, disabledNote, focusedNote}) f->resize(f->width(), f->sizeHint().height());
    // Moves the list away from its top, so the scrollbar is pictured in the middle of its range.
    list->verticalScrollBar()->setValue(60);
    // The enter event goes straight to the button, so the hover does not depend on where the real
    // pointer is.
    QEnterEvent enter(QPointF(20, 10), QPointF(20, 10), QPointF(20, 10));
    QApplication::sendEvent(searches[1], &enter);
    // The button is held down across the grab and released only after the picture is complete.
    QTest::mousePress(searches[2], Qt::LeftButton, {}, {20, 10});
    KeyboardMode::set(true);
    searches[3]->setFocus(Qt::TabFocusReason);
    // Time moves once for everything: the fades begun by the enter, press and focus events get 500
    // ms to end, and the loading list is caught in the same instant.
    timers.advance(500ms);  // fills settled; the shimmer a third of the way
    // One widget at a time can hold the focus, so the picture is taken in two steps. This grab has
    // the search button focused. Then the focus moves to the text field, and that field alone is
    // drawn over its own place in the image.
    QImage shot = window.grab().toImage();
    focusedNote->multiLineEditor()->setFocus(Qt::TabFocusReason);
    gallery::settle();
    {
      // The field is a direct child of the window, so its pos() is also its place in the grabbed
      // image. The inner scope ends the painter before the image is saved.
      QPainter p(&shot);
      focusedNote->render(&p, focusedNote->pos());
    }
    // The mode is shared state, so it is switched off before the next theme's controls are made.
    KeyboardMode::set(false);
    QTest::mouseRelease(searches[2], Qt::LeftButton, {}, {20, 10});
    // The theme's name is part of the file name, so the second pass does not overwrite the first.
    ASSERT_TRUE(shot.save(outDir() + QStringLiteral("/tessary-chrome-%1.png").arg(QLatin1String(th.name))));
  }
  TyKitTime::install(nullptr, nullptr);
}

}  // namespace
