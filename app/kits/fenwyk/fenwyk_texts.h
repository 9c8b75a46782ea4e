// FenwykTexts: the texts the component kit shows, as the kit asks for them.
//
// The kit's catalogue (FenwykLocalizations, generated for every supported
// locale) implements this interface; the window root provides the catalogue
// of the user's locale with FenwykTexts::provide. Where none is provided the
// kit speaks English (FenwykTexts::english()). Placeholders are filled by
// the implementation, so callers pass plain values.
#pragma once
#include <QtCore/QString>
#include <memory>

#include <QtCore/QObject>

namespace vellumo::kits {

class FenwykTexts {
 public:
  virtual ~FenwykTexts() = default;
  virtual QString chosenColor(const QString& color) const = 0;  // "#RRGGBB"
  virtual QString saturationAndBrightness() const = 0;
  virtual QString saturationBrightnessValue(int saturation, int brightness) const = 0;
  virtual QString hue() const = 0;
  virtual QString hueDegrees(int degrees) const = 0;
  virtual QString hexCode() const = 0;
  virtual QString red() const = 0;
  virtual QString green() const = 0;
  virtual QString blue() const = 0;
  virtual QString hueChannel() const = 0;
  virtual QString saturation() const = 0;
  virtual QString brightness() const = 0;
  virtual QString lightness() const = 0;
  virtual QString addColorToFavorites() const = 0;
  virtual QString favoritesEmptyHint() const = 0;
  virtual QString favoritesHint() const = 0;
  virtual QString favoritesFullHint(int maximum) const = 0;
  virtual QString removeAction() const = 0;
  virtual QString removeFromFavoritesTitle() const = 0;
  virtual QString removeFavoriteMessage(const QString& color) const = 0;
  virtual QString keep() const = 0;
  virtual QString remove() const = 0;
  virtual QString favorites() const = 0;
  virtual QString recentlyUsed() const = 0;
  virtual QString noColor() const = 0;
  virtual QString moreColors() const = 0;
  virtual QString chooseColor() const = 0;
  virtual QString previousMonth() const = 0;
  virtual QString nextMonth() const = 0;
  virtual QString today() const = 0;
  virtual QString loading() const = 0;
  virtual QString photoOfCount(int index, int count) const = 0;  // 1-based index
  virtual QString indexOfCount(int index, int count) const = 0;
  virtual QString percentValue(int value) const = 0;
  virtual QString close() const = 0;
  virtual QString tabPositionLabel(const QString& name, int position, int count) const = 0;

  // The English texts, always available.
  static const FenwykTexts& english();
  // Places `texts` (kept alive by the scope) above everything below `host`.
  static void provide(QObject* host, std::shared_ptr<const FenwykTexts> texts);
  // The provided texts at `context`, or null.
  static const FenwykTexts* maybeOf(const QObject* context);
  // maybeOf, else English. Never null.
  static const FenwykTexts& of(const QObject* context);
};

}  // namespace vellumo::kits
