/*
 * Ties one settings model to the two objects that work on it: one dresses the window from it, the
 * other sends it loads, the first with the seeds given to start().
 */
#include "startup/ui/app_root_appearance.h"

#include <QWidget>

#include "settings/app_settings_model.h"
#include "settings/settings_store.h"
#include "startup/kit_catalogues.h"

namespace vellumo {

// appearance_ and reloads_ are built from *model_ and *synced_, so those must stay declared before
// them.
AppRootAppearance::AppRootAppearance(Parts parts, kits::FwKitRoot& kitRoot, QWidget& window)
    : model_(std::move(parts.model)),
      synced_(std::move(parts.synced)),
      appearance_(*model_, kitRoot, window, [&window](const Locale& locale) { provideKitTexts(&window, locale); }),
      reloads_(*model_, *synced_, *parts.clock, *parts.timers, std::move(parts.zone)) {}

void AppRootAppearance::start(const AppSeeds& seeds) {
  reloads_.start({.themeMode = seeds.themeMode,
                  .lightVariant = seeds.lightVariant,
                  .darkVariant = seeds.darkVariant,
                  .language = seeds.language,
                  .fontFamily = seeds.fontFamily});
}

}  // namespace vellumo
