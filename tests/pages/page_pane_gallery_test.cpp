// The page pane as a person sees it, over a real database, in the light
// and dark default themes: a single pane with the workspace's toolbar, the
// active pane of a split with its top line, and a page that is gone. The
// pictures go to VELLUMO_GALLERY_DIR (a temporary folder without it).
#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/ui/ty_button.h"
#include "page_pane_fixture.h"

namespace vellumo {
namespace {

using testing::awaitTask;

// Stores one sample page and saves a picture of it for each pane look in each theme, six files in
// all. The test writes the page's blocks through the fixture's saver and opens its table of
// contents, then builds a toolbar per look and hands both to a helper that shows a pane in a
// window of its own and grabs it. The pictures are not compared with earlier ones: the checks are
// that a body appears and that each file can be written.
QString galleryFolder() {
  // Static, so that the pictures of one run share a folder; it is deleted with them when the
  // program ends.
  static QTemporaryDir temp;
  const QString env = qEnvironmentVariable("VELLUMO_GALLERY_DIR");
  if (env.isEmpty()) return temp.path();
  QDir().mkpath(env);
  return env;
}

// The split pane's top line, as the workspace draws it over the header.
class TopLine final : public QWidget {
 public:
  TopLine(QColor color, QWidget* header) : QWidget(header), color_(color) {
    // The line lies over the header, so clicks must pass through it to the controls below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, header->width(), 2);
    header->installEventFilter(this);
    raise();
    // Qt leaves a child hidden when it is added to a parent already on screen, hence the explicit
    // call.
    show();
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) setGeometry(0, 0, parentWidget()->width(), 2);
    // False lets the header go on to handle its own events.
    return false;
  }
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), color_); }

 private:
  QColor color_;
};

class PagePaneGallery : public testing::PagePaneFixture {
 protected:
  void blocks(const Page& page) {
    struct Row {
      const char* type;
      const char* text;
      bool checked = false;
    };
    const std::vector<Row> rows = {
        {"heading1", "Spring planting"},
        {"paragraph", "The beds by the fence get the most sun, so the tomatoes go there this year."},
        {"heading2", "Seeds to buy"},
        {"bulleted", "Cherry tomatoes"},
        {"bulleted", "Sweet peas"},
        {"todo", "Order compost", true},
        {"todo", "Fix the water butt"},
        {"heading2", "Notes"},
        {"paragraph", "Frost is likely until the middle of April."},
    };
    BlockChanges changes{page.uid, {}, {}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
      Block block;
      block.uid = testing::numbered("gal", long(i));
      block.pageUid = page.uid;
      // Nine rows give the numbers 10 to 18, all two digits long, so sorting them as text keeps
      // the row order.
      block.sortKey = testing::numbered("a", 10 + long(i));
      block.type = rows[i].type;
      block.text = BlockText::fromJson(nlohmann::ordered_json::array({{{"t", rows[i].text}}}));
      // The last line ends in a light colour of the user's own.
      if (i + 1 == rows.size()) {
        // Replaces the single run set above: the two runs join to the same sentence, and only the
        // second carries the mark.
        block.text = BlockText::fromJson(nlohmann::ordered_json::array(
            {{{"t", "Frost is likely "}}, {{"t", "until the middle of April."}, {"m", {"hl:#FFF0A0"}}}}));
      }
      if (std::string(rows[i].type) == "todo") block.props = {{"checked", rows[i].checked}};
      changes.upserted.push_back(std::move(block));
    }
    // Waits for the save, so that the rows are stored before a pane reads them.
    awaitTask(saver->call(std::move(changes)));
  }

  PaneToolbar toolbar(bool single, const kits::FwTheme& theme) {
    PaneToolbar t;
    t.single = single;
    t.leading = [](QWidget* header) {
      return std::vector<QWidget*>{new kits::TyIconButton(kits::FwIcons::chevronLeft, "Hide Sidebar", header)};
    };
    // Captured by value, because the pane calls this after the function has returned.
    t.trailing = [single](QWidget* header) {
      std::vector<QWidget*> controls;
      if (!single) controls.push_back(new kits::TyIconButton(kits::FwIcons::close, "Close This Page", header));
      controls.push_back(new kits::TyIconButton(kits::FwIcons::chevronRight, "Show Panel", header));
      return controls;
    };
    if (!single) {
      const QColor line = theme.accent.toQColor();
      t.decorateHeader = [line](QWidget* header) { new TopLine(line, header); };
    }
    return t;
  }

  void shoot(const std::string& pageUid, const PaneToolbar& bar, const kits::FwTheme& theme, bool dark,
             const QString& name) {
    QWidget window;
    kits::AppTheme::provide(&window, kits::AppTheme::data(dark ? kits::FwBrightness::dark : kits::FwBrightness::light,
                                                          theme));
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, theme.background.toQColor());
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    PagePaneHooks hooks{.openPageMenu = [](QWidget*, const Page&, std::vector<kits::TyMenuEntry>) {}};
    // Declared after the window, so it is destroyed first and leaves its parent; the window would
    // otherwise delete an object on the stack.
    PagePane pane(deps(pageUid), std::move(hooks), {.pageUid = pageUid}, bar, &window);
    pane.setTheme(theme, dark);
    window.resize(960, 640);
    // The window has no layout, so the pane needs its size set by hand.
    pane.resize(960, 640);
    window.show();
    waitForBody(pane);
    // A body on screen can still have deferred work, which these passes let run before the grab.
    for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
    const QImage shot = window.grab().toImage();
    // The split look in the dark theme, for example, becomes pagepane-split-dark.png.
    EXPECT_TRUE(shot.save(galleryFolder() + QStringLiteral("/pagepane-%1-%2.png").arg(name, dark ? "dark" : "light")));
  }
};

TEST_F(PagePaneGallery, SingleSplitAndMissingInBothThemes) {
  const Page home = makePage("Home");
  const Page projects = makePage("Projects", home.uid);
  const Page page = makePage("Garden plan", projects.uid);
  blocks(page);
  // The set starts empty, so one toggle adds the page; a second would take it out again.
  awaitTask(tocPages.toggle(prefs, page.uid));
  for (const bool dark : {false, true}) {
    const kits::FwTheme& theme = dark ? kits::FwTheme::defaultDark() : kits::FwTheme::defaultLight();
    shoot(page.uid, toolbar(true, theme), theme, dark, "single");
    shoot(page.uid, toolbar(false, theme), theme, dark, "split");
    // No page has this uid, so the wait in the helper ends with the not-found view.
    shoot("gone", toolbar(true, theme), theme, dark, "missing");
  }
}

}  // namespace
}  // namespace vellumo
