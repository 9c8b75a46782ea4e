// The colour picker's single commit path: hue kept across greys, field
// synchronisation that leaves the typed field alone, channel parsing per
// format, the format tabs and the favourites with their limit.
#include <gtest/gtest.h>

#include <vector>

#include "kits/fenwyk/fw_color_picker_model.h"
#include "kits/fenwyk/fw_feedback.h"

using namespace vellumo::kits;

namespace {

// Drives the picker model through the calls its fields, tabs and surfaces make, and records what
// it reports back. The helper that builds a model attaches both callbacks after construction, so
// the lists hold only what later calls cause. Clicks arrive through a static feedback sink, which
// is set before each test and cleared after it because it captures the fixture. Most tests set the
// format first, then the focused field, then send edits, and read the reports together with the
// field texts.
struct Picker : ::testing::Test {
  std::vector<FwPickedColor> reports;
  std::vector<std::vector<FwColor>> favoriteReports;
  int clicks = 0;

  void SetUp() override {
    FwFeedback::setSink([this](FwFeedbackKind k) { clicks += k == FwFeedbackKind::selectionClick; });
  }
  void TearDown() override { FwFeedback::setSink({}); }

  FwColorPickerModel make(FwColor initial, std::vector<FwColor> favorites = {}, QVariant source = {}) {
    // The last argument is the favourites limit, which the saving test reaches with 49 entries
    // plus one.
    FwColorPickerModel m(initial, std::move(source), std::move(favorites), 50);
    // Both callbacks capture the fixture and not the local model, so they stay valid after the
    // model is returned by value.
    m.onChanged = [this](const FwPickedColor& p) { reports.push_back(p); };
    m.onFavoritesChanged = [this](const std::vector<FwColor>& f) { favoriteReports.push_back(f); };
    return m;
  }
  std::array<QString, 3> channels(const FwColorPickerModel& m) {
    return {m.channelText(0), m.channelText(1), m.channelText(2)};
  }
};

TEST_F(Picker, StartsOpaqueWithTheHexAndRgbFieldsFilled) {
  // The alpha of 0x80 is replaced by FF at the start, and that alone is not reported as a change.
  auto m = make(FwColor::fromArgb32(0x80FF0000u));
  EXPECT_EQ(m.current().argb32(), 0xFFFF0000u);
  EXPECT_EQ(m.hexText(), "#FF0000");
  EXPECT_EQ(channels(m), (std::array<QString, 3>{"255", "0", "0"}));
  EXPECT_TRUE(reports.empty());
  // Red has full saturation and value, so moving only the hue to 120 gives pure green.
  m.hueChanged(120);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].color.argb32(), 0xFF00FF00u);
}

TEST_F(Picker, HueIsKeptAcrossGreyAndBlackTypedAsHex) {
  auto m = make(FwColor::rgb(0x3399CC));
  // Sets a hue that no grey could supply: converting #808080 by itself gives hue 0, so a 200 read
  // later must have been kept.
  m.hueChanged(200);
  m.setFocusedField(FwColorPickerModel::kHexField);
  for (const char* text : {"#808080", "#000000", "#fff"}) {
    m.hexEdited(QString::fromLatin1(text));
    EXPECT_EQ(m.hsv().hue, 200) << text;
    EXPECT_EQ(m.hsv().saturation, 0) << text;
  }
  EXPECT_EQ(reports.back().color.argb32(), 0xFFFFFFFFu);
  // The field being typed in is never rewritten.
  EXPECT_EQ(m.hexText(), "#fff");
  // Submitting rewrites the text in its full form even though the field still has the focus.
  m.hexSubmitted();
  EXPECT_EQ(m.hexText(), "#FFFFFF");
}

TEST_F(Picker, IncompleteOrEqualHexCommitsNothing) {
  auto m = make(FwColor::rgb(0x0A0B0C));
  m.setFocusedField(FwColorPickerModel::kHexField);
  // Two and four digits do not parse, and the last two texts parse to the colour already current,
  // so neither kind is a change.
  for (const char* text : {"#0A", "#0A0B", "#0a0b0c", "#0A0B0C"}) m.hexEdited(QString::fromLatin1(text));
  EXPECT_TRUE(reports.empty());
}

