// Draws the workspace chrome as the app arranges it — sidebar, tab strip and
// a three-pane split — in the light and dark default themes, and saves one
// picture of each into the folder given as the first argument.
#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_config.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_paint.h"
#include "kits/tessary/workspace/ui/ty_settings_layout.h"
#include "kits/tessary/workspace/ui/ty_side_panel_layout.h"
#include "kits/tessary/workspace/ui/ty_sidebar.h"
#include "kits/tessary/workspace/ui/ty_split_pane.h"
#include "kits/tessary/workspace/ui/ty_tab_strip.h"

using namespace vellumo::kits;

namespace {

// A pane: a header that drags the pane, then a few lines of page text.
class Page final : public QWidget {
 public:
  // The header is a fixed 36 high strip at the top and the stretch leaves the rest without child
  // widgets. What paintEvent draws there stays uncovered, and the text lies under the transparent
  // header.
  Page(const QString& title, QStringList lines) : title_(title), lines_(std::move(lines)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* header = new QWidget;
    header->setFixedHeight(36);
    layout->addWidget(new TyDragRegion(header));
    layout->addStretch(1);
  }

 protected:
  // Colours and text styles are looked up here, at paint time, not in the constructor. The pages
  // are built before shoot() has a window, so an earlier lookup could not find the theme provided
  // there.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const FwTheme t = FwTheme::of(this);
    p.fillRect(rect(), t.background.toQColor());
    // y 35 is the last pixel row of the 36 high header, so the rule closes the header without
    // reaching into the page below.
    p.fillRect(QRectF(0, 35, width(), 1), t.divider.toQColor());
    TyPaint::text(p, QRectF(16, 0, width() - 32, 35), title_, TyText::bodyStrongSecondary(this));
    double y = 60;
    TyPaint::text(p, QRectF(24, y, width() - 48, 30), title_, TyText::display(this));
    y += 44;
    for (const QString& line : lines_) {
      // The height that wrapped returns moves y on, so a line that breaks into two pushes the next
      // one down. The first line starts at 60 + 44 = 104.
      y += TyPaint::wrapped(p, QRectF(24, y, width() - 48, 200), line, TyText::body(this), 4) + 10;
    }
  }

 private:
  QString title_;
  QStringList lines_;
};

// Returns a tree without a parent; the caller has to put it into a window, which then owns it. The
// selected item, the tab "a" and the active pane "a" are all "Project notes", so the picture shows
// one consistent state.
QWidget* workspace() {
  auto* pinned = new TySidebarSection(
      "Pinned", {new TySidebarItem("Reading list", FwIcons::star), new TySidebarItem("Weekly plan", FwIcons::fileText)});
  auto* selected = new TySidebarItem("Project notes", FwIcons::pageLink);
  selected->setItemSelected(true);
  auto* pages = new TySidebarSection("Pages", {new TySidebarItem("Home", FwIcons::home), selected,
                                               new TySidebarItem("Meeting minutes", FwIcons::file),
                                               new TySidebarItem("A page with a title far too long to fit", FwIcons::file)});
  auto* trash = new TySidebarItem("Trash", FwIcons::trashCan);
  trash->setCount(12);
  auto* archive = new TySidebarItem("Archive", FwIcons::archive);
  archive->setCount(1200);
  auto* header = new QLabel("Search");
  header->setFixedHeight(28);
  // QLabel draws with its own font, so the kit's text style has to be handed over as a QFont.
  header->setFont(TyText::body(header).font());
  auto* sidebar = new TySidebar(header, {pinned, pages}, new TySidebarFooter({trash, archive}, new QLabel("  Account")),
                                "Sidebar");

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* tabs = new TyTabStrip;
  // The handlers do nothing because no input is sent while the pictures are taken.
  tabs->setActions({.onSelect = [](const QString&) {}, .onClose = [](const QString&) {}, .onNewTab = [] {}});
  tabs->setTabs({{"a", "Project notes", FwIcons::pageLink},
                 {"b", "Weekly plan", FwIcons::fileText},
                 {"c", "Reading list", FwIcons::star, {}, true},
                 {"d", "Meeting minutes", FwIcons::file}},
                "a");
  column->addWidget(tabs);
  // About 940 remain beside the 260 wide sidebar. Weights 2, 1, 1 make that roughly 470, 235 and
  // 235, so the narrow panes stay above the minimum of 220 and the row need not scroll.
  auto* split = new TySplitPane;
  split->setMinPaneWidth(220);
  split->setPanes({{"a", new Page("Project notes", {"The kit window opens at its saved frame.", "Tabs share the width."}), "Project notes"},
                   {"b", new Page("Weekly plan", {"Monday: review the split pane.", "Tuesday: the tab strip."}), "Weekly plan"},
                   {"c", new Page("Reading list", {"Three panes side by side, each with its own header."}), "Reading list"}},
                  std::vector<double>{2, 1, 1});
  split->setActivePaneId("a");
  column->addWidget(split, 1);
  return new TySidePanelLayout(sidebar, content, new QWidget,
                               {.sidebarWidth = 260, .inspectorWidth = 320, .sidebarVisible = true, .inspectorVisible = false});
}

