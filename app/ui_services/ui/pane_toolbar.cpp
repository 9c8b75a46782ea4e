/*
 * Fills a header bar from a pane's toolbar, and tells a screen when a new toolbar asks for the
 * focus.
 */
#include "ui_services/ui/pane_toolbar.h"

#include "kits/tessary/ui/ty_header_bar.h"

namespace vellumo {

void applyPaneToolbar(kits::TyHeaderBar& header, const PaneToolbar& toolbar, std::vector<QWidget*> ownTrailing,
                      bool decorate) {
  header.setLeading(toolbar.leading ? toolbar.leading(&header) : std::vector<QWidget*>{});
  if (toolbar.trailing) {
    for (QWidget* control : toolbar.trailing(&header)) ownTrailing.push_back(control);
  }
  header.setTrailing(std::move(ownTrailing));
  if (decorate && toolbar.decorateHeader) toolbar.decorateHeader(&header);
}

bool takeFocusRequest(int& seen, const PaneToolbar& toolbar, bool& first) {
  const bool wasFirst = first;
  first = false;
  const bool changed = toolbar.focusRequest != seen;
  // Stored on the first call too: from 0, a first toolbar with 3 answers false, 3 again false,
  // then 4 true.
  seen = toolbar.focusRequest;
  return changed && !wasFirst;
}

}  // namespace vellumo
