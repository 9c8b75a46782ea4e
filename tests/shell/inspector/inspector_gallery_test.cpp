// A gallery of the inspector in the light and dark defaults, over a real
// database: each tab of a page with subpages, mentions and attachments, the
// empty lists, and a collection's two tabs. Written as PNGs (into
// $VELLUMO_GALLERY_DIR when set) for review; the test checks that no tab
// of a loaded page is a blank area.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/ui/ty_tab_bar.h"
#include "kits/tessary/ui/ty_tabbed_panel.h"
#include "shell/inspector/ui/inspector_panel.h"
#include "model/blocks/inline_content.h"
#include "inspector_fixture.h"

namespace vellumo {
namespace {

using kits::FwBrightness;
using kits::FwTheme;

// Without the variable the pictures go into a temporary directory that is static, so calls share
// one folder, and it is deleted with its contents when the process ends. A directory named by the
// variable is created if needed and stays.
QString galleryDir() {
  static QTemporaryDir temp;
  const QString env = qEnvironmentVariable("VELLUMO_GALLERY_DIR");
  if (env.isEmpty()) return temp.path();
  QDir().mkpath(env);
  return env;
}

// One pass handles what is already queued; work posted by those handlers, such as a layout or a
// resumed coroutine, may need a later pass. No time is waited for, so a running animation is not
// finished here.
void settleGallery() {
  for (int i = 0; i < 30; ++i) QCoreApplication::processEvents();
}

// Visible widgets drawn inside the content: a blank area has none.
int visibleParts(const QWidget* content) {
  // The search is recursive, so nested widgets count too, while `content` itself does not.
  // isVisibleTo ignores whether the window is on screen but still leaves out a child whose parent
  // inside the content is hidden.
  int parts = 0;
  for (const QWidget* child : content->findChildren<QWidget*>()) {
    if (child->isVisibleTo(content)) ++parts;
  }
  return parts;
}

class InspectorGallery : public testing::InspectorTest {
 protected:
  // The panel has two owners, the returned pointer and its parent window, so the pointer must go
  // first: callers declare the window before the panel. The wait ends on `ready` alone, so `uid`
  // must name a page that exists.
  std::unique_ptr<InspectorPanel> shown(QWidget& window, const std::string& uid, int tab) {
    auto panel = std::make_unique<InspectorPanel>(
        uid, tab, InspectorPanelCallbacks{},
        InspectorPanelParts{.controller = controllerFor(uid), .database = sharedDatabase()}, &window);
    // The window has no layout, so the panel takes its size here once; the window has to be
    // resized before this call.
    panel->setGeometry(window.rect());
    panel->show();
    window.show();
    waitUntil([&] { return panel->controller().state().status == InspectorStatus::ready; });
    settleGallery();
    return panel;
  }
  void shoot(QWidget& window, const QString& name) {
    // The tab bar eases its colours; the picture shows where they end.
    QTest::qWait(400);
    settleGallery();
    EXPECT_TRUE(window.grab().toImage().save(galleryDir() + "/inspector-" + name + ".png"));
  }
};

TEST_F(InspectorGallery, EveryTabInBothThemes) {
  const Page home = makePage("Company handbook");
  const Page team = makePage("Engineering", home.uid);
  const Page page = makePage("Release process", team.uid);
  addBlocks(page.uid, {InlineContent::fromText("How a version gets from the main branch to the people who use it."),
                       InlineContent::fromText("Freeze, test, tag, ship.")});
  makePage("Checklist", page.uid);
  makePage("", page.uid);
  makePage("Hotfixes", page.uid);
  const Page planning = makePage("Quarterly planning");
  addMention(planning.uid, page.uid, "Every launch follows the ",
             " so that nobody has to remember the steps by heart, and the on-call person knows what was shipped, when "
             "it was shipped and by whom.");
  const Page retro = makePage("");
  addMention(retro.uid, page.uid, "Look again at ", "");
  // 3,145,728 + 204,800 = 3,350,528 bytes, about 3.2 MB, so the size shown is not a round number
  // of megabytes.
  addAttachment(page.uid, 3 * 1024 * 1024 + 200 * 1024);
  const Page table = makeCollection("Reading list");
  const Page entry = makeEntry(table, "Designing Data-Intensive Applications");
  const Page lonely = makePage("Loose note");

  for (const auto& [themeName, brightness, theme] :
       {std::tuple{"light", FwBrightness::light, &FwTheme::defaultLight()},
        std::tuple{"dark", FwBrightness::dark, &FwTheme::defaultDark()}}) {
    SCOPED_TRACE(themeName);
    QWidget window;
    // The theme sits on the window before a panel is created, so the panel can find it through its
    // parent from the start.
    kits::AppTheme::provide(&window, kits::AppTheme::data(brightness, *theme));
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, theme->background.toQColor());
    window.setPalette(palette);
    window.resize(300, 560);
    const QString suffix = QString("-") + themeName;
    {
      // The braces end the panel's life before the next one is made, so a picture holds one panel
      // at a time. `names` follows the tab order, since the loop index picks both the tab and the
      // file name.
      const auto panel = shown(window, page.uid, 0);
      const char* names[] = {"info", "subpages", "mentions", "local-map"};
      for (int tab = 0; tab < 4; ++tab) {
        QTest::mouseClick(panel->tabbedPanel()->tabBar()->tab(tab), Qt::LeftButton);
        settleGallery();
        EXPECT_GT(visibleParts(panel->content()), 0) << names[tab];
        shoot(window, names[tab] + suffix);
      }
    }
    {
      const auto panel = shown(window, lonely.uid, 1);
      shoot(window, "subpages-empty" + suffix);
      QTest::mouseClick(panel->tabbedPanel()->tabBar()->tab(2), Qt::LeftButton);
      shoot(window, "mentions-empty" + suffix);
    }
    {
      const auto panel = shown(window, entry.uid, 0);
      shoot(window, "entry-info" + suffix);
    }
    {
      // A collection has no tab 3, so the panel falls back to Info, which is what the first
      // picture shows before the click on tab 1.
      const auto panel = shown(window, table.uid, 3);
      shoot(window, "collection-info" + suffix);
      QTest::mouseClick(panel->tabbedPanel()->tabBar()->tab(1), Qt::LeftButton);
      settleGallery();
      EXPECT_GT(visibleParts(panel->content()), 0);
      shoot(window, "collection-properties" + suffix);
    }
  }
}

}  // namespace
}  // namespace vellumo
