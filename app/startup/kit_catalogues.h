// The two kits' texts in the user's language: the desktop kit's and the
// component kit's catalogues behind the interfaces the kits ask, provided
// on the window root (without them the kits speak English).
#pragma once

#include "l10n/locale.h"

class QObject;

namespace vellumo {

// Provides both kits' catalogues for `locale` on `host`, replacing any it
// had. `locale` must be one the catalogues support.
void provideKitTexts(QObject* host, const Locale& locale);

}  // namespace vellumo
