// Renders the pickers and viewers offscreen in both default themes to PNG
// files (in the test's working folder, or VELLUMO_SCREENS_OUT) for a visual
// check, and checks each was drawn in its theme's colours.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_config.h"
#include "kits/fenwyk/ui/fw_button.h"
#include "kits/fenwyk/ui/fw_categories_row.h"
#include "kits/fenwyk/ui/fw_color_chooser.h"
#include "kits/fenwyk/ui/fw_color_picker.h"
#include "kits/fenwyk/ui/fw_icon_picker.h"
#include "kits/fenwyk/ui/fw_image_gallery.h"
#include "kits/fenwyk/ui/fw_icon_button.h"
#include "kits/fenwyk/ui/fw_month_calendar.h"
#include "kits/fenwyk/ui/fw_text_field.h"
#include "l10n/locale.h"
#include "l10n/localization_scope.h"

using namespace vellumo::kits;

namespace {

// Draws pickers, fields and viewers in the light and the dark theme and writes one PNG per subject
// with both side by side. A test hands save a function that renders for a given brightness. That
// function calls shot, which builds a themed page, lets a callback fill its column and grabs it.
// save then joins the two images, writes the file and compares a corner pixel with the theme's
// background. The widgets themselves are left to the eye.
QString outDir() {
  const QString dir = qEnvironmentVariable("VELLUMO_SCREENS_OUT", QStringLiteral("fenwyk_screens"));
  QDir().mkpath(dir);
  return dir;
}

// A themed page holding whatever `fill` adds, grabbed at `size`.
QImage shot(FwBrightness brightness, QSize size, const std::function<void(QWidget*, QVBoxLayout*)>& fill,
            const char* locale = "en") {
  const FwTheme& theme = brightness == FwBrightness::dark ? FwTheme::defaultDark() : FwTheme::defaultLight();
  QWidget page;
  // Theme, config and language are provided before fill runs, so the widgets can find them through
  // their parent while they are being built.
  AppTheme::provide(&page, AppTheme::data(brightness, theme));
  FwConfig::provide(&page, FwConfig::appRoot(FwFontFamily::notoSans));
  vellumo::LocalizationScope::install(&page, vellumo::Locale::parse(locale), std::set<std::string>{}, false);
  // Without this the page would not paint its palette's window colour, and the corner check in
  // save would not see the theme's background.
  page.setAutoFillBackground(true);
  QPalette pal = page.palette();
  pal.setColor(QPalette::Window, theme.background.toQColor());
  page.setPalette(pal);
  auto* column = new QVBoxLayout(&page);
  // The margin also keeps widgets away from pixel (2, 2), which save reads as pure background.
  column->setContentsMargins(16, 16, 16, 16);
  fill(&page, column);
  page.resize(size);
  page.show();
  // Lets the layout and pending paint events run before the grab. The widgets are children of the
  // page on the stack, so they are gone once the image is returned.
  QApplication::processEvents();
  return page.grab().toImage();
}

QImage sideBySide(const QImage& light, const QImage& dark) {
  // The widths add up and the taller image sets the height. Grey fills whatever a shorter one
  // leaves uncovered.
  QImage both(light.width() + dark.width(), std::max(light.height(), dark.height()), QImage::Format_ARGB32);
  both.fill(Qt::gray);
  QPainter p(&both);
  p.drawImage(0, 0, light);
  p.drawImage(light.width(), 0, dark);
  return both;
}

// Returns nothing so that ASSERT_TRUE can be used inside. A failed write ends this call but not
// the calling test, so the calendar loop still goes on to its next locale.
void save(const QString& name, const std::function<QImage(FwBrightness)>& render) {
  const QImage light = render(FwBrightness::light), dark = render(FwBrightness::dark);
  ASSERT_TRUE(sideBySide(light, dark).save(outDir() + "/" + name + ".png"));
  // The page corner shows each theme's background.
  EXPECT_EQ(light.pixelColor(2, 2).rgb(), FwTheme::defaultLight().background.toQColor().rgb()) << name.toStdString();
  EXPECT_EQ(dark.pixelColor(2, 2).rgb(), FwTheme::defaultDark().background.toQColor().rgb()) << name.toStdString();
}

std::vector<FwColor> someColors(int n) {
  std::vector<FwColor> out;
  // Spreads the hues evenly round the circle: n = 9 gives 0, 40, 80 up to 320. The factor 360.0
  // keeps the division from truncating, and n = 0 yields an empty list without dividing.
  for (int i = 0; i < n; ++i) out.push_back(FwHsvColor{1, i * 360.0 / n, 0.7, 0.9}.toColor());
  return out;
}

TEST(FwKitScreens, ColourPicker) {
  save("color_picker", [](FwBrightness b) {
    return shot(b, {420, 760}, [](QWidget* page, QVBoxLayout* col) {
      auto* picker = new FwColorPicker(FwColor::rgb(0x3A7BD5), {}, {}, someColors(9), {}, 50, page);
      col->addWidget(picker);
    });
  });
}

TEST(FwKitScreens, ChooserInItsFourLayouts) {
  save("color_chooser", [](FwBrightness b) {
    return shot(b, {360, 640}, [](QWidget* page, QVBoxLayout* col) {
      const auto recent = someColors(5), favs = someColors(7);
      // The rows cover the four combinations of the two lists: neither, recent, favourites, both.
      // Where a colour is set it comes from a list shown in that row.
      const struct { std::optional<FwColor> color; std::vector<FwColor> r, f; } layouts[] = {
          {std::nullopt, {}, {}}, {recent[2], recent, {}}, {std::nullopt, {}, favs}, {favs[3], recent, favs}};
      for (const auto& l : layouts) {
        auto* chooser = new FwColorChooser(page);
        chooser->build(l.color, l.r, l.f, {}, [] {}, {});
        col->addWidget(chooser);
        col->addSpacing(16);
      }
      // The stretch takes the spare height, so the choosers keep their own size at the top of the
      // page.
      col->addStretch();
    });
  });
}

TEST(FwKitScreens, CalendarInFourLocales) {
  for (const char* locale : {"en", "de", "ja", "eo"}) {
    // The locale is part of the file name, otherwise the four calendars would overwrite one
    // another.
    save(QStringLiteral("calendar_%1").arg(locale), [locale](FwBrightness b) {
      return shot(b, {340, 360}, [](QWidget* page, QVBoxLayout* col) {
        auto* cal = new FwMonthCalendar(page);
        // All dates are fixed and none comes from the system clock, so the picture is the same on
        // whatever day the test runs.
        cal->build({QDate(2026, 3, 1), QDate(2026, 3, 18), QDate(2026, 3, 10), {}, {}, [] {}, FwWeekFirstDay::monday});
        col->addWidget(cal);
        col->addStretch();
      }, locale);
    });
  }
}

TEST(FwKitScreens, IconPickerAndTabs) {
  save("icon_picker", [](FwBrightness b) {
    return shot(b, {360, 240}, [](QWidget* page, QVBoxLayout* col) {
      auto* tabs = new FwCategoriesRow(page);
      // The predicate answers true for index 2, so HSB is the tab marked among the four.
      tabs->build({"HEX", "RGB", "HSB", "HSL"}, [](int i) { return i == 2; }, [](int) {});
      col->addWidget(tabs);
      col->addSpacing(12);
      auto* picker = new FwIconPicker(page);
      std::vector<FwIconChoice> choices;
      // Numbers the choices as their ids, from "0" to "8". The id "2" passed to build below is
      // therefore calendarToday, the third in the list.
      int i = 0;
      for (FwIcons icon : {FwIcons::image, FwIcons::palette, FwIcons::calendarToday, FwIcons::plus, FwIcons::close,
                           FwIcons::success, FwIcons::eyeOpen, FwIcons::chevronLeft, FwIcons::chevronRight})
        choices.push_back({QString::number(i++), icon, FwIconSet::name(icon)});
      picker->build(choices, QString("2"), {});
      col->addWidget(picker);
      col->addSpacing(12);
      // A flag is a pair of regional indicator code points. They lie beyond 16 bits, so the text
      // is written as UTF-8 and converted.
      col->addWidget(new FwFlagText(QString::fromUtf8("Feito com carinho no \U0001F1E7\U0001F1F7 e \U0001F1E7\U0001F1F7"), page));
      col->addStretch();
    });
  });
}

TEST(FwKitScreens, ButtonsAndFields) {
  save("buttons_fields", [](FwBrightness b) {
    return shot(b, {360, 560}, [](QWidget* page, QVBoxLayout* col) {
      col->addWidget(new FwButton("Save colour", std::nullopt, [] {}, true, page));
      auto* pressed = new FwButton("Choose a colour (pressed)", FwIcons::palette, [] {}, false, page);
      col->addWidget(pressed);
      // There is no matching release, so the button is still held down when shot grabs the page.
      // That is how the pressed look gets into the picture.
      QTest::mousePress(pressed, Qt::LeftButton, {}, {4, 4});
      // The page is 360 wide with margins of 16, which leaves 328 for the label.
      col->addWidget(new FwButton("A secondary label long enough to wrap onto a second line", std::nullopt, [] {}, false, page));
      // Passes an empty callback, where the buttons above pass one that does nothing. The close
      // icon button below makes the same distinction.
      col->addWidget(new FwButton("Unavailable", std::nullopt, {}, true, page));
      auto* icons = new QHBoxLayout;
      icons->addWidget(new FwIconButton(FwIcons::chevronLeft, "Previous month", [] {}, FwButtonSizeType::xxs, false, page));
      icons->addWidget(new FwIconButton(FwIcons::close, "Close", {}, FwButtonSizeType::xxs, false, page));
      icons->addWidget(new FwIconButton(FwIcons::plus, "Add", [] {}, FwButtonSizeType::m, false, page));
      icons->addStretch();
      col->addLayout(icons);
      FwTextFieldOptions hint;
      hint.hint = "Name";
      // The options are moved into the field, so the password field further down starts from a
      // struct of its own.
      col->addWidget(new FwTextField(std::move(hint), page));
      auto* number = FwNumberField::create("0", "%", 100, {}, page);
      number->setText("45");
      col->addWidget(number);
      FwTextFieldOptions secret;
      secret.keyboardType = FwKeyboardType::visiblePassword;
      auto* password = new FwTextField(std::move(secret), page);
      password->setText("hunter2");
      col->addWidget(password);
      col->addStretch();
    });
  });
}

TEST(FwKitScreens, Gallery) {
  save("gallery", [](FwBrightness b) {
    // A new QImage has undefined contents. The gradient below covers the whole rectangle, so no
    // stray pixels reach the gallery.
    QImage picture(640, 420, QImage::Format_ARGB32);
    QPainter p(&picture);
    QLinearGradient g(0, 0, 640, 420);
    g.setColorAt(0, QColor(0x3A, 0x7B, 0xD5));
    g.setColorAt(1, QColor(0xF0, 0xA0, 0x40));
    p.fillRect(picture.rect(), g);
    // Painting ends before the image is captured by the lambda and copied into the two sources, so
    // the copies can share the finished pixels.
    p.end();
    return shot(b, {480, 420}, [picture](QWidget* page, QVBoxLayout* col) {
      auto* gallery = new FwImageGallery({FwImageSource::fromImage(picture), FwImageSource::fromImage(picture)}, 1, page);
      col->addWidget(gallery);
    });
  });
}

}  // namespace
