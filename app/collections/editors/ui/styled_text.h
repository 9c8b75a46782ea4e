// Gives a plain label a kit text style: its font and its colour, taken from
// the label's place in the window now and again each time it is shown, so a
// label built before its editor joins the window (whose theme, light or
// dark, it cannot know yet) still takes the window's colours.
//
//   applyTextStyle(label, kits::TyText::captionSecondary);
#pragma once

#include <functional>

#include "kits/fenwyk/fw_text_style.h"

class QLabel;
class QObject;

namespace vellumo {

using TextStyleOf = std::function<kits::FwTextStyle(const QObject* context)>;

void applyTextStyle(QLabel* label, TextStyleOf style);

}  // namespace vellumo
