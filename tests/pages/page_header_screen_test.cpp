// The page header's widgets: the icon button and its picker, the cover
// with its controls, on the real page screen over a real database; PNGs of
// the screen with an icon and a cover and of the picker in both themes.
#include <gtest/gtest.h>

#include <variant>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "editor/ui/page_editor_view.h"
#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/ui/fw_icon_picker.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_text_field.h"
#include "pages/page_view_controller.h"
#include "pages/ui/page_cover.h"
#include "pages/ui/page_icon_button.h"
#include "pages/ui/page_icon_picker.h"
#include "pages/ui/page_screen.h"
#include "store/pages/page_reader.h"
#include "store/pages/rename_page.h"
#include "store/pages_fixture.h"

namespace vellumo {
namespace {

using namespace std::chrono_literals;

// Shows the real page screen, and the icon picker by itself, and works them with mouse events and
// menu callbacks. The fixture's open() builds a screen whose callbacks only record what was asked
// for in `icons`, `covers`, `picks` and `colourChoices`, so the page shown doesn't change after a
// click. The screen borrows the controller and the title saver, which fixes the order in which
// they are replaced and torn down. The picker tests need no database: a picker takes the current
// icon, a seeded random generator and a callback for the choice.
void applyHeaderTheme(QWidget* widget, bool dark) {
  const kits::FwTheme& theme = dark ? kits::FwTheme::defaultDark() : kits::FwTheme::defaultLight();
  kits::AppTheme::provide(widget, kits::AppTheme::data(dark ? kits::FwBrightness::dark : kits::FwBrightness::light, theme));
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, theme.background.toQColor());
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

// Without VELLUMO_SHOTS_DIR nothing is written, and the tests still run their checks.
void saveShot(const QImage& image, const QString& name) {
  const QString folder = qEnvironmentVariable("VELLUMO_SHOTS_DIR");
  if (!folder.isEmpty()) image.save(folder + "/" + name);
}

class PageHeaderScreenTest : public testing::PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    rename = std::make_unique<RenamePage>(*pages, *unitOfWork);
    reader = std::make_unique<PageReader>(*db);
  }
  void open(const Page& page) {
    screen.reset();  // before the parts it borrows
    // The saver refers to the holder, so it goes before the holder is replaced below.
    saver.reset();
    controller = std::make_unique<EditorController>(page.uid, EditorHost{}, clock);
    // An empty body is enough, as the tests look at the header only.
    controller->load({});
    holder = std::make_unique<PageViewController>(page, *rename, *reader);
    saver = std::make_unique<PageTitleSaver>(timers, *holder, *rename, page.uid);
    PageScreenParts parts{.controller = *controller, .titleSaver = *saver};
    parts.setIcon = [this](std::optional<std::string> value) { icons.push_back(value); };
    parts.setCoverValue = [this](std::optional<std::string> value) { covers.push_back(value); };
    parts.pickCoverImage = [this](bool reposition) { picks.push_back(reposition); };
    parts.chooseCoverColor = [this] { ++colourChoices; };
    // Hands over a plain picture at once, whatever cover is named, so "att:cover1" needs no stored
    // attachment.
    parts.loadCover = [](const std::string&, std::function<void(QImage)> loaded) {
      QImage image(400, 100, QImage::Format_RGB32);
      image.fill(QColor(0x2E, 0x7D, 0x6B));
      loaded(image);
    };
    screen = std::make_unique<PageScreen>(page, std::move(parts));
    screen->resize(1000, 700);
    screen->show();
    // Lets the show and layout events run, so that a test can read positions and sizes right after
    // open().
    QCoreApplication::processEvents();
  }
  // A new page with this icon and cover, in the trash or not.
  void openWith(std::optional<std::string> icon, std::optional<std::string> cover, bool trashed) {
    // The icon, cover and trash time go into this copy only. The screen is built from the copy,
    // while the stored row stays a plain page.
    Page page = makePage("Header");
    page.icon = std::move(icon);
    page.cover = std::move(cover);
    // Having a time at all is what marks the page as trashed; its value plays no part.
    if (trashed) page.trashedAt = Page::Time(5000ms);
    open(page);
  }
  // The screen and the saver go before the base takes down what they work with.
  void TearDown() override {
    screen.reset();
    saver.reset();
    PagesTest::TearDown();
  }
  template <typename W = QWidget>
  W* find(const char* key) const {
    // Searches by object name and type below the screen; the result is null when either doesn't
    // match, so callers check it or know the widget is there.
    return screen->findChild<W*>(QString::fromLatin1(key));
  }

