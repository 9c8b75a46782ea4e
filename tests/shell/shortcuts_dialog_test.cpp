// The workspace's keyboard shortcuts dialog over a real window: every
// section in order with its rows, and the filter narrowing them.
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "support/settle_events.h"
#include "kits/fenwyk/app_theme.h"
#include "kits/tessary/ui/ty_kit_time.h"
#include "kits/tessary/ui/ty_shortcuts_dialog.h"
#include "kits/tessary/ui/ty_text_field.h"
#include "shell/ui/shortcuts_dialog.h"
#include "support/manual_time.h"

namespace vellumo {
namespace {

TEST(ShortcutsDialog, ListsEverySectionInOrderAndFiltersByDescription) {
  testing::ManualClock clock;
  testing::ManualTimerSource timers{clock};
  kits::TyKitTime::install(&clock, &timers);
  QWidget window;
  window.resize(1200, 800);
  kits::AppTheme::provide(&window, kits::AppTheme::data(kits::FwBrightness::light, kits::FwTheme::defaultLight()));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  const ShellTexts texts = ShellTexts::load(Locale{"en", ""});
  kits::TyShortcutsDialog* dialog = WorkspaceShell::showShortcuts(&window, texts);
  testing::settleEvents();
  ASSERT_NE(dialog, nullptr);
  const QStringList lines = dialog->shownLines();
  QStringList titles;
  for (const char* title : {"File", "Edit", "Format", "View", "Page", "Help"}) {
    EXPECT_TRUE(lines.contains(title)) << title;
    titles << QString::number(lines.indexOf(title));
  }
  // In order, and every row of the sections is there.
  for (int i = 1; i < titles.size(); ++i) EXPECT_LT(titles[i - 1].toInt(), titles[i].toInt());
  EXPECT_EQ(lines.size(), 6 + 9 + 7 + 23 + 24 + 2 + 1);
  EXPECT_EQ(lines.first(), "File");
  EXPECT_TRUE(lines.contains("Go to tab 8"));
  EXPECT_TRUE(lines.contains("Heading 3"));

  dialog->filterField()->editor()->setText("  TAB ");
  testing::settleEvents();
  const QStringList filtered = dialog->shownLines();
  EXPECT_EQ(filtered.first(), "File");
  EXPECT_TRUE(filtered.contains("New Tab"));
  EXPECT_TRUE(filtered.contains("Go to the last tab"));
  EXPECT_FALSE(filtered.contains("Edit"));  // no row of Edit mentions a tab
  EXPECT_FALSE(filtered.contains("New page"));
  dialog->close();
  testing::settleEvents();
  kits::TyKitTime::install(nullptr, nullptr);
}

}  // namespace
}  // namespace vellumo
