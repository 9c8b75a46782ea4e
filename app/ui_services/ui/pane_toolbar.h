// PaneToolbar: what the workspace hands to the screen shown in one pane,
// and PaneContent, the base of every such screen.
//
// A screen places the toolbar's leading controls at the start of its header
// bar and the trailing ones at its end, after its own header actions; the
// page and collection screens also let the toolbar decorate their header
// (the active line of a split pane). The controls are made by the toolbar
// for the header they go into, so each header owns its own.
//
//   void MyScreen::setToolbar(const PaneToolbar& toolbar) {
//     applyPaneToolbar(*header_, toolbar, {ownMenuButton_});
//   }
#pragma once

#include <QtWidgets/QWidget>
#include <functional>
#include <string>
#include <vector>

namespace vellumo {
namespace kits {
class TyHeaderBar;
}

struct PaneToolbar {
  using Controls = std::function<std::vector<QWidget*>(QWidget* header)>;
  Controls leading;   // none: nothing at the start
  Controls trailing;  // none: nothing at the end
  // Split panes only: decorates the pane's header (the active line).
  std::function<void(QWidget* header)> decorateHeader;
  bool single = true;   // the only pane of its tab
  bool active = true;   // the active pane of its tab (always for a single pane)
  int focusRequest = 0; // rises each time the focus is sent into this pane
  // What the controls and the decoration show; two toolbars of one
  // non-empty look make the same ones, so a screen given a toolbar of the
  // look it has placed may keep what it placed. Empty: place them anew.
  std::string look;
};

// Whether `next` makes other controls than the `placed` toolbar made.
inline bool placesOtherControls(const PaneToolbar& placed, const PaneToolbar& next) {
  return next.look.empty() || next.look != placed.look;
}

class PaneContent : public QWidget {
 public:
  using QWidget::QWidget;
  // The pane's toolbar changed (or is given for the first time): the screen
  // places the controls again, and when `focusRequest` differs from the one
  // it was last given it moves the keyboard focus into its main content
  // after the current frame.
  virtual void setToolbar(const PaneToolbar& toolbar) = 0;
  // The pane is taken off screen for good and is deleted after the current
  // event: what must happen while its screen is still whole happens now,
  // before the workspace lets go of what the pane showed.
  virtual void leave() {}
};

// Places the toolbar in a kit header bar: leading controls first, then the
// screen's own trailing views followed by the toolbar's trailing controls;
// with `decorate`, the toolbar's decoration is applied to the bar.
void applyPaneToolbar(kits::TyHeaderBar& header, const PaneToolbar& toolbar, std::vector<QWidget*> ownTrailing = {},
                      bool decorate = false);

// Whether the focus request differs from the previous one, which it then
// replaces (the first toolbar a screen is given never moves the focus).
bool takeFocusRequest(int& seen, const PaneToolbar& toolbar, bool& first);

}  // namespace vellumo