TEST_F(Picker, ChannelFieldsBuildTheColourOfTheirFormat) {
  struct Case { int format; std::array<const char*, 3> typed; std::uint32_t argb; double hue; };
  // For 10, 20, 30 the largest channel is blue, so the hue is 240 + 60 x (10 - 20) / 20 = 210. A
  // brightness of 50% gives 127.5, which rounds to 128, or 0x80. The HSL grey ends at hue 0
  // because the model starts from red.
  const Case cases[] = {
      {1, {"10", "20", "30"}, 0xFF0A141Eu, 210},
      {2, {"0", "100", "100"}, 0xFFFF0000u, 0},
      {2, {"200", "0", "50"}, 0xFF808080u, 200},  // typed HSB stays as typed
      {3, {"120", "100", "50"}, 0xFF00FF00u, 120},
      {3, {"300", "0", "50"}, 0xFF808080u, 0},    // grey: keeps the hue it had
  };
  for (const Case& c : cases) {
    auto m = make(FwColor::rgb(0xFF0000));
    m.formatTapped(c.format);
    // The focus is set after the format, since a change of format clears it.
    m.setFocusedField(0);
    m.channelsEdited({c.typed[0], c.typed[1], c.typed[2]});
    SCOPED_TRACE(c.format);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().color.argb32(), c.argb);
    EXPECT_DOUBLE_EQ(m.hsv().hue, c.hue);
    // Emptied for the next case, so that its check for a report cannot be met by an old one.
    reports.clear();
  }
}

