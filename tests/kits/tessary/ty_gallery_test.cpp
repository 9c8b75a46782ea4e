// A gallery of the desktop controls in the light and dark defaults, at rest,
// hovered, pressed, focused (keyboard mode) and disabled, written as PNGs
// (into $VELLUMO_GALLERY_DIR when set) for review; a dialog and a menu in
// German, Japanese and Russian must show their texts whole.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include "gallery_support.h"
#include "kits/fenwyk/app_theme.h"
#include "kits/runtime/keyboard_mode.h"
#include "kits/runtime/ui/overlay_host.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_context_menu.h"
#include "kits/tessary/ui/ty_dialog.h"
#include "kits/tessary/ui/ty_form_controls.h"
#include "kits/tessary/ui/ty_menu_popup.h"
#include "kits/tessary/ui/ty_kit_time.h"
#include "kits/tessary/ui/ty_text_field.h"
#include "gallery_support.h"
#include "support/manual_time.h"

using namespace vellumo::kits;
using namespace vellumo::kits::gallery;

namespace {


// Each theme gets one window with a column per state and eight controls per column. The controls
// are stored column by column, so a control's index divided by 8 gives its state; adding a control
// to the column means changing every index range below.
TEST(TyGallery, EveryControlInEveryStateAndBothThemes) {
  vellumo::testing::ManualClock clock;
  vellumo::testing::ManualTimerSource timers(clock);
  // The kit's time now comes from these two locals, so they must be uninstalled before they go out
  // of scope.
  TyKitTime::install(&clock, &timers);
  for (const Themed& th : bothThemes()) {
    QWidget window;
    prepareWindow(window, th, {760, 420});
    const char* states[] = {"rest", "hovered", "pressed", "focused", "disabled"};
    std::vector<TyInteractive*> all;
    for (int s = 0; s < 5; ++s) {
      // Columns start at 10, 160, 310, 460 and 610, so the last search field, 140 wide, ends at
      // 750 inside the 760 window.
      const int x = 10 + s * 150;
      auto* primary = new TyButton(QStringLiteral("Save"), TyButtonKind::primary, &window);
      auto* secondary = new TyButton(QStringLiteral("Cancel"), TyButtonKind::secondary, &window);
      auto* text = new TyButton(QStringLiteral("Undo"), TyButtonKind::text, &window);
      auto* icon = new TyIconButton(FwIcons::close, QStringLiteral("Close"), &window);
      auto* box = new TyCheckbox(QStringLiteral("Attachments"), &window);
      auto* radio = new TyRadio(QStringLiteral("Weekly"), &window);
      auto* sw = new TySwitch(QStringLiteral("Sync"), &window);
      auto* chip = new TyFilterChip(QStringLiteral("Archived"), &window);
      // Even columns (rest, pressed, disabled) are shown switched on, odd ones (hovered, focused)
      // switched off, so one picture holds both values.
      box->setValue(s % 2 == 0);
      radio->setSelected(s % 2 == 0);
      sw->setValue(s % 2 == 0);
      chip->setChipSelected(s % 2 == 0);
      std::vector<TyInteractive*> column{primary, secondary, text, icon, box, radio, sw, chip};
      int y = 30;
      for (auto* c : column) {
        // The missing callback is all that sets the disabled column's controls apart; setEnabled
        // is called only on the search field.
        if (s != 4) {
          // Each control type has its own setter for its callback, so the concrete type has to be
          // found first.
          if (auto* b = dynamic_cast<TyButton*>(c)) b->setOnPressed([] {});
          else if (auto* ib = dynamic_cast<TyIconButton*>(c)) ib->setOnPressed([] {});
          else if (auto* cb = dynamic_cast<TyCheckbox*>(c)) cb->setOnChanged([](bool) {});
          else if (auto* rb = dynamic_cast<TyRadio*>(c)) rb->setOnChosen([] {});
          else if (auto* sb = dynamic_cast<TySwitch*>(c)) sb->setOnChanged([](bool) {});
          else if (auto* fc = dynamic_cast<TyFilterChip*>(c)) fc->setOnChanged([](bool) {});
        }
        const QSize hint = c->sizeHint();
        // Controls smaller than 28 are widened to it. Rows are 40 apart from 30 on, so after eight
        // controls the search field sits at 350.
        c->setGeometry(x, y, std::max(hint.width(), 28), std::max(hint.height(), 28));
        y += 40;
        all.push_back(c);
      }
      auto* label = new QLabel(QString::fromLatin1(states[s]), &window);
      QPalette lp = label->palette();
      lp.setColor(QPalette::WindowText, th.theme.textSecondary.toQColor());
      label->setPalette(lp);
      label->move(x, 6);
      // The field is not added to the list, so it gets no hover, press or focus below; its error
      // and disabled looks are set directly.
      auto* field = new TySearchField(QStringLiteral("Search"), &window);
      field->setGeometry(x, y, 140, 32);
      if (s == 4) field->setEnabled(false);
      if (s == 1) field->setErrorText(QStringLiteral("Required"));
      // The hint is read again after the error and enabled state are set, so the height can take
      // them into account.
      field->resize(140, field->sizeHint().height());
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Focus (and with it the rings) needs the active window on a real display.
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    // Each column shows one state: hover and press by real events.
    for (std::size_t i = 0; i < all.size(); ++i) {
      // Indexes 0 to 7 are at rest, 8 to 15 hovered, 16 to 23 pressed, 24 to 31 focused and 32 to
      // 39 disabled.
      const int s = int(i / 8);
      if (s == 1) {
        QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(all[i], &e);
      } else if (s == 2) {
        // The press is left without a release, so the control is still held down when the window
        // is grabbed.
        QTest::mousePress(all[i], Qt::LeftButton, {}, {3, 3});
      }
    }
    // Moves the manual clock on by 300 ms, so that timed changes started by the events can
    // progress without a real wait.
    timers.advance(std::chrono::milliseconds(300));
    // Grabbed before the focus column is handled, because only one widget can hold the focus at a
    // time; those eight are drawn over this picture one by one.
    QImage shot = window.grab().toImage();
    KeyboardMode::set(true);
    for (std::size_t i = 24; i < 32; ++i) {
      all[i]->setFocus(Qt::TabFocusReason);
      // The painter lives for one pass only, since an image can have just one active painter;
      // drawing at the control's own position covers its unfocused picture.
      QPainter p(&shot);
      all[i]->render(&p, all[i]->pos());
    }
    // The mode is global, so it is switched off again before the next theme's controls are
    // grabbed.
    KeyboardMode::set(false);
    const QString path = outDir() + QStringLiteral("/tessary-controls-%1.png").arg(QLatin1String(th.name));
    ASSERT_TRUE(shot.save(path));
    // Ends the presses from above while the controls still exist; the window and its children are
    // destroyed at the end of this pass.
    for (std::size_t i = 16; i < 24; ++i) QTest::mouseRelease(all[i], Qt::LeftButton, {}, {3, 3});
  }
  TyKitTime::install(nullptr, nullptr);
}

TEST(TyGallery, DialogAndMenuTextsFitInGermanJapaneseAndRussian) {
  struct Texts {
    const char* lang;
    QString title, message, confirm, cancel, item1, item2;
  };
  const Texts langs[] = {
      {"de", QStringLiteral("Ohne Speichern verlassen?"),
       QStringLiteral("Deine Änderungen wurden noch nicht gespeichert. Um sie zu speichern, klicke auf Aktualisieren."),
       QStringLiteral("Ohne Speichern verlassen"), QStringLiteral("Weiter bearbeiten"),
       QStringLiteral("In neuem Tab öffnen"), QStringLiteral("Verschieben nach …")},
      {"ja", QStringLiteral("保存せずに終了しますか？"), QStringLiteral("変更はまだ保存されていません。保存するには「更新」をクリックしてください。"),
       QStringLiteral("保存せずに終了"), QStringLiteral("編集を続ける"), QStringLiteral("新しいタブで開く"), QStringLiteral("移動先…")},
      {"ru", QStringLiteral("Выйти без сохранения?"),
       QStringLiteral("Ваши изменения ещё не сохранены. Чтобы сохранить их, нажмите «Обновить»."),
       QStringLiteral("Выйти без сохранения"), QStringLiteral("Продолжить редактирование"),
       QStringLiteral("Открыть в новой вкладке"), QStringLiteral("Переместить в…")},
  };
  for (const auto& t : langs) {
    QWidget window;
    window.resize(900, 600);
    AppTheme::provide(&window, AppTheme::data(FwBrightness::light, FwTheme::defaultLight()));
    auto* opener = new QWidget(&window);
    opener->setGeometry(20, 20, 10, 10);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* d = TyConfirmDialog::open(opener, t.title, t.message, t.confirm, t.cancel, {});
    settle();
    // Every action button is at least as wide as its label needs.
    for (auto* b : d->actionButtons()) EXPECT_GE(b->width(), b->sizeHint().width()) << t.lang;
    const auto labels = d->surface()->findChildren<QLabel*>();
    for (auto* l : labels) {
      // Hidden labels have no layout worth checking, and heightForWidth is meaningful only for
      // labels that wrap.
      if (!l->isVisible() || !l->wordWrap()) continue;
      // A label lower than the height its text needs at the current width would cut off its last
      // lines.
      EXPECT_GE(l->height(), l->heightForWidth(l->width())) << t.lang;
    }
    QImage dialogShot = window.grab().toImage();
    ASSERT_TRUE(dialogShot.save(outDir() + QStringLiteral("/tessary-dialog-%1.png").arg(QLatin1String(t.lang))));
    // The dialog is closed and settled before the manual clock is installed, so only the menu runs
    // on manual time.
    d->closeWithoutResult();
    settle();
    vellumo::testing::ManualClock clock;
    vellumo::testing::ManualTimerSource timers(clock);
    TyKitTime::install(&clock, &timers);
    // The menu in both default themes, over the theme's page.
    for (const Themed& th : {Themed{"", FwBrightness::light, FwTheme::defaultLight()},
                             Themed{"-dark", FwBrightness::dark, FwTheme::defaultDark()}}) {
      AppTheme::provide(&window, AppTheme::data(th.brightness, th.theme));
      QPalette page = window.palette();
      // The window paints itself from its palette, not from the provided theme, so the page colour
      // is set separately; the corner check below relies on it.
      page.setColor(QPalette::Window, th.theme.background.toQColor());
      window.setPalette(page);
      // The first item carries a shortcut and the second opens a submenu, so the width check
      // covers rows with more than a plain label.
      TyMenuPopup* menu = TyContextMenu::show(opener, {TyMenuItem{.label = t.item1, .onSelected = [] {}, .shortcut = TyShortcut::primary(Qt::Key_T)},
                                                       TyMenuDivider{}, TySubmenu{.label = t.item2, .items = {TyMenuItem{.label = t.item1}}}},
                                              opener->mapToGlobal(QPoint(0, 10)));
      ASSERT_NE(menu, nullptr);
      settle();
      timers.advance(std::chrono::milliseconds(300));
      // A row narrower than its natural width would have to shorten or clip its text.
      for (int i = 0; i < menu->rowCount(); ++i) EXPECT_LE(menu->row(i)->naturalWidth(false), menu->row(i)->width()) << t.lang;
      QImage menuShot = window.grab().toImage();
      // Around the panel only its shadow: the page shows through the margins.
      const QPoint corner = menu->geometry().topLeft() + QPoint(1, 1);
      // The point lies one pixel inside the popup's top left corner, where the widget reaches
      // beyond the visible panel. It must match the page exactly; a popup that filled its margins
      // would fail here.
      EXPECT_EQ(menuShot.pixelColor(corner).rgb(), th.theme.background.toQColor().rgb()) << t.lang << th.name;
      // The light theme's name is empty, so German gives tessary-menu-de.png and
      // tessary-menu-de-dark.png.
      ASSERT_TRUE(menuShot.save(outDir() + QStringLiteral("/tessary-menu-%1%2.png").arg(QLatin1String(t.lang), QLatin1String(th.name))));
      // The menu is closed and settled before the next theme opens its own, so two menus never
      // share a picture.
      menu->closeMenu();
      settle();
    }
    // Clock and timers belong to this pass of the language loop, so the kit must let go of them
    // before the pass ends.
    TyKitTime::install(nullptr, nullptr);
  }
}

}  // namespace
