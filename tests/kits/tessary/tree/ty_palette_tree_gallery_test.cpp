// Review pictures of the command palette (30 results over a window) and of
// a 500-item tree with some rows expanded, in the light and dark defaults,
// written as PNGs into $VELLUMO_GALLERY_DIR (a temporary folder without
// it). On a real display (xcb) the window is captured from the screen.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>
#include <QtCore/QSet>

#include "kits/fenwyk/app_theme.h"
#include "kits/runtime/keyboard_mode.h"
#include "kits/tessary/palette/ui/ty_command_palette.h"
#include "kits/tessary/tree/ui/ty_tree_view.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_form_controls.h"
#include "kits/tessary/ui/ty_paint.h"

using namespace vellumo::kits;

namespace {

// The static folder is made on the first call and lasts until the program exits, when its
// destructor removes it, so without the variable the pictures do not outlive the run. With the
// variable set, mkpath also creates missing parent folders and accepts a folder that already
// exists.
QString outDir() {
  static QTemporaryDir temp;
  const QString env = qEnvironmentVariable("VELLUMO_GALLERY_DIR");
  if (env.isEmpty()) return temp.path();
  QDir().mkpath(env);
  return env;
}

// One pass may not be enough, because handling an event can post others, such as a layout request
// that leads to a repaint. Ten passes let such chains run out, but they do not wait for timers
// that are not yet due; capture adds a real wait for those.
void settleGallery() {
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
}

// The window must already be shown and exposed, since the xcb branch reads pixels from the screen.
QImage capture(QWidget& window) {
  settleGallery();
  QTest::qWait(250);  // fills ease over 120 ms
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    // The grab goes through the native window id, so it shows what the display really holds.
    // Elsewhere grab() has the widget and its children paint themselves into a pixmap.
    return window.screen()->grabWindow(window.winId()).toImage();
  }
  return window.grab().toImage();
}


// Holds the theme by reference, so the theme must live as long as the entry. The name becomes the
// suffix of the picture files, so it must be unique among the entries.
struct Themed {
  const char* name;
  FwBrightness brightness;
  const FwTheme& theme;
};

const Themed kThemes[] = {{"light", FwBrightness::light, FwTheme::defaultLight()},
                          {"dark", FwBrightness::dark, FwTheme::defaultDark()}};

// A window of `size` in the theme, its background filled.
void dressWindow(QWidget& window, const Themed& th, QSize size) {
  window.resize(size);
  // The theme is attached to the window before any content is added, and the tree's row painter
  // later looks it up from its own widget with FwTheme::of.
  AppTheme::provide(&window, AppTheme::data(th.brightness, th.theme));
  const FwTheme& theme = th.theme;
  window.setAutoFillBackground(true);
  QPalette pal = window.palette();
  pal.setColor(QPalette::Window, theme.background.toQColor());
  window.setPalette(pal);
}

// Builds 3 recent searches, 24 pages and 3 actions, which makes the 30 results. clearParent
// becomes the parent of the "Clear" button, so it has to exist before this is called.
std::vector<TyCommandGroup> thirtyResults(QWidget* clearParent) {
  TyCommandGroup recent;
  recent.title = QStringLiteral("Recent searches");
  recent.trailing = new TyButton(QStringLiteral("Clear"), TyButtonKind::text, clearParent);
  for (const char* q : {"quarterly review", "travel checklist", "reading list"}) {
    TyCommandItem item;
    item.id = QStringLiteral("recent:") + q;
    item.title = QString::fromUtf8(q);
    item.icon = FwIcons::clock;
    item.onSelected = [] {};
    recent.items.push_back(item);
  }
  TyCommandGroup pages;
  pages.title = QStringLiteral("Pages");
  const char* names[] = {"Meeting notes", "Project plan", "Weekly review", "Design ideas", "Reading notes", "Trip to Lisbon"};
  const char* paths[] = {"Work / Team", "Work / Projects", "Personal", "Work / Design", "Library", "Personal / Travel"};
  // Six names and paths repeat over 24 rows, and the number added to the title keeps the rows
  // distinct. Ids count from 0 and titles from 1: i = 6 gives "page:6", "Meeting notes 7" and
  // "Work / Team".
  for (int i = 0; i < 24; ++i) {
    TyCommandItem item;
    item.id = QStringLiteral("page:%1").arg(i);
    // The name is split at its first space for the styled title below: i = 5 gives a strong "Trip"
    // followed by a plain " to Lisbon 6".
    const QString name = QString::fromUtf8(names[i % 6]);
    item.title = name + QStringLiteral(" %1").arg(i + 1);
    // The matched word stands out.
    item.titleSpan = TyStyledText{{name.section(' ', 0, 0), true}, {" " + name.section(' ', 1) + QStringLiteral(" %1").arg(i + 1), false}};
    item.subtitle = QString::fromUtf8(paths[i % 6]);
    item.icon = i % 4 == 3 ? FwIcons::notes : FwIcons::fileText;
    item.onSelected = [] {};
    pages.items.push_back(item);
  }
  TyCommandGroup actions;
  actions.title = QStringLiteral("Actions");
  auto action = [](const char* id, const char* title, FwIcons icon, std::optional<TyShortcut> shortcut) {
    TyCommandItem item;
    item.id = QString::fromLatin1(id);
    item.title = QString::fromLatin1(title);
    item.icon = icon;
    item.shortcut = shortcut;
    item.onSelected = [] {};
    return item;
  };
  TyCommandItem sync = action("action:sync", "Sync now", FwIcons::arrowDown, std::nullopt);
  // The list below copies sync, so its disabled state and reason have to be set before that.
  sync.enabled = false;
  sync.disabledReason = QStringLiteral("Offline");
  actions.items = {action("action:new", "New page", FwIcons::plus, TyShortcut::primary(Qt::Key_N)),
                   action("action:settings", "Open settings", FwIcons::settings2, TyShortcut::primary(Qt::Key_Comma)),
                   sync};
  return {recent, pages, actions};
}

