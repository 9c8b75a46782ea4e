/*
 * Puts the application's translated catalogues behind the text interfaces of the two kits.
 * provideKitTexts loads one catalogue per kit for the locale, moves each into its adapter and
 * hands the adapter to that kit's provide together with the host. A kit's call to a virtual text
 * method is then forwarded to the catalogue held in t_. The two macros write the parameterless
 * overrides and rely on that member name; texts with arguments are written out by hand.
 */
#include "startup/kit_catalogues.h"

#include <memory>

#include "kits/fenwyk/fenwyk_texts.h"
#include "kits/tessary/tessary_texts.h"
#include "l10n/fenwyk_localizations.h"
#include "l10n/tessary_localizations.h"

namespace vellumo {
namespace {

// The catalogue's own key where the kit names a text differently.
#define VELLUMO_SAME(name) \
  QString name() const override { return t_.name(); }
// The kit's method comes first, the catalogue's second: VELLUMO_AS(close, closeButton) makes
// close() return t_.closeButton(). `override` stops the build if the kit's interface has no such
// method.
#define VELLUMO_AS(name, key) \
  QString name() const override { return t_.key(); }

class DesktopKitTexts final : public kits::TessaryTexts {
 public:
  explicit DesktopKitTexts(TessaryLocalizations texts) : t_(std::move(texts)) {}
  VELLUMO_AS(close, closeButton)
  VELLUMO_AS(cancel, cancelButton)
  VELLUMO_SAME(cancelling)
  VELLUMO_AS(loading, loadingLabel)
  VELLUMO_SAME(expand)
  VELLUMO_SAME(collapse)
  VELLUMO_SAME(showFullPath)
  VELLUMO_SAME(keyboardShortcuts)
  VELLUMO_SAME(filterShortcuts)
  VELLUMO_SAME(nothingFound)
  VELLUMO_SAME(loadMore)
  VELLUMO_SAME(loadingMore)
  VELLUMO_AS(areaToDropFiles, dropArea)
  VELLUMO_AS(doubleClickOrPressF2ToRename, renameHint)
  VELLUMO_SAME(leaveWithoutSavingTitle)
  VELLUMO_SAME(unsavedChangesMessage)
  VELLUMO_SAME(leaveWithoutSaving)
  VELLUMO_SAME(keepEditing)
  QString resizeColumn(const QString& label) const override { return t_.resizeColumn(label); }
  // Take care with the tab texts below, where the names cross: the kit's closeTabTooltip reads the
  // catalogue's closeTab, while the kit's closeTab reads closeTabMenu. VELLUMO_SAME(closeTab)
  // would compile too, but show the tooltip's text.
  VELLUMO_AS(resizePanel, resizePanelHandle)
  VELLUMO_AS(toastUndo, undoAction)
  VELLUMO_AS(closeNotification, closeNotice)
  VELLUMO_SAME(moveLeft)
  VELLUMO_SAME(moveRight)
  VELLUMO_SAME(clear)
  VELLUMO_SAME(tabs)
  VELLUMO_SAME(newTab)
  VELLUMO_AS(closeTabTooltip, closeTab)
  VELLUMO_AS(closeTab, closeTabMenu)
  VELLUMO_SAME(closeOtherTabs)
  VELLUMO_SAME(closeTabsToTheRight)
  VELLUMO_SAME(reopenClosedTab)
  VELLUMO_AS(preview, previewTab)
  VELLUMO_SAME(modalBarrierDismiss)

 private:
  TessaryLocalizations t_;
};

class ComponentKitTexts final : public kits::FenwykTexts {
 public:
  explicit ComponentKitTexts(FenwykLocalizations texts) : t_(std::move(texts)) {}
  QString chosenColor(const QString& color) const override { return t_.chosenColor(color); }
  VELLUMO_SAME(saturationAndBrightness)
  QString saturationBrightnessValue(int saturation, int brightness) const override {
    // Both values are ints, so the compiler would not notice a swapped order.
    return t_.saturationBrightnessValue(saturation, brightness);
  }
  VELLUMO_SAME(hue)
  QString hueDegrees(int degrees) const override { return t_.hueDegrees(degrees); }
  VELLUMO_SAME(hexCode)
  VELLUMO_SAME(red)
  VELLUMO_SAME(green)
  VELLUMO_SAME(blue)
  VELLUMO_SAME(hueChannel)
  VELLUMO_SAME(saturation)
  VELLUMO_SAME(brightness)
  VELLUMO_SAME(lightness)
  VELLUMO_AS(addColorToFavorites, addToFavorites)
  VELLUMO_SAME(favoritesEmptyHint)
  VELLUMO_SAME(favoritesHint)
  QString favoritesFullHint(int maximum) const override { return t_.favoritesFullHint(maximum); }
  // Not the same text as `remove` below, which reads removeFavorite.
  VELLUMO_SAME(removeAction)
  VELLUMO_AS(removeFromFavoritesTitle, removeFavoriteTitle)
  QString removeFavoriteMessage(const QString& color) const override { return t_.removeFavoriteBody(color); }
  VELLUMO_AS(keep, keepFavorite)
  VELLUMO_AS(remove, removeFavorite)
  VELLUMO_SAME(favorites)
  VELLUMO_AS(recentlyUsed, recentColors)
  VELLUMO_AS(noColor, colorNone)
  VELLUMO_SAME(moreColors)
  VELLUMO_SAME(chooseColor)
  VELLUMO_SAME(previousMonth)
  VELLUMO_SAME(nextMonth)
  VELLUMO_SAME(today)
  VELLUMO_SAME(loading)
  QString photoOfCount(int index, int count) const override { return t_.photoOf(index, count); }
  // Same parameters as photoOfCount but another key, photoPosition instead of photoOf. Both pass
  // `index` on as given, adding nothing, so the caller decides whether counting starts at 0 or 1.
  QString indexOfCount(int index, int count) const override { return t_.photoPosition(index, count); }
  QString percentValue(int value) const override { return t_.percent(value); }
  VELLUMO_AS(close, closeViewer)
  QString tabPositionLabel(const QString& name, int position, int count) const override {
    return t_.tabOf(name, position, count);
  }

 private:
  FenwykLocalizations t_;
};

#undef VELLUMO_SAME
#undef VELLUMO_AS

}  // namespace

// The adapters keep the language they were loaded with, so a change of language needs another
// call.
void provideKitTexts(QObject* host, const Locale& locale) {
  kits::TessaryTexts::provide(host, std::make_shared<DesktopKitTexts>(TessaryLocalizations::load(locale)));
  kits::FenwykTexts::provide(host, std::make_shared<ComponentKitTexts>(FenwykLocalizations::load(locale)));
}

}  // namespace vellumo
