// Pictures of the slash menu for looking at (not a test): the unfiltered
// menu with its five sections and the menu filtered by "h" with the second
// row highlighted, in the light and dark default themes, saved into the
// folder given as the first argument.
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>

#include "editor/input/slash_item_text.h"
#include "editor/input/ui/slash_menu.h"
#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_config.h"
#include "l10n/locale.h"

using namespace vellumo;
using namespace vellumo::kits;

namespace {

void slashShotWait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

bool slashShot(FwBrightness brightness, const QString& query, const QString& path) {
  const auto core = VellumoCoreLocalizations::load(Locale::parse("en"));
  const auto app = AppLocalizations::load(Locale::parse("en"));
  QWidget window;
  const FwTheme& theme = brightness == FwBrightness::dark ? FwTheme::defaultDark() : FwTheme::defaultLight();
  AppTheme::provide(&window, AppTheme::data(brightness, theme));
  FwConfig::provide(&window, FwConfig::appRoot(FwFontFamily::notoSans));
  window.setPalette(AppTheme::data(brightness, theme).palette());
  window.setAutoFillBackground(true);
  window.resize(340, 380);
  SlashMenuState state([&](SlashAction a) { return SlashItemText::of(core, app, a); },
                       [&](SlashSection s) { return SlashItemText::sectionLabel(core, s); }, core.slashNoBlockFound());
  auto* menu = new SlashMenu(std::move(state), {}, app.insertBlock(), &window);
  menu->move(30, 30);
  menu->setQuery(query);
  if (!query.isEmpty()) {
    const QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    menu->handleKey(down);
  }
  window.show();
  slashShotWait(300);
  return window.grab().save(path);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
  QDir().mkpath(folder);
  bool ok = true;
  for (const auto& [name, brightness] : {std::pair{"light", FwBrightness::light}, std::pair{"dark", FwBrightness::dark}}) {
    const QString suffix = QString("-") + name + ".png";
    ok = slashShot(brightness, QString(), folder + "/slash-menu" + suffix) && ok;
    ok = slashShot(brightness, QStringLiteral("h"), folder + "/slash-menu-filtered" + suffix) && ok;
  }
  return ok ? 0 : 1;
}
