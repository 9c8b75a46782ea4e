// Shows a button, a checkbox, a list row, a disclosure, a menu button, a tab
// bar, an open context menu and a dialog on a real display, so that an
// assistive-technology reader can look for them and use their actions;
// quits by itself after a while.
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include "kits/fenwyk/app_theme.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_context_menu.h"
#include "kits/tessary/ui/ty_dialog.h"
#include "kits/tessary/ui/ty_disclosure.h"
#include "kits/tessary/ui/ty_form_controls.h"
#include "kits/tessary/ui/ty_list_row.h"
#include "kits/tessary/ui/ty_menu_button.h"
#include "kits/tessary/ui/ty_tab_bar.h"

using namespace vellumo::kits;

// Lays the controls out in one window under the light default theme, and 300 ms after showing it
// opens a dialog and a context menu over them. The handlers do nothing except where a control
// needs its new value written back. The first argument sets the running time in seconds, 20 when
// absent.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("tessary-atspi-probe"));
  QWidget window;
  window.setWindowTitle(QStringLiteral("Probe"));
  window.resize(800, 600);
  AppTheme::provide(&window, AppTheme::data(FwBrightness::light, FwTheme::defaultLight()));
  auto* save = new TyButton(QStringLiteral("Save page"), TyButtonKind::primary, &window);
  // An empty handler still matters: a button without one counts as disabled and would offer no
  // working action.
  save->setOnPressed([] {});
  save->setGeometry(20, 20, 120, 32);
  auto* box = new TyCheckbox(QStringLiteral("Include attachments"), &window);
  // The checkbox reports the next value but does not take it over, so without this write-back an
  // action on it would change nothing.
  box->setOnChanged([box](bool v) { box->setValue(v); });
  box->setValue(true);
  box->setGeometry(20, 70, 260, 28);
  auto* row = new TyListRow(QStringLiteral("Meeting notes"), &window);
  row->setSubtitle(QStringLiteral("Edited today"));
  row->setOnTap([] {});
  row->setMenuItems({TyMenuItem{.label = QStringLiteral("Rename"), .onSelected = [] {}}});
  row->setGeometry(20, 110, 260, 44);
  auto* favourites = new TyDisclosure(QStringLiteral("Favourites"), &window);
  favourites->setCollapsed(true);
  // Here the handler gets no value, so it flips the current state itself.
  favourites->setOnToggle([favourites] { favourites->setCollapsed(!favourites->isCollapsed()); });
  favourites->setGeometry(20, 160, 260, 28);
  auto* account = new TyMenuButton(QStringLiteral("Ana Lima"), &window);
  account->setSecondaryText(QStringLiteral("ana@example.org"));
  account->setOnPressed([](QPointF) {});
  account->setGeometry(20, 200, 260, 40);
  auto* tabs = new TyTabBar(&window);
  tabs->setTabs({{QStringLiteral("Properties"), FwIcons::info, {}}, {QStringLiteral("Comments"), FwIcons::chatBubble, {}},
                 {QStringLiteral("Links"), FwIcons::link, {}}});
  tabs->setOnSelect([tabs](int i) { tabs->setSelectedIndex(i); });
  tabs->setGeometry(20, 250, 400, 32);
  window.show();
  // Capturing by reference holds, because main() is still inside app.exec() when the timer fires
  // and `save` is alive.
  QTimer::singleShot(300, [&] {
    auto* d = new TyDialog(QStringLiteral("Delete page?"), TyDialogSize::small);
    d->setMessage(QStringLiteral("It moves to the trash."));
    d->setActions({{QStringLiteral("Cancel"), [] {}, TyButtonKind::secondary, false}});
    TyDialog::open(save, d);
    TyContextMenu::show(save, {TyMenuItem{.label = QStringLiteral("Rename page"), .onSelected = [] {}}},
                        save->mapToGlobal(QPoint(0, 40)));
  });
  // toInt() gives 0 for text that is not a number, and the program then quits as soon as the event
  // loop runs, before the dialog opens.
  const int seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20;
  QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
  return app.exec();
}