  testing::ManualTimerSource timers{clock};
  std::unique_ptr<RenamePage> rename;
  std::unique_ptr<PageReader> reader;
  std::unique_ptr<EditorController> controller;
  std::unique_ptr<PageViewController> holder;
  std::unique_ptr<PageTitleSaver> saver;
  std::unique_ptr<PageScreen> screen;
  std::vector<std::optional<std::string>> icons;
  std::vector<std::optional<std::string>> covers;
  std::vector<bool> picks;
  int colourChoices = 0;
};

// A menu's entries as "label" for an item and "label [a, b]" for a submenu.
std::vector<std::string> shapeOf(const std::vector<kits::TyMenuEntry>& entries) {
  std::vector<std::string> shape;
  for (const kits::TyMenuEntry& entry : entries) {
    // Entries that are neither an item nor a submenu are left out of the shape.
    if (const auto* item = std::get_if<kits::TyMenuItem>(&entry.kind)) {
      shape.push_back(item->label.toStdString());
    } else if (const auto* submenu = std::get_if<kits::TySubmenu>(&entry.kind)) {
      std::string text = submenu->label.toStdString() + " [";
      // The text ends in "[" only before the first inner entry, so commas go between entries: "Add
      // cover [", then "Add cover [Choose image", then "Add cover [Choose image, Choose color".
      for (const std::string& inner : shapeOf(submenu->items)) text += (text.back() == '[' ? "" : ", ") + inner;
      shape.push_back(text + "]");
    }
  }
  return shape;
}

// std::get throws when the entry is a submenu, so a menu in the wrong order fails the test here.
const kits::TyMenuItem& itemOf(const kits::TyMenuEntry& entry) { return std::get<kits::TyMenuItem>(entry.kind); }

