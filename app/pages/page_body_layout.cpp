/*
 * Computes the side inset that centres the text column and picks the overlay that Escape closes
 * first.
 */
#include "pages/page_body_layout.h"

#include <algorithm>

namespace vellumo {

double PageBodyLayout::inset(double availableWidth, bool fullWidth, bool isCollection) {
  // Width 1000 gives 140, capped to 96 at full width; 800 gives 40, raised to 88.
  const double d = std::max(kMinInset, (availableWidth - kTextWidth) / 2);
  return fullWidth && !isCollection ? std::min(d, kFullWidthMaxInset) : d;
}

EscapeStep EscapeChain::next(const Shown& shown) {
  if (shown.previewShown) return EscapeStep::hidePreview;
  if (shown.gutterMenuOpen) return EscapeStep::closeGutterMenu;
  if (shown.selectionExpanded) return EscapeStep::dismissToolbar;
  return EscapeStep::none;
}

}  // namespace vellumo
