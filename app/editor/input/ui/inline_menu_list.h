// InlineMenuList: the panel of an inline menu ("/" or "[["): its rows
// painted in a scrolling list on the kit's popover surface, a fixed width
// and at most a given height. Hovering an item reports it, a click picks
// it; the highlighted item is kept centred in view. The list never takes the
// focus, so typing stays in the editor.
#pragma once

#include <functional>
#include <vector>

#include <QWidget>

#include "editor/input/slash_menu_state.h"
#include "kits/fenwyk/fw_color.h"

class QPainter;
class QScrollArea;

namespace vellumo {

class InlineMenuRowsView;

class InlineMenuList final : public QWidget {
 public:
  // Draws the leading icon of an item row into `square`.
  using IconPainter = std::function<void(QPainter&, const QRectF& square, const InlineMenuRow&, const kits::FwColor&)>;

  static constexpr int kHeaderHeight = 26;
  static constexpr int kItemHeight = 32;
  static constexpr int kItemWithSubtitleHeight = 44;
  static constexpr int kPad = 6;

  InlineMenuList(int width, int maxHeight, IconPainter icon, QWidget* parent = nullptr);

  void setRows(std::vector<InlineMenuRow> rows);
  const std::vector<InlineMenuRow>& rows() const { return rows_; }
  // Index of the item whose row is under `y` of the rows' area; -1 for none.
  int itemAt(double y) const;
  // The scroll position that shows the highlighted item in the middle.
  int scrollPosition() const;

  std::function<void(int index)> onHover;
  std::function<void(int index)> onPick;

 private:
  friend class InlineMenuRowsView;
  static int heightOf(const InlineMenuRow& row);

  int width_;
  int maxHeight_;
  IconPainter icon_;
  std::vector<InlineMenuRow> rows_;
  QScrollArea* scroll_ = nullptr;
  InlineMenuRowsView* view_ = nullptr;
};

}  // namespace vellumo
