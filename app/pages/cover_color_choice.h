// CoverColorChoice: what the cover colour dialog starts from and what its
// answer turns into.
//
// A cover of an annotation colour name starts from that colour for the
// theme's brightness, keeping the name; a hex colour cover from that
// colour; anything else from the dialog's own default. A colour that still
// names an annotation colour becomes "color:" + the name and leaves the
// recent colours alone; any other becomes "color:#RRGGBB" and goes first
// in the recent colours.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QColor>

namespace vellumo {

struct ColorPick {
  QColor color;
  std::optional<std::string> name;  // the annotation colour it is, while unchanged
};

struct CoverColorOutcome {
  std::string cover;
  std::optional<std::vector<std::string>> recentColors;  // none: unchanged
};

struct CoverColorChoice {
  static std::optional<ColorPick> initial(std::string_view cover, bool dark);
  static CoverColorOutcome chosen(const ColorPick& pick, const std::vector<std::string>& recentColors);
};

}  // namespace vellumo
