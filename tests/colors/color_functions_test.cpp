// The colour functions the colour popovers share, and the colour lists of
// the app settings as they read and replace them: in memory, and over a
// real preference file across a restart of the settings model.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "colors/color_functions.h"
#include "colors/color_settings.h"
#include "kits/fenwyk/hex_color.h"
#include "platform/platform_preferences.h"
#include "settings/app_preferences.h"
#include "settings/app_settings_model.h"
#include "settings/settings_prefs.h"
#include "settings/settings_store.h"
#include "support/await_task.h"
#include "support/color_settings_world.h"
#include "support/manual_time.h"
#include "support/temp_folder.h"

namespace vellumo {
namespace {

using kits::FwColor;
using kits::HexColor;
using testing::awaitTask;
using Texts = std::vector<std::string>;

std::optional<std::string> hexOf(const std::optional<FwColor>& color) {
  return color ? std::optional(color->toHex().toStdString()) : std::nullopt;
}

Texts hexOf(const std::vector<FwColor>& colors) { return Colors::texts(colors); }

FwColor rgb(std::uint32_t value) { return FwColor::rgb(value); }

TEST(ColorFunctionsTest, TypedColourTextsReadAfterTheFirstHashIsRemoved) {
  const struct {
    const char* text;
    std::optional<std::string> lenient;  // tryParse
    bool strict;                         // parse
  } cases[] = {
      {"  #ABC ", "#AABBCC", false},   // three digits, doubled, whitespace trimmed
      {"#abc", "#AABBCC", false},      // the stored form wants six
      {"#abcdef", "#ABCDEF", true},    // either case
      {"#ABCDEF", "#ABCDEF", true},
      {"ABCDEF", "#ABCDEF", false},    // no "#": typed text only
      {"ab#cdef", "#ABCDEF", false},   // the first "#" wherever it stands
      {"#12#3456", std::nullopt, false},  // only the first goes: seven remain
      {"#ABCDE", std::nullopt, false},    // five digits
      {"#ABCDEG", std::nullopt, false},   // six, not all hex digits
      {"#ABCDEF80", std::nullopt, false}, // no alpha
      {" #ABCDEF", "#ABCDEF", false},     // the stored form is not trimmed
      {"blue", std::nullopt, false},
      {"", std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(hexOf(HexColor::tryParse(QString::fromLatin1(c.text))), c.lenient);
    EXPECT_EQ(HexColor::isValid(c.text), c.strict);
    if (const auto parsed = HexColor::tryParse(QString::fromLatin1(c.text))) {
      EXPECT_EQ(parsed->a, 1.0);
    }
  }
}

TEST(ColorFunctionsTest, ColourTextsAreUpperCaseZeroPaddedAndSameValueComparesAlpha) {
  EXPECT_EQ(FwColor::fromArgb32(0xFF0A0B0Cu).toHex(), "#0A0B0C");
  EXPECT_EQ(FwColor::fromArgb32(0x40abcdefu).toHex(), "#ABCDEF");  // the RGB part only
  EXPECT_EQ(Colors::texts({rgb(0x1e88e5), rgb(0x000001)}), (Texts{"#1E88E5", "#000001"}));
  EXPECT_TRUE(Colors::sameValue(rgb(0x123456), *HexColor::parse("#123456")));
  EXPECT_FALSE(Colors::sameValue(rgb(0x123456), rgb(0x123457)));
  EXPECT_FALSE(Colors::sameValue(rgb(0x123456), FwColor::fromArgb32(0x80123456u)));
}

TEST(ColorFunctionsTest, APushPutsTheOpaqueColourFirstWithoutItsEqualsAndKeepsEight) {
  const Texts eight = {"#000001", "#000002", "#000003", "#000004", "#000005", "#000006", "#000007", "#000008"};
  const struct {
    const char* name;
    Texts list;
    FwColor color;
    Texts expected;
  } cases[] = {
      {"an empty list", {}, rgb(0x123456), {"#123456"}},
      {"a colour already there moves to the front",
       {"#AAAAAA", "#123456", "#BBBBBB"},
       rgb(0x123456),
       {"#123456", "#AAAAAA", "#BBBBBB"}},
      {"the first stays first, once", {"#123456", "#AAAAAA"}, rgb(0x123456), {"#123456", "#AAAAAA"}},
      {"a ninth colour drops the oldest",
       eight,
       rgb(0xFF0000),
       {"#FF0000", "#000001", "#000002", "#000003", "#000004", "#000005", "#000006", "#000007"}},
      {"a colour of eight moves without a loss",
       eight,
       rgb(0x000008),
       {"#000008", "#000001", "#000002", "#000003", "#000004", "#000005", "#000006", "#000007"}},
      {"a translucent colour is stored opaque", {"#010203"}, FwColor::fromArgb32(0x10010203u), {"#010203"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<FwColor> pushed = RecentColors::push(RecentColors::parse(c.list), c.color);
    EXPECT_EQ(hexOf(pushed), c.expected);
    EXPECT_EQ(pushed.front().argb32() >> 24, 0xFFu);
  }
  // A longer list than eight, as another device might have written, is cut.
  Texts ten = eight;
  ten.insert(ten.end(), {"#000009", "#00000A"});
  EXPECT_EQ(RecentColors::push(RecentColors::parse(ten), rgb(0xFF0000)).size(), RecentColors::kMax);
}

TEST(ColorFunctionsTest, StoredListsKeepTheirReadableColoursInOrder) {
  EXPECT_EQ(hexOf(RecentColors::parse({"#abcdef", "blue", "#abc", "nonsense", "#123456", " #654321"})),
            (Texts{"#ABCDEF", "#123456"}));
  // The colour dialog reads the saved colours as typed text.
  EXPECT_EQ(hexOf(Colors::readEach({"#abc", "blue", " #654321", "#12#3456"})), (Texts{"#AABBCC", "#654321"}));
}

TEST(ColorSettingsTest, ReplacementsGoToTheSettingsModelAndItsStoreAndOnlyTheyAreHeard) {
  testing::ColorSettingsWorld world({"#112233", "pink"}, {"#CDE3FF"});
  int heard = 0;
  Subscription listening = world.colors->subscribe([&] { ++heard; });

  world.colors->remember(FwColor::fromArgb32(0x80abcdefu));
  EXPECT_EQ(world.recent(), (Texts{"#ABCDEF", "#112233"}));  // shown at once, the name left out
  world.colors->replaceSaved({rgb(0xcde3ff), rgb(0x0a0b0c)});
  EXPECT_EQ(world.saved(), (Texts{"#CDE3FF", "#0A0B0C"}));
  awaitTask(world.colors->settled());
  EXPECT_EQ(world.storedList("recent_colors"), (Texts{"#ABCDEF", "#112233"}));
  EXPECT_EQ(world.storedList("saved_colors"), (Texts{"#CDE3FF", "#0A0B0C"}));
  EXPECT_EQ(heard, 2);

  awaitTask(world.model->send(AppSettingsReload{}));  // the same lists again
  EXPECT_EQ(heard, 2);
}

// The app's own preference stack over one INI file.
struct FilePreferences {
  explicit FilePreferences(const QString& path) : prefs(std::make_shared<QSettingsPreferences>(path)) {}
  SettingsPrefs prefs;
  AppPreferences preferences{prefs};
  SettingsStore synced{prefs};
  testing::ManualClock clock;
  std::shared_ptr<AppSettingsModel> model = std::make_shared<AppSettingsModel>(preferences, clock, synced);
};

TEST(ColorSettingsTest, TheListsComeBackAfterARestartOverTheSameFile) {
  testing::TempFolder temp;
  const QString path = QString::fromStdString((temp / "prefs.ini").string());
  {
    FilePreferences file(path);
    awaitTask(file.model->send(AppSettingsStart{}));
    EXPECT_EQ(file.model->state().savedColors, defaultSavedColors());
    ColorSettings colors(file.model);
    colors.remember(rgb(0x112233));
    colors.remember(rgb(0xabcdef));
    colors.remember(rgb(0x112233));
    colors.replaceSaved({rgb(0x1e88e5)});
    awaitTask(colors.settled());
  }
  FilePreferences reopened(path);
  awaitTask(reopened.model->send(AppSettingsStart{}));
  EXPECT_EQ(reopened.model->state().recentColors, (Texts{"#112233", "#ABCDEF"}));
  EXPECT_EQ(reopened.model->state().savedColors, Texts{"#1E88E5"});
}

}  // namespace
}  // namespace vellumo
