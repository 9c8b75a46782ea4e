// CoverColorChoice: what the cover colour dialog starts from and what its
// answer turns into.
//
// A cover of an annotation colour name starts from that colour for the
// theme's brightness, with the name as its source; a hex colour cover from
// that colour; anything else from the dialog's own default. A colour that
// still names an annotation colour becomes "color:" + the name and leaves
// the recent colours alone; any other becomes "color:#RRGGBB" and goes
// first in the recent colours.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kits/fenwyk/fw_color_picker_model.h"

namespace vellumo {

struct CoverColorOutcome {
  std::string cover;
  std::optional<kits::FwColor> remembered;  // none: the recent colours stay
};

struct CoverColorChoice {
  static std::optional<kits::FwPickedColor> initial(std::string_view cover, bool dark);
  static CoverColorOutcome chosen(const kits::FwPickedColor& pick);
};

}  // namespace vellumo
