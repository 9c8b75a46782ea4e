/*
 * Holds the built-in English wording of the kit's texts and finds the set that applies to a
 * context. provide(), maybeOf() and of() all go through the same KitTextsScope, so a set provided
 * on a host is what the lookups search for. of() also hands the English set to the scope as its
 * fallback.
 */
#include "kits/fenwyk/fenwyk_texts.h"

#include "kits/runtime/kit_texts_scope.h"

namespace vellumo::kits {
namespace {

// Plain digits without group separators, whatever the locale: 1200 gives "1200".
QString n(int v) { return QString::number(v); }

class EnglishTexts final : public FenwykTexts {
 public:
  QString chosenColor(const QString& c) const override { return QStringLiteral("Chosen color: ") + c; }
  QString saturationAndBrightness() const override { return QStringLiteral("Saturation and brightness"); }
  QString saturationBrightnessValue(int s, int b) const override {
    // Only a percent sign followed by a digit is a placeholder; the others stay as text. 40 and 75
    // give "Saturation 40%, brightness 75%".
    return QStringLiteral("Saturation %1%, brightness %2%").arg(s).arg(b);
  }
  QString hue() const override { return QStringLiteral("Hue"); }
  QString hueDegrees(int d) const override { return n(d) + QStringLiteral(" degrees"); }
  QString hexCode() const override { return QStringLiteral("Hex code"); }
  QString red() const override { return QStringLiteral("Red"); }
  QString green() const override { return QStringLiteral("Green"); }
  QString blue() const override { return QStringLiteral("Blue"); }
  // The same English word as hue(), but a separate entry, so another set of texts can word the two
  // differently.
  QString hueChannel() const override { return QStringLiteral("Hue"); }
  QString saturation() const override { return QStringLiteral("Saturation"); }
  QString brightness() const override { return QStringLiteral("Brightness"); }
  QString lightness() const override { return QStringLiteral("Lightness"); }
  QString addColorToFavorites() const override { return QStringLiteral("Add this color to favorites"); }
  QString favoritesEmptyHint() const override {
    return QStringLiteral("Tap + to add the current color to your favorites and use it again later.");
  }
  QString favoritesHint() const override {
    return QStringLiteral("Tap a favorite color to use it. Press and hold to remove.");
  }
  QString favoritesFullHint(int max) const override {
    // The limit comes from the caller, so the sentence holds no number of its own.
    return QStringLiteral("You can have up to %1 favorite colors. Press and hold one to remove it and make room.").arg(max);
  }
  // Lower case, unlike remove() further down; the two entries are not interchangeable.
  QString removeAction() const override { return QStringLiteral("remove"); }
  QString removeFromFavoritesTitle() const override { return QStringLiteral("Remove from favorites?"); }
  QString removeFavoriteMessage(const QString& c) const override {
    // The colour's description goes into the middle of the sentence, so it should read as a name
    // and not as a sentence.
    return QStringLiteral("The color %1 leaves your favorites. Anything already using it stays the same.").arg(c);
  }
  QString keep() const override { return QStringLiteral("Keep"); }
  QString remove() const override { return QStringLiteral("Remove"); }
  QString favorites() const override { return QStringLiteral("Favorites"); }
  QString recentlyUsed() const override { return QStringLiteral("Recently used"); }
  QString noColor() const override { return QStringLiteral("No color"); }
  QString moreColors() const override { return QStringLiteral("More colors"); }
  QString chooseColor() const override { return QStringLiteral("Choose color"); }
  QString previousMonth() const override { return QStringLiteral("Previous month"); }
  QString nextMonth() const override { return QStringLiteral("Next month"); }
  QString today() const override { return QStringLiteral("Today"); }
  QString loading() const override { return QStringLiteral("Loading"); }
  // The index is printed as given, so callers must count from one: 1 and 5 give "Photo 1 of 5".
  QString photoOfCount(int i, int c) const override { return QStringLiteral("Photo %1 of %2").arg(i).arg(c); }
  QString indexOfCount(int i, int c) const override { return n(i) + QStringLiteral(" of ") + n(c); }
  // Takes whole percent, not a fraction: 40 gives "40%".
  QString percentValue(int v) const override { return n(v) + QLatin1Char('%'); }
  QString close() const override { return QStringLiteral("Close"); }
  QString tabPositionLabel(const QString& name, int p, int c) const override {
    return QStringLiteral("%1, tab %2 of %3").arg(name).arg(p).arg(c);
  }
};

using Scope = KitTextsScope<FenwykTexts>;

}  // namespace

const FenwykTexts& FenwykTexts::english() {
  // Built on the first call and kept until the program ends, so references to it can be held.
  static const EnglishTexts texts;
  return texts;
}

void FenwykTexts::provide(QObject* host, std::shared_ptr<const FenwykTexts> texts) { Scope::provide(host, std::move(texts)); }

// Has no fallback, so callers must be ready for a null pointer; of() returns a reference instead.
const FenwykTexts* FenwykTexts::maybeOf(const QObject* context) { return Scope::maybeOf(context); }

const FenwykTexts& FenwykTexts::of(const QObject* context) { return Scope::of(context, english()); }

}  // namespace vellumo::kits
