// SlashMenu: the "/" menu's panel: the rows of a SlashMenuState in a
// scrolling list, 280 wide and at most 320 high, drawn on the kit's popover
// surface. Hovering a row highlights it, a click picks its action. The view
// never takes the focus: the page editor's key handler offers it the keys
// (handleKey) before the editor sees them.
#pragma once

#include <functional>

#include <QWidget>

#include "editor/input/slash_menu_state.h"
#include "kits/fenwyk/fw_icons.h"

class QKeyEvent;

namespace vellumo {

class InlineMenuList;

class SlashMenu final : public QWidget {
 public:
  static constexpr int kWidth = 280;
  static constexpr int kMaxHeight = 320;

  static kits::FwIcons iconFor(SlashAction action);

  SlashMenu(SlashMenuState state, std::function<void(SlashAction)> pick, const QString& accessibleLabel,
                QWidget* parent = nullptr);

  void setQuery(const QString& query);
  const SlashMenuState& state() const { return state_; }
  // Arrows and Enter; the highlighted row is kept in view. Returns whether
  // the key was taken.
  bool handleKey(const QKeyEvent& event);

 private:
  void refresh();

  SlashMenuState state_;
  std::function<void(SlashAction)> pick_;
  InlineMenuList* list_ = nullptr;
};

}  // namespace vellumo