TEST_F(PageHeaderScreenTest, TheActionsMenuOffersAnIconAndACoverToAPageWithout) {
  struct Case {
    const char* name;
    std::optional<std::string> icon;
    std::optional<std::string> cover;
    bool trashed;
    std::vector<std::string> entries;
  };
  const std::string coverChoices = "Add cover [Choose image, Choose color]";
  // What the page already has is not offered again, and a page in the trash gets an empty menu
  // even when it has neither.
  const std::vector<Case> cases = {
      {"neither", std::nullopt, std::nullopt, false, {"Add icon", coverChoices}},
      {"an icon", "emoji:🌱", std::nullopt, false, {coverChoices}},
      {"a cover", std::nullopt, "color:blue", false, {"Add icon"}},
      {"both", "fw:star", "color:blue", false, {}},
      {"neither, in the trash", std::nullopt, std::nullopt, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    openWith(c.icon, c.cover, c.trashed);
    EXPECT_EQ(shapeOf(screen->headerMenuEntries()), c.entries);
  }

  open(makePage("Bare"));
  const std::vector<kits::TyMenuEntry> entries = screen->headerMenuEntries();
  ASSERT_EQ(entries.size(), 2u);
  // Entry 1 is the "Add cover" submenu; its choices are the image first and the colour second,
  // which the two calls below rely on.
  const auto& choices = std::get<kits::TySubmenu>(entries[1].kind).items;
  itemOf(choices[0]).onSelected();
  itemOf(choices[1]).onSelected();
  EXPECT_EQ(picks, std::vector<bool>{false});  // a new picture, not a reposition
  EXPECT_EQ(colourChoices, 1);

  // Add icon opens the picker above the title; what it applies is the icon.
  itemOf(entries[0]).onSelected();
  QWidget* picker = nullptr;
  // The picker is looked for among the application's widgets by name and polled, since it need not
  // be a child of the screen or be visible at once.
  waitUntil([&] {
    for (QWidget* widget : QApplication::allWidgets()) {
      if (widget->objectName() == "page-icon-picker" && widget->isVisible()) picker = widget;
    }
    return picker != nullptr;
  });
  // Its full size, not the little its grid's scroll view asks for.
  EXPECT_EQ(picker->height(), PageIconPicker::kHeight - 2);
  // The button picks by chance, so only the "emoji:" prefix of the result can be checked.
  QTest::mouseClick(picker->findChild<QWidget*>("page-icon-random"), Qt::LeftButton);
  waitUntil([&] { return !icons.empty(); });
  ASSERT_TRUE(icons.front().has_value());
  EXPECT_TRUE(icons.front()->starts_with("emoji:"));

  // A menu kept open past its screen does nothing.
  const std::vector<kits::TyMenuEntry> kept = screen->headerMenuEntries();
  // setIcon only recorded the choice, so the page still has no icon and the kept menu holds both
  // entries. Their callbacks live on in this copy after the screen is destroyed and must not reach
  // into it.
  screen.reset();
  itemOf(kept[0]).onSelected();
  itemOf(std::get<kits::TySubmenu>(kept[1].kind).items[1]).onSelected();
  // Still the 1 from the earlier choice.
  EXPECT_EQ(colourChoices, 1);
}

TEST_F(PageHeaderScreenTest, IconAndCoverFollowThePageAndItsReadOnlyState) {
  struct Case {
    const char* name;
    std::optional<std::string> icon;
    std::optional<std::string> cover;
    bool trashed;
    bool iconShown;
    bool coverShown;
    // Set for image covers only; a colour has nothing to reposition.
    bool repositionOffered;
  };
  const std::vector<Case> cases = {
      {"plain", std::nullopt, std::nullopt, false, false, false, false},
      {"emoji and colour cover", "emoji:🌱", "color:blue", false, true, true, false},
      {"kit icon and image cover", "fw:star", "att:cover1", false, true, true, true},
      {"trashed", "fw:star", "att:cover1", true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    openWith(c.icon, c.cover, c.trashed);
    auto* icon = find<PageIconButton>("page-icon");
    auto* cover = find<PageCover>("page-cover");
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(icon->isVisible(), c.iconShown);
    EXPECT_EQ(cover->isVisible(), c.coverShown);
    auto* title = find<QPlainTextEdit>("page-title");
    // The title sits below the cover and the icon inside the one scroll surface.
    const int titleTop = title->mapTo(&screen->editor(), QPoint(0, 0)).y();
    // With both shown, the title starts no higher than kHeight + kSize; a hidden cover or icon
    // counts as 0.
    EXPECT_GE(titleTop, (c.coverShown ? PageCover::kHeight : 0) + (c.iconShown ? PageIconButton::kSize : 0));
    // The rest works the cover's controls, so the plain page stops here.
    if (!c.coverShown) continue;
    EXPECT_EQ(cover->height(), PageCover::kHeight);
    // Full width, under the kit's scrollbar too.
    EXPECT_EQ(cover->width(), screen->editor().width());
    auto* reposition = cover->findChild<QWidget*>("page-cover-reposition");
    // Asks only whether the button itself is hidden, leaving aside the controls around it, which
    // show on hover. That is why the trashed page expects true here as well.
    EXPECT_EQ(reposition->isVisibleTo(reposition->parentWidget()), c.repositionOffered);
    // A read-only page offers no controls and its icon does not react.
    QTest::mouseMove(cover, cover->rect().center());
    // The event is sent by hand so that hovering doesn't depend on where the real pointer is.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), cover->mapToGlobal(QPointF(10, 10)));
    QCoreApplication::sendEvent(cover, &enter);
    // Measured up to the cover, so hidden controls around the button count: true after the enter
    // event on an editable page, false on a trashed one.
    EXPECT_EQ(cover->findChild<QWidget*>("page-cover-remove")->isVisibleTo(cover), !c.trashed);
    if (!c.trashed) {
      QTest::mouseClick(cover->findChild<QWidget*>("page-cover-remove"), Qt::LeftButton);
      ASSERT_EQ(covers.size(), 1u);
      // Removing is asked for as an empty value.
      EXPECT_EQ(covers.back(), std::nullopt);
      if (c.repositionOffered) {
        QTest::mouseClick(cover->findChild<QWidget*>("page-cover-reposition"), Qt::LeftButton);
        EXPECT_EQ(picks, std::vector<bool>{true});
      }
    }
    // These lists belong to the fixture and outlive the screen, so the size check in the next case
    // needs them empty.
    covers.clear();
    picks.clear();
  }
}

TEST_F(PageHeaderScreenTest, ColourCoversFillWithTheThemeColour) {
  struct Case {
    std::string cover;
    bool dark;
    QColor fill;
  };
  const kits::FwTheme& light = kits::FwTheme::defaultLight();
  // "gray" is a name with its own value in each theme, #3C3F43 in dark and #E6E6E6 in light, while
  // "#1e88e5" is used as written.
  const std::vector<Case> cases = {
      {"color:gray", true, QColor(0x3C, 0x3F, 0x43)},
      {"color:gray", false, QColor(0xE6, 0xE6, 0xE6)},
      {"color:#1e88e5", true, QColor(0x1E, 0x88, 0xE5)},
      {"color:teal", false, light.placeholder.toQColor()},  // no such colour: the placeholder
  };
  for (const Case& c : cases) {
    Page page = makePage("Colours");
    page.cover = c.cover;
    open(page);
    const kits::FwTheme& theme = c.dark ? kits::FwTheme::defaultDark() : light;
    // Set after the screen is built, so the cover has to change its fill rather than keep the one
    // it started with.
    screen->setTheme(theme, c.dark);
    auto* cover = find<PageCover>("page-cover");
    EXPECT_EQ(cover->fillColor(), c.fill) << c.cover;
    const QImage image = cover->grab().toImage();
    // fillColor() tells what the cover means to paint; the pixel shows what was really painted.
    EXPECT_EQ(image.pixelColor(4, 4), c.fill) << c.cover;
  }
}

TEST(PageIconPickerTest, AppliesWhatTheTabsOffer) {
  struct Case {
    const char* name;
    std::optional<QString> current;
    // The tab the picker starts on: emoji when the current icon is one, icons otherwise, including
    // for no icon.
    IconPickerTab tab;
    bool removeShown;
  };
  const std::vector<Case> cases = {
      {"no icon", std::nullopt, IconPickerTab::icons, false},
      {"kit icon", QStringLiteral("fw:star"), IconPickerTab::icons, true},
      {"emoji", QStringLiteral("emoji:🧭"), IconPickerTab::emoji, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the picker, whose callback writes into it, and so destroyed after it.
    std::vector<std::optional<QString>> applied;
    PageIconPicker picker(c.current, {}, std::mt19937(3), [&](std::optional<QString> v) { applied.push_back(v); });
    picker.resize(PageIconPicker::kWidth, PageIconPicker::kHeight);
    picker.show();
    EXPECT_EQ(picker.tab(), c.tab);
    // Without a current icon the button isn't created at all, hence the comparison with null
    // instead of a visibility check.
    EXPECT_EQ(picker.findChild<QWidget*>("page-icon-remove") != nullptr, c.removeShown);
    auto* field = picker.findChild<kits::TyTextField*>("page-icon-emoji");
    // The field shows the emoji without its prefix: "emoji:🧭" gives "🧭", and a kit icon leaves the
    // field empty.
    EXPECT_EQ(field->text(), c.tab == IconPickerTab::emoji ? QStringLiteral("🧭") : QString());
    const auto tiles = picker.findChild<kits::FwIconPicker*>("page-icon-grid")->tiles();
    // Stops the test here if the grid is short, as tile 5 is read next.
    ASSERT_EQ(tiles.size(), 48u);
    // Tile 5 is the star. An empty `current` equals no string, so without an icon the tile must
    // not be selected.
    EXPECT_EQ(tiles[5]->isSelected(), c.current == QStringLiteral("fw:star"));

    // Spaces leave the button without an action; several emojis keep the first.
    picker.selectTab(IconPickerTab::emoji);
    auto* use = picker.findChild<kits::TyButton*>("page-icon-apply-emoji");
    field->setText(QStringLiteral("   "));
    QTest::mouseClick(use, Qt::LeftButton);
    EXPECT_TRUE(applied.empty());
    // The flag is made of two code points, so keeping the first emoji means cutting after a whole
    // visible character, not after one code point.
    field->setText(QStringLiteral("🇯🇵🚀"));
    QTest::mouseClick(use, Qt::LeftButton);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0], QStringLiteral("emoji:🇯🇵"));
    // Applying closes: a second press changes nothing.
    QTest::mouseClick(picker.findChild<QWidget*>("page-icon-random"), Qt::LeftButton);
    EXPECT_EQ(applied.size(), 1u);
  }
}

TEST(PageIconPickerTest, ChoosingATileOrRandomOrRemoveApplies) {
  struct Case {
    // "tile" is no object name but selects the branch that presses a grid tile; the other two are
    // looked up as widgets.
    const char* key;  // what is pressed
    std::function<bool(const std::optional<QString>&)> expected;
  };
  const std::vector<Case> cases = {
      {"tile", [](const auto& v) { return v == QStringLiteral("fw:lightbulb"); }},
      {"page-icon-random", [](const auto& v) { return v && v->startsWith(QStringLiteral("emoji:")); }},
      {"page-icon-remove", [](const auto& v) { return !v.has_value(); }},
  };
  for (const Case& c : cases) {
    std::vector<std::optional<QString>> applied;
    // Starts with an emoji so that the remove button exists. The picker then opens on the emoji
    // tab, which is why the tile case switches tabs first.
    PageIconPicker picker(QStringLiteral("emoji:📝"), {}, std::mt19937(1),
                          [&](std::optional<QString> v) { applied.push_back(v); });
    picker.resize(PageIconPicker::kWidth, PageIconPicker::kHeight);
    picker.show();
    // Compares the characters; `==` on two `const char*` would compare addresses.
    if (std::string_view(c.key) == "tile") {
      picker.selectTab(IconPickerTab::icons);
      // Tile 4 is the lightbulb, next to the star at 5.
      picker.findChild<kits::FwIconPicker*>("page-icon-grid")->tiles()[4]->press();
    } else {
      QTest::mouseClick(picker.findChild<QWidget*>(QString::fromLatin1(c.key)), Qt::LeftButton);
    }
    ASSERT_EQ(applied.size(), 1u) << c.key;
    EXPECT_TRUE(c.expected(applied[0])) << c.key;
  }
}

TEST_F(PageHeaderScreenTest, ScreenshotsWithIconCoverAndPicker) {
  Page page = makePage("Garden journal");
  page.icon = "emoji:🌱";
  page.cover = "att:cover1";
  open(page);
  // The same screen is switched between the themes, while the picker is made anew for each.
  for (const bool dark : {false, true}) {
    const kits::FwTheme& theme = dark ? kits::FwTheme::defaultDark() : kits::FwTheme::defaultLight();
    // The theme is given in two ways: provided to the kit's widgets below the screen, and passed
    // to the screen itself.
    kits::AppTheme::provide(screen.get(), kits::AppTheme::data(dark ? kits::FwBrightness::dark : kits::FwBrightness::light, theme));
    screen->setTheme(theme, dark);
    QCoreApplication::processEvents();
    saveShot(screen->grab().toImage(), dark ? "page-header-dark.png" : "page-header-light.png");

    PageIconPicker picker(QStringLiteral("fw:star"), {}, std::mt19937(1), [](std::optional<QString>) {});
    // The picker stands alone here, so it needs the theme and a filled background of its own, or
    // the shot would show the default window colour.
    applyHeaderTheme(&picker, dark);
    picker.resize(PageIconPicker::kWidth, PageIconPicker::kHeight);
    picker.show();
    QCoreApplication::processEvents();
    const QImage shot = picker.grab().toImage();
    // The image is measured in device pixels: at a ratio of 2 it is twice kWidth by twice kHeight.
    EXPECT_EQ(shot.size(), QSize(PageIconPicker::kWidth, PageIconPicker::kHeight) * shot.devicePixelRatio());
    saveShot(shot, dark ? "icon-picker-dark.png" : "icon-picker-light.png");
  }
}

}  // namespace
}  // namespace vellumo