QWidget* settings() {
  auto* layout = new TySettingsLayout;
  layout->setTitle("Settings");
  layout->setSections({{"appearance", "Appearance", FwIcons::star},
                       {"editor", "Editor", FwIcons::fileText},
                       {"privacy", "Privacy", FwIcons::search},
                       {"data", "Data", FwIcons::archive},
                       {"account", "Account", FwIcons::home},
                       {"more", "More", FwIcons::file}},
                      "editor");
  auto* content = new QLabel("Spell checking, the default font and the line width of pages.");
  content->setWordWrap(true);
  content->setFont(TyText::body(content).font());
  layout->setContent(content);
  auto* close = new QLabel("Done");
  close->setFont(TyText::label(close).font());
  layout->setFooter(close);
  auto* dialog = new TySettingsDialog(layout, "Settings");
  // The same size as the window in shoot(); change the two together, or the dialog is fitted to a
  // space it does not get.
  dialog->fitTo({1200, 800});
  return dialog;
}

// Grabs `content` in a 1200 × 800 window of the theme, after its frames.
bool shoot(QWidget* content, FwBrightness brightness, const QString& path, bool centred) {
  // The window lives on the stack and takes over `content` through its layout, so the content is
  // destroyed on return. A widget tree can therefore be shot once, and main builds a new one for
  // each picture.
  QWidget window;
  const FwTheme& theme = brightness == FwBrightness::dark ? FwTheme::defaultDark() : FwTheme::defaultLight();
  // Theme and config are in place before the content joins the window, so lookups made from its
  // widgets find them from the first frame on.
  AppTheme::provide(&window, AppTheme::data(brightness, theme));
  FwConfig::provide(&window, FwConfig::appRoot(FwFontFamily::notoSans));
  QPalette palette = AppTheme::data(brightness, theme).palette();
  // The barrier a route draws behind a dialog.
  if (centred) palette.setColor(QPalette::Window, FwColor::lerp(theme.background, FwColor{1, 0, 0, 0}, 0.3).toQColor());
  window.setPalette(palette);
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  // With an alignment the layout keeps the dialog at its own size in the middle; without one the
  // workspace is stretched over the whole window.
  if (centred) layout->addWidget(content, 0, Qt::AlignCenter);
  else layout->addWidget(content);
  window.resize(1200, 800);
  window.show();
  // Runs the event loop for about 200 ms in 20 rounds, so that showing, layout and painting are
  // done before the grab. Each round's timer and loop end with their scope.
  for (int i = 0; i < 20; ++i) {
    QTimer t;
    t.start(10);
    QEventLoop loop;
    QObject::connect(&t, &QTimer::timeout, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return window.grab().save(path);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
  QDir().mkpath(folder);
  bool ok = true;
  for (const auto& [name, brightness] : {std::pair{"light", FwBrightness::light}, std::pair{"dark", FwBrightness::dark}}) {
    // shoot() stands before `&& ok` on purpose: the other way round, one failed picture would
    // short-circuit the later ones. The folder's creation is not checked separately; if it fails,
    // saving does too and the exit code becomes 1.
    ok = shoot(workspace(), brightness, folder + "/workspace-split-tabs-" + name + ".png", false) && ok;
    ok = shoot(settings(), brightness, folder + "/settings-dialog-" + name + ".png", true) && ok;
  }
  return ok ? 0 : 1;
}