TEST(TyPaletteTreeGallery, PaletteWithThirtyResults) {
  for (const Themed& th : kThemes) {
    QWidget window;
    dressWindow(window, th, {1200, 800});
    auto* page = new QLabel(QStringLiteral("Weekly review\n\nThe page under the palette stays visible behind the barrier."), &window);
    page->setGeometry(80, 60, 900, 200);
    page->setStyleSheet(QStringLiteral("color: %1; font-size: 20px;").arg(th.theme.text.toQColor().name()));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Filled in by the builder lambda through its reference capture, so it is usable only once
    // show() has had the builder run.
    TyCommandPalette* palette = nullptr;
    TyCommandPalette::show(
        &window,
        [&] {
          palette = new TyCommandPalette;
          TyCommandPaletteProps props;
          // The palette itself is the parent of the "Clear" button, which is why it is created
          // before its props.
          props.groups = thirtyResults(palette);
          props.placeholder = QStringLiteral("Search pages and actions");
          props.fieldLabel = QStringLiteral("Search");
          auto* all = new TyFilterChip(QStringLiteral("All"));
          all->setChipSelected(true);
          all->setOnChanged([](bool) {});
          auto* titles = new TyFilterChip(QStringLiteral("Titles only"));
          titles->setOnChanged([](bool) {});
          auto* archived = new TyFilterChip(QStringLiteral("Archived"));
          archived->setOnChanged([](bool) {});
          props.headerControls = {all, titles, archived};
          props.hasMore = true;
          props.onLoadMore = [] {};
          palette->build(std::move(props));
          return palette;
        },
        QStringLiteral("Quick search"));
    settleGallery();
    // The strong words in the results do not follow this text: thirtyResults marks the first word
    // of every page title, "Project" as well as "Meeting".
    palette->field()->setText(QStringLiteral("meet"));
    for (int i = 0; i < 4; ++i) palette->moveHighlight(+1);
    const QImage shot = capture(window);
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(outDir() + QStringLiteral("/palette-30-results-%1.png").arg(th.name)));
    // The end of the list: actions with shortcuts, a disabled one, "Load more".
    for (int i = 0; i < 40; ++i) palette->moveHighlight(+1);
    // By now the highlight has been sent 44 steps forward, more than the 30 results. Keep the
    // count above the number of results if more are added.
    palette->moveHighlight(-1);
    const QImage end = capture(window);
    EXPECT_TRUE(end.save(outDir() + QStringLiteral("/palette-30-results-end-%1.png").arg(th.name)));
  }
}

