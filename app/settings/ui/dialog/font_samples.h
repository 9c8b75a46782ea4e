// FontSamples: one sentence per language, shown in the chosen font. Fixed
// texts of the application, not translated: the sample follows the language
// chosen in the dropdown, not the language of the interface.
#pragma once

#include <QtCore/QString>

#include "l10n/app_languages.h"

namespace vellumo::FontSamples {

QString of(AppLanguages language);

}  // namespace vellumo::FontSamples
