// Gives a plain label a kit text style: its font and its colour.
#pragma once

#include "kits/fenwyk/fw_text_style.h"

class QLabel;

namespace vellumo {

void applyTextStyle(QLabel* label, const kits::FwTextStyle& style);

}  // namespace vellumo