TEST(TyPaletteTreeGallery, TreeOfFiveHundredItemsWithSomeExpanded) {
  for (const Themed& th : kThemes) {
    QWidget window;
    dressWindow(window, th, {320, 800});
    auto* scroll = new QScrollArea(&window);
    scroll->setGeometry(0, 0, 320, 800);
    scroll->setFrameShape(QFrame::NoFrame);
    // The column follows the viewport's width, and its height can grow past the viewport when the
    // rows need more room.
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // The scroll area, its viewport and the column stay transparent so that the theme colour set
    // by dressWindow shows through.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(0);
    auto* tree = new TyTreeView;
    layout->addWidget(tree);
    // Takes up spare height when the rows are shorter than the viewport, keeping the tree at the
    // top.
    layout->addStretch();
    scroll->setWidget(column);

    // 50 roots of 9 children each, and a third level under some: 500 items.
    QHash<QString, std::vector<QString>> children;
    QHash<QString, QString> titles;
    std::vector<QString> roots;
    const char* topics[] = {"Projects", "Journal", "Reading", "Recipes", "Travel", "Ideas", "Health", "Finance", "Home", "Music"};
    int made = 0;
    for (int r = 0; r < 50; ++r) {
      const QString root = QStringLiteral("r%1").arg(r);
      roots.push_back(root);
      // The ten topics repeat with a number from the second round on: r = 0 is "Projects", r = 10
      // is "Projects 2" and r = 49 is "Music 5".
      titles[root] = QString::fromUtf8(topics[r % 10]) + (r >= 10 ? QStringLiteral(" %1").arg(r / 10 + 1) : QString());
      ++made;
      // Each root adds itself, eight children and one leaf under the second child, so ten items,
      // and 50 roots reach 500. The loop header counts the child; the leaf is counted in the body.
      for (int c = 0; c < 8 && made < 500; ++c, ++made) {
        const QString child = root + QStringLiteral("-%1").arg(c);
        children[root].push_back(child);
        titles[child] = QStringLiteral("Page %1.%2").arg(r + 1).arg(c + 1);
        // The current child is not in made yet, so the + 1 accounts for it when checking that a
        // leaf still fits.
        if (c == 1 && made + 1 < 500) {
          const QString leaf = child + QStringLiteral("-0");
          children[child].push_back(leaf);
          titles[leaf] = QStringLiteral("Notes on page %1.%2").arg(r + 1).arg(c + 1);
          ++made;
        }
      }
    }
    // r0-1 must be open along with r0, or the selected leaf r0-1-0 would have no row. These four
    // give 75 rows: 50 roots, 8 children under each of three roots, and the leaf.
    const QSet<QString> expanded = {"r0", "r0-1", "r2", "r3"};
    TyTreeViewProps props;
    props.source.roots = roots;
    // An item gets an entry in children only when a child is pushed to it, so having an entry
    // means having children.
    props.source.hasChildren = [&](const QString& i) { return children.contains(i); };
    props.source.isExpanded = [&](const QString& i) { return expanded.contains(i); };
    props.source.childrenOf = [&](const QString& i) { return children.value(i); };
    props.onExpansionChanged = [](const QString&, bool) {};
    props.rowPainter = [&, tree](QPainter& p, const QRectF& box, const TyTreeRow& row) {
      const FwTheme t = FwTheme::of(tree);
      const FwIcons icon = row.hasChildren ? FwIcons::notes : FwIcons::fileText;
      // The icon is 16 pixels high and starts 8 above the middle of the row, which centres it. The
      // text starts at 22, leaving a gap of 6.
      TyPaint::icon(p, tree, icon, QRectF(box.left(), box.center().y() - 8, 16, 16), t.icon);
      TyPaint::text(p, box.adjusted(22, 0, 0, 0), titles.value(row.item),
                    row.selected ? TyText::bodyStrong(tree) : TyText::body(tree));
    };
    props.trailingBuilder = [](const TyTreeRow&) {
      return std::vector<QWidget*>{new TyIconButton(FwIcons::plus, QStringLiteral("Add a page"), nullptr, 24),
                                   new TyIconButton(FwIcons::verticalEllipses, QStringLiteral("More"), nullptr, 24)};
    };
    props.selected = QStringLiteral("r0-1-0");
    props.onActivate = [](const QString&) {};
    props.onSecondaryActivate = [](const QString&) {};
    props.onContextMenu = [](const QString&, QPoint) {};
    props.semanticLabel = QStringLiteral("Pages");
    tree->build(props);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    settleGallery();
    // Keeps the data in step with the 500 in the picture's name if the loops above change.
    EXPECT_EQ(made, 500);
    // Keyboard focus on one row, the pointer over another.
    QApplication::setActiveWindow(&window);
    window.activateWindow();
    settleGallery();
    // A widget gets real keyboard focus only in an active window, so activation and its events
    // come first.
    tree->setFocus();
    KeyboardMode::set(true);
    // Counting from 0, row 14 is r2-2, "Page 3.3": r0 and what is open under it fill rows 0 to 9,
    // r1 is 10, r2 is 11 and its children start at 12.
    tree->moveFocusTo(14);
    // With rows 33 high this is the middle of row 5, "Page 1.4", away from both the selected row 3
    // and the focused row 14.
    const QPoint over(150, 5 * 33 + 16);
    QMouseEvent move(QEvent::MouseMove, QPointF(over), tree->mapToGlobal(QPointF(over)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // Delivered directly to the tree before the call returns, so the event can live on the stack
    // and the real pointer need not move.
    QApplication::sendEvent(tree, &move);
    const QImage shot = capture(window);
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(outDir() + QStringLiteral("/tree-500-items-%1.png").arg(th.name)));
    // The mode is set through a static call rather than on this window, so it is switched back
    // before the next theme's window is built.
    KeyboardMode::set(false);
  }
}

}  // namespace
