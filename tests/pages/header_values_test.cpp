// The page header's values without a window: the icon picker's start and
// the values it writes, the first-character rule of the emoji field, colour
// and cover references and the cover framing numbers.
#include <gtest/gtest.h>

#include <set>

#include "pages/cover_values.h"
#include "pages/page_icon_choice.h"

namespace vellumo {
namespace {

TEST(PageIconChoiceTest, FirstEmojiKeepsOneUserPerceivedCharacter) {
  struct Case {
    QString typed;
    std::optional<QString> first;
  };
  const std::vector<Case> cases = {
      {QStringLiteral("🚀"), QStringLiteral("🚀")},
      {QStringLiteral("🚀🌱✨"), QStringLiteral("🚀")},  // several emojis: the first
      {QStringLiteral("  🌿  "), QStringLiteral("🌿")},  // surrounding space
      {QStringLiteral("👩‍👩‍👧‍👦🐶"), QStringLiteral("👩‍👩‍👧‍👦")},  // ZWJ family stays whole
      {QStringLiteral("🏳️‍🌈x"), QStringLiteral("🏳️‍🌈")},  // ZWJ flag with a variation selector
      {QStringLiteral("🇫🇷🇩🇪"), QStringLiteral("🇫🇷")},  // two regional-indicator pairs
      {QStringLiteral("👍🏽👍"), QStringLiteral("👍🏽")},  // skin tone modifier
      {QStringLiteral("❤️❤️"), QStringLiteral("❤️")},  // variation selector kept
      {QStringLiteral("1️⃣2"), QStringLiteral("1️⃣")},  // keycap sequence
      {QStringLiteral("e\u0301t"), QStringLiteral("e\u0301")},  // combining accent
      {QStringLiteral("ab"), QStringLiteral("a")},
      {QStringLiteral("   "), std::nullopt},
      {QString(), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PageIconChoice::firstEmoji(c.typed), c.first) << c.typed.toStdString();
    const std::optional<QString> value = PageIconChoice::emojiValue(c.typed);
    EXPECT_EQ(value, c.first ? std::optional(QStringLiteral("emoji:") + *c.first) : std::nullopt);
  }
}

TEST(PageIconChoiceTest, PickerStartsFromTheCurrentIcon) {
  struct Case {
    std::optional<QString> current;
    IconPickerTab tab;
    QString field;
    std::optional<QString> selected;
    bool canRemove;
  };
  const std::vector<Case> cases = {
      {std::nullopt, IconPickerTab::icons, {}, std::nullopt, false},
      {QStringLiteral("fw:star"), IconPickerTab::icons, {}, QStringLiteral("star"), true},
      {QStringLiteral("emoji:🧭"), IconPickerTab::emoji, QStringLiteral("🧭"), std::nullopt, true},
      // An empty emoji and an unknown kit name are no icon of their own,
      // but the page still has a value that can be removed.
      {QStringLiteral("emoji:"), IconPickerTab::icons, {}, std::nullopt, true},
      {QStringLiteral("fw:notAnIcon"), IconPickerTab::icons, {}, std::nullopt, true},
      {QStringLiteral("fw:Star"), IconPickerTab::icons, {}, std::nullopt, true},  // names compare exactly
  };
  for (const Case& c : cases) {
    const IconPickerStart start = PageIconChoice::start(c.current);
    const std::string label = c.current.value_or(QStringLiteral("<none>")).toStdString();
    EXPECT_EQ(start.tab, c.tab) << label;
    EXPECT_EQ(start.emojiField, c.field) << label;
    EXPECT_EQ(start.selectedName, c.selected) << label;
    EXPECT_EQ(start.canRemove, c.canRemove) << label;
  }
}

TEST(PageIconChoiceTest, GridAndRandomListHoldTheirEntriesInOrder) {
  const std::vector<IconOption> grid = PageIconChoice::gridOptions(QStringLiteral("Icon "));
  ASSERT_EQ(grid.size(), 48u);
  EXPECT_EQ(grid.front().name, QStringLiteral("fileText"));
  EXPECT_EQ(grid.front().label, QStringLiteral("Icon 1"));
  EXPECT_EQ(grid[45].name, QStringLiteral("template"));  // a keyword-named value keeps its stored name
  EXPECT_EQ(grid.back().name, QStringLiteral("inbox"));
  EXPECT_EQ(grid.back().label, QStringLiteral("Icon 48"));
  std::set<QString> names;
  for (const IconOption& option : grid) {
    names.insert(option.name);
    EXPECT_EQ(kits::FwIconSet::fromName(option.name), option.icon) << option.name.toStdString();
  }
  EXPECT_EQ(names.size(), 48u);
  EXPECT_EQ(PageIconChoice::kitIconValue(grid[5].name), QStringLiteral("fw:star"));

  const auto list = PageIconChoice::randomEmojis();
  ASSERT_EQ(list.size(), 40u);
  EXPECT_EQ(list[10], QStringLiteral("🗒\uFE0F"));  // stored with its variation selector
  std::mt19937 random(7);
  for (int i = 0; i < 50; ++i) {
    const QString value = PageIconChoice::randomValue(random);
    ASSERT_TRUE(value.startsWith(QStringLiteral("emoji:")));
    // Every entry is one character as the emoji field would keep it.
    EXPECT_EQ(PageIconChoice::firstEmoji(value.mid(6)), value.mid(6));
    EXPECT_NE(std::find(list.begin(), list.end(), value.mid(6)), list.end());
  }
}

TEST(ColorRefTest, ResolvesNamedAndHexReferences) {
  struct Case {
    std::string value;
    bool dark;
    std::optional<QRgb> resolved;
    bool hex;
    std::optional<AnnotationColor> named;
  };
  const std::vector<Case> cases = {
      {"color:pink", true, 0xFF5C2A3B, false, AnnotationColor::pink},
      {"color:pink", false, 0xFFFFD0DF, false, AnnotationColor::pink},
      {"color:gray", true, 0xFF3C3F43, false, AnnotationColor::gray},
      {"color:#abcdef", false, 0xFFABCDEF, true, std::nullopt},
      {"color:#ABCDEF", true, 0xFFABCDEF, true, std::nullopt},
      {"color:#abc", false, std::nullopt, false, std::nullopt},       // three digits
      {"color:#abcdef80", false, std::nullopt, false, std::nullopt},  // alpha
      {"color:Pink", false, std::nullopt, false, std::nullopt},       // names compare exactly
      {"pink", false, std::nullopt, false, std::nullopt},             // no prefix
      {"#abcdef", false, std::nullopt, false, std::nullopt},
      {"color:", false, std::nullopt, false, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<QColor> resolved = ColorRef::resolve(c.value, c.dark);
    EXPECT_EQ(resolved ? std::optional(resolved->rgba()) : std::nullopt, c.resolved) << c.value;
    EXPECT_EQ(ColorRef::isColor(c.value), c.value.starts_with("color:")) << c.value;
    EXPECT_EQ(ColorRef::parseHex(c.value).has_value(), c.hex) << c.value;
    EXPECT_EQ(ColorRef::annotationColor(c.value), c.named) << c.value;
  }
  EXPECT_EQ(ColorRef::ofName(AnnotationColor::lilac), "color:lilac");
  EXPECT_EQ(ColorRef::ofColor(QColor::fromRgb(0x1e, 0x88, 0xe5, 0x40)), "color:#1E88E5");
}

TEST(CoverValueTest, OnlyAttachmentReferencesNameAnAttachment) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"att:a1b2", "a1b2"}, {"att:", std::nullopt}, {"color:blue", std::nullopt},
      {"ATT:a1", std::nullopt}, {"", std::nullopt}};
  for (const auto& [value, uid] : cases) EXPECT_EQ(CoverValue::attachmentUid(value), uid) << value;
  EXPECT_EQ(CoverValue::ofAttachment("u9"), "att:u9");
}

