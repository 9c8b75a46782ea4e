/*
 * Pins down the texts that the four generated-style catalogue accessors return. The English tests
 * load a catalogue for one locale and compare whole sentences, which covers plural choice,
 * parameter order and texts placed inside other texts. The last test leaves wording aside and
 * loops over the supported locales, checking the few properties that must hold in each of them.
 */
#include <gtest/gtest.h>

#include "l10n/fenwyk_localizations.h"
#include "l10n/locale_resolution.h"
#include "l10n/orbisk_sync_localizations.h"
#include "l10n/tessary_localizations.h"
#include "l10n/vellumo_core_localizations.h"

namespace vellumo {
namespace {

const Locale kEnglish{"en", ""};

// Decodes literals holding characters such as ’ or … into a QString. The parentheses matter:
// u8("…") calls this function, while u8"…" would be a C++ literal prefix.
QString u8(const char* text) { return QString::fromUtf8(text); }

TEST(SyncTexts, EnglishPluralsAndJoinedTexts) {
  auto texts = OrbiskSyncLocalizations::load(kEnglish);
  EXPECT_EQ(texts.changesToSend(1), "1 change to send");
  EXPECT_EQ(texts.changesToSend(2), "2 changes to send");
  // Counts are written without a thousands separator, so 1000 does not become 1,000.
  EXPECT_EQ(texts.changesToSend(1000), "1000 changes to send");
  // In English only 1 takes the "one" form; 0 goes with "other".
  EXPECT_EQ(texts.changesToSend(0), "0 changes to send");
  EXPECT_EQ(texts.syncedDaysAgo(1), "Synced 1 day ago");
  EXPECT_EQ(texts.syncedMinutesAgo(59), "Synced 59 min ago");
  EXPECT_EQ(texts.unsentChangesBody(1),
            u8("1 change hasn’t been sent yet. Connect to the internet to send it before signing out."));
  // The provider's name is itself a catalogue text, passed in as a parameter. The device line
  // below nests two such texts, one of them with its own date parameter.
  EXPECT_EQ(texts.signInNotAvailable(texts.providerGoogle()),
            "Signing in with Google is not available in this version yet.");
  EXPECT_EQ(texts.deviceDetails(texts.platformMac(), texts.deviceSeenOn("3/4/2025")), u8("Mac · Seen on 3/4/2025"));
  EXPECT_EQ(texts.signInBusy(), u8("Signing in…"));
}

TEST(ComponentKitTexts, EnglishParametersInOrder) {
  auto texts = FenwykLocalizations::load(kEnglish);
  EXPECT_EQ(texts.chosenColor("#FF8800"), "Chosen color: #FF8800");
  EXPECT_EQ(texts.hueDegrees(0), "0 degrees");
  // Different values for the two numbers make swapped parameters show up; the photo and tab texts
  // do the same with 2 of 5 and 1 of 3.
  EXPECT_EQ(texts.saturationBrightnessValue(100, 0), "Saturation 100%, brightness 0%");
  EXPECT_EQ(texts.photoOf(2, 5), "Photo 2 of 5");
  EXPECT_EQ(texts.photoPosition(2, 5), "2 of 5");
  EXPECT_EQ(texts.tabOf("Notes", 1, 3), "Notes, tab 1 of 3");
  // The number is inserted as given, with no limit at 100.
  EXPECT_EQ(texts.percent(150), "150%");
  EXPECT_EQ(texts.favoritesFullHint(50),
            "You can have up to 50 favorite colors. Press and hold one to remove it and make room.");
  EXPECT_EQ(texts.chooseColor(), "Choose");
}

TEST(DesktopKitTexts, EnglishMenuAndButtonCase) {
  auto texts = TessaryLocalizations::load(kEnglish);
  EXPECT_EQ(texts.resizeColumn("Status"), "Resize column Status");
  // The menu entry and the button are separate texts because they differ in capitals: "Close Tab"
  // against "Close tab".
  EXPECT_EQ(texts.closeTabMenu(), "Close Tab");
  EXPECT_EQ(texts.closeTab(), "Close tab");
  EXPECT_EQ(texts.unsavedChangesMessage(), u8("Your changes haven’t been saved yet. To save them, click Update."));
  EXPECT_EQ(texts.selectAll(), "Select All");
}

TEST(CoreTexts, EnglishRelativeTimesSizesAndNames) {
  auto texts = VellumoCoreLocalizations::load(kEnglish);
  EXPECT_EQ(texts.localeName(), "en");
  EXPECT_EQ(texts.minutesAgo(1), "1 min ago");
  EXPECT_EQ(texts.minutesAgo(5), "5 min ago");
  EXPECT_EQ(texts.daysAgo(1), "1 day ago");
  EXPECT_EQ(texts.daysAgo(3), "3 days ago");
  EXPECT_EQ(texts.hoursAgo(1000), "1000 h ago");
  EXPECT_EQ(texts.numberedName("Projects", 2), "Projects 2");
  EXPECT_EQ(texts.sizeInBytes(512), "512 B");
  EXPECT_EQ(texts.sizeInKilobytesText("1.5"), "1.5 KB");
  EXPECT_EQ(texts.languageGerman(), "German");
  EXPECT_EQ(texts.untitledPageTitle(), "Untitled");
  EXPECT_EQ(texts.slashTodayDate(), "Today's date");
  EXPECT_EQ(texts.keywordsQuote(), "blockquote");
  EXPECT_EQ(texts.versionFromDevice("Laptop", "2024-03-05 14:05"), "Version from Laptop at 2024-03-05 14:05");
  // Counts the opening curly quote U+201C, which must occur exactly once in this text.
  EXPECT_EQ(texts.privacyWhatWeSendDetails().count(QChar(0x201C)), 1);
}

// Rules every locale's data keeps, whichever texts the translators chose.
TEST(CoreTexts, EveryLocaleKeepsTheGuideSplitAndTheKeywordTokens) {
  for (const Locale& locale : supportedLocales()) {
    SCOPED_TRACE(locale.toString());
    auto texts = VellumoCoreLocalizations::load(locale);
    // A NUL character serves as a marker that ordinary text would not contain. Finding it once in
    // the result proves that the translation uses its parameter exactly once, so the text can be
    // split there into a part before and a part after.
    const QString nul(QChar(0));
    EXPECT_EQ(texts.guideMapTip(nul).count(nul), 1);
    EXPECT_EQ(texts.guideLinkHowTo(nul).count(nul), 1);
    // These tokens stay the same in every language, and their place is fixed: the heading token
    // comes first, the link token "[[" last.
    EXPECT_TRUE(texts.keywordsHeading1().startsWith("h1"));
    EXPECT_TRUE(texts.keywordsHeading2().startsWith("h2"));
    EXPECT_TRUE(texts.keywordsHeading3().startsWith("h3"));
    EXPECT_TRUE(texts.keywordsLink().endsWith("[["));
    // The parameters come back in the same order and with the same separator in each locale, so
    // the expected text needs no translation.
    EXPECT_EQ(texts.numberedName("Projects", 2), "Projects 2");
    EXPECT_EQ(OrbiskSyncLocalizations::load(locale).deviceDetails("Mac", "x"), u8("Mac · x"));
  }
}

}  // namespace
}  // namespace vellumo
