// Moved beside the other appearance choices, apart from the widgets.
#pragma once
#include "kits/appearance/fw_font_family.h"