TEST(CoverFramingTest, FramesTheVisiblePartAtTheCoverProportion) {
  struct Case {
    const char* name;
    QSizeF image;
    double frameWidth;
    std::optional<CoverFraming::Pan> pan;  // none: the fitted start
    QRectF source;
    QSize output;
  };
  const std::vector<Case> cases = {
      // 4000 × 1000 into 800 × 160: cover scale 0.2, the middle 4000 × 800.
      {"wide picture, fitted", {4000, 1000}, 800, std::nullopt, {0, 100, 4000, 800}, {1600, 320}},
      // Zoomed ×4 around the left edge: a 1000 × 200 part, its width kept.
      {"zoomed in", {4000, 1000}, 800, CoverFraming::Pan{4, 0, -300}, {0, 500, 1000, 200}, {1000, 200}},
      // A small picture scaled up: 600 source pixels give 600 × 120.
      {"narrow source", {600, 300}, 800, std::nullopt, {0, 90, 600, 120}, {600, 120}},
      // Panned past the right edge: the part is clipped to the picture.
      {"clipped", {800, 160}, 800, CoverFraming::Pan{1, -400, 100}, {400, 0, 400, 160}, {400, 80}},
  };
  for (const Case& c : cases) {
    const CoverFraming::Pan pan = c.pan.value_or(CoverFraming::fit(c.image, c.frameWidth));
    const QRectF source = CoverFraming::sourceRect(c.image, c.frameWidth, pan);
    EXPECT_NEAR(source.left(), c.source.left(), 1e-6) << c.name;
    EXPECT_NEAR(source.top(), c.source.top(), 1e-6) << c.name;
    EXPECT_NEAR(source.width(), c.source.width(), 1e-6) << c.name;
    EXPECT_NEAR(source.height(), c.source.height(), 1e-6) << c.name;
    EXPECT_EQ(CoverFraming::outputSize(source, c.frameWidth), c.output) << c.name;
  }
  const CoverFraming::Pan fitted = CoverFraming::fit({4000, 1000}, 800);
  EXPECT_DOUBLE_EQ(fitted.dx, 0);
  EXPECT_DOUBLE_EQ(fitted.dy, 100 + (160 - 200) / 2.0);
  EXPECT_EQ(CoverFraming::outputSize(QRectF(0, 0, 0.2, 0.1), 800), QSize(1, 1));
}

}  // namespace
}  // namespace vellumo
