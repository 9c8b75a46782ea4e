// FwFontFamily: the three font families the user can choose for the kits.
#pragma once
#include <QtCore/QString>

namespace vellumo::kits {

enum class FwFontFamily { notoSans, ibmPlexSans, manrope };

// "FwFontFamily." followed by the value name.
QString textForm(FwFontFamily family);

}  // namespace vellumo::kits
