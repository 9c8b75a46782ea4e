// MentionMenu: the "[[" page-link menu's panel, 320 wide and at most 360
// high: suggested pages with their icon and path, then the create rows. The
// view never takes the focus: the page editor offers it the keys
// (handleKey) before the editor sees them.
#pragma once

#include <functional>

#include <QWidget>

#include "editor/input/mention_menu_state.h"
#include "editor/input/ui/inline_menu_list.h"

class QKeyEvent;

namespace vellumo {

class MentionMenu final : public QWidget {
 public:
  static constexpr int kWidth = 320;
  static constexpr int kMaxHeight = 360;

  // `pageIcon` draws a suggestion's icon value (empty when the page has
  // none) in a square; the create rows draw the kit's plus and subpage icons.
  using PageIconPainter =
      std::function<void(QPainter&, const QRectF& square, const QString& iconValue, const kits::FwColor& color)>;

  // Borrows `timers`. The state asks `loader` at once for `query`.
  MentionMenu(MentionMenuState::Loader loader, TimerSource& timers, MentionMenuTexts texts,
                  std::function<void(const MentionPick&)> pick, PageIconPainter pageIcon,
                  const QString& accessibleLabel, const QString& query, QWidget* parent = nullptr);

  void setQuery(const QString& query) { state_.setQuery(query); }
  const MentionMenuState& state() const { return state_; }
  // Arrows and Enter; returns whether the key was taken.
  bool handleKey(const QKeyEvent& event);
  // Runs after the panel changed its size (new rows arrived).
  std::function<void()> resized;

 private:
  void refresh();

  std::function<void(const MentionPick&)> pick_;
  PageIconPainter pageIcon_;
  InlineMenuList* list_ = nullptr;
  MentionMenuState state_;  // last: its answers refresh the list
};

}  // namespace vellumo
