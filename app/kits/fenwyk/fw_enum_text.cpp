// Text forms of the kit's small enumerations: "Type.value".
#include "kits/fenwyk/fw_categories_selection.h"
#include "kits/fenwyk/fw_color_picker_model.h"
#include "kits/fenwyk/fw_config.h"
#include "kits/fenwyk/fw_date.h"
#include "kits/fenwyk/fw_sizes.h"

namespace vellumo::kits {
namespace {

// Builds the text by position, so each caller's list must follow its enumeration's order: value 3
// of FwPaddingSize gives "FwPaddingSize.l". N comes from the list's length, and `at` throws
// std::out_of_range for a value past the end instead of reading beyond it; a negative value
// becomes a huge index and throws too.
template <std::size_t N>
QString form(const char* type, const std::array<const char*, N>& names, int index) {
  return QString::fromLatin1(type) + QLatin1Char('.') + QString::fromLatin1(names.at(std::size_t(index)));
}

}  // namespace

// With a single name in the list, any value other than 0 throws.
QString textForm(FwHandedness v) {
  static constexpr std::array<const char*, 1> n{"rightHanded"};
  return form("FwHandedness", n, int(v));
}

QString textForm(FwIconRendering v) {
  static constexpr std::array<const char*, 2> n{"raster", "vector"};
  return form("FwIconRendering", n, int(v));
}

QString textForm(FwPaddingSize v) {
  // The steps have gaps, so a name added in between shifts the positions after it.
  static constexpr std::array<const char*, 5> n{"xxs", "xs", "s", "l", "xxl"};
  return form("FwPaddingSize", n, int(v));
}

QString textForm(FwButtonSizeType v) {
  static constexpr std::array<const char*, 2> n{"xxs", "m"};
  return form("FwButtonSizeType", n, int(v));
}

QString textForm(FwWeekFirstDay v) {
  static constexpr std::array<const char*, 2> n{"monday", "sunday"};
  return form("FwWeekFirstDay", n, int(v));
}

QString textForm(FwColorPickerFormat v) {
  static constexpr std::array<const char*, 4> n{"hex", "rgb", "hsb", "hsl"};
  return form("FwColorPickerFormat", n, int(v));
}

QString textForm(FwTagSweep v) {
  static constexpr std::array<const char*, 2> n{"toRight", "toLeft"};
  return form("FwTagSweep", n, int(v));
}

}  // namespace vellumo::kits