TEST_F(Picker, AnEmptyOrNonNumericChannelCommitsNothing) {
  auto m = make(FwColor::rgb(0x102030));
  m.formatTapped(1);
  // One bad channel rejects all three, even when the other two are valid numbers.
  for (std::array<QString, 3> t : {std::array<QString, 3>{"", "32", "48"}, {"1x", "32", "48"}, {"16", "", "48"}})
    m.channelsEdited(t);
  EXPECT_TRUE(reports.empty());
  // The colour starts as 16, 32, 48, so this differs in red alone and makes exactly one report.
  m.channelsEdited({"17", "32", "48"});
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(Picker, HsbAndHslFieldsShowTheKeptHue) {
  auto m = make(FwColor::rgb(0xFF0000));
  // 359.9 rounds to 360 and is shown as 0, which keeps the field within its maximum of 359.
  m.hueChanged(359.9);
  m.formatTapped(2);
  EXPECT_EQ(channels(m), (std::array<QString, 3>{"0", "100", "100"}));
  m.hueChanged(200);
  // Grey brings no hue, so the 200 stays; its lightness of 128 / 255 is 50.2% and shows as 50.
  m.setColor(FwColor::rgb(0x808080));
  m.formatTapped(3);
  EXPECT_EQ(channels(m), (std::array<QString, 3>{"200", "0", "50"}));
}

TEST_F(Picker, AFocusedChannelIsNotRewrittenWhileOthersFollow) {
  auto m = make(FwColor::rgb(0x000000));
  m.formatTapped(1);
  m.setFocusedField(0);
  // "0255" counts as 255 but keeps its leading zero, which makes a rewrite of the focused field
  // visible.
  m.channelsEdited({"0255", "0", "0"});
  EXPECT_EQ(channels(m), (std::array<QString, 3>{"0255", "0", "0"}));
  m.areaChanged({1, 0, 0, 1});  // white from the area
  EXPECT_EQ(channels(m), (std::array<QString, 3>{"0255", "255", "255"}));
  EXPECT_EQ(m.hexText(), "#FFFFFF");
}

TEST_F(Picker, FormatTabsClickAndClearFocusOnlyOnChange) {
  auto m = make(FwColor::rgb(0x336699));
  m.setFocusedField(1);
  // Format 0 is the one the model starts with, so this tap changes nothing: no click, and the
  // focus stays.
  EXPECT_FALSE(m.formatTapped(0));
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(m.focusedField(), 1);
  EXPECT_TRUE(m.formatTapped(2));
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(m.focusedField().has_value());
  EXPECT_EQ(m.format(), FwColorPickerFormat::hsb);
  EXPECT_EQ(textForm(m.format()), "FwColorPickerFormat.hsb");
}

TEST_F(Picker, SavingPutsTheNewFavouriteFirstUpToTheLimit) {
  std::vector<FwColor> favorites;
  // Fills the list with 0x000000 to 0x000030, one short of the limit; the starting colour 0x00000A
  // is among them.
  for (int i = 0; i < 49; ++i) favorites.push_back(FwColor::rgb(std::uint32_t(i)));
  auto m = make(FwColor::rgb(0x00000A), favorites);
  // Already a favourite: nothing.
  EXPECT_FALSE(m.canSaveFavorite());
  m.saveFavorite();
  EXPECT_TRUE(favoriteReports.empty());
  m.hexEdited("#ABCDEF");
  EXPECT_EQ(m.favoritesHint(), FwFavoritesHint::normal);
  ASSERT_TRUE(m.canSaveFavorite());
  m.saveFavorite();  // the 50th
  ASSERT_EQ(favoriteReports.size(), 1u);
  EXPECT_EQ(favoriteReports[0].size(), 50u);
  EXPECT_EQ(favoriteReports[0].front().toHex(), "#ABCDEF");
  // The refused save made no click, so the only one comes from the save that went through.
  EXPECT_EQ(clicks, 1);
  // This colour is new, so only the full list of 50 can be what refuses it.
  m.hexEdited("#123456");
  EXPECT_FALSE(m.canSaveFavorite());
  EXPECT_EQ(m.favoritesHint(), FwFavoritesHint::full);
  m.saveFavorite();
  EXPECT_EQ(favoriteReports.size(), 1u);
}

TEST_F(Picker, RemovingAFavouriteRemovesEveryEntryOfItsHex) {
  auto m = make(FwColor::rgb(0xFFFFFF),
                {FwColor::fromArgb32(0xFF0A0B0Cu), FwColor::rgb(0x111111), FwColor::fromArgb32(0x400A0B0Cu)});
  // Entries match by hex text, which leaves out alpha, so the opaque and the translucent 0A0B0C
  // both go, in a single report.
  m.removeFavorite("#0A0B0C");
  ASSERT_EQ(favoriteReports.size(), 1u);
  ASSERT_EQ(favoriteReports[0].size(), 1u);
  EXPECT_EQ(favoriteReports[0][0].toHex(), "#111111");
  EXPECT_EQ(m.favoritesHint(), FwFavoritesHint::normal);
}

TEST_F(Picker, ASourceTagHidesTheSelectionUntilTheFirstChange) {
  auto m = make(FwColor::rgb(0x111111), {FwColor::rgb(0x111111), FwColor::rgb(0x222222)}, QVariant("page-icon"));
  // The current colour equals the first favourite, yet nothing is selected while the source tag
  // stands.
  EXPECT_FALSE(m.selectedFavoriteId().has_value());
  m.favoriteTapped("#222222");
  EXPECT_EQ(m.selectedFavoriteId(), "#222222");
  ASSERT_EQ(reports.size(), 1u);
  // Picking a favourite drops the source, so the report carries an invalid QVariant.
  EXPECT_FALSE(reports[0].source.isValid());
  // A tap on the favourite that is already current still commits.
  m.favoriteTapped("#222222");
  // This differs from the hex field, where typing the current colour commits nothing.
  EXPECT_EQ(reports.size(), 2u);
}

TEST_F(Picker, ChannelSpecsFollowTheFormat) {
  EXPECT_EQ(FwColorPickerModel::channelSpec(FwColorPickerFormat::rgb, 2).letter, u'B');
  EXPECT_EQ(FwColorPickerModel::channelSpec(FwColorPickerFormat::rgb, 0).maximum, 255);
  EXPECT_EQ(FwColorPickerModel::channelSpec(FwColorPickerFormat::hsb, 0).maximum, 359);
  EXPECT_EQ(FwColorPickerModel::channelSpec(FwColorPickerFormat::hsb, 0).unit, "°");
  EXPECT_EQ(FwColorPickerModel::channelSpec(FwColorPickerFormat::hsl, 2).letter, u'L');
  EXPECT_EQ(FwColorPickerModel::channelSpec(FwColorPickerFormat::hsl, 2).unit, "%");
}

}  // namespace
