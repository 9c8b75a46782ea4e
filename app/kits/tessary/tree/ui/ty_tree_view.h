// TyTreeView: a hierarchy shown as a flat run of indented rows.
//
// The view owns no tree data and no expansion state: every build() asks the
// owner for roots, children and expansion, and every wish to expand or
// collapse goes back to the owner, which builds again. It is a segment of a
// scrolling list: its height is rows x rowHeight, it sits in the owner's
// vertical scroll view with its neighbours, and it paints only the rows in
// view (thousands of rows cost no widgets). Rows show a chevron when their
// item has children, the owner's painted content, and, while a row is
// active (hovered, focused or with focus in its actions), the owner's
// trailing action widgets.
//
// A long list can be given in parts: `leadingRows` placeholder rows come
// before the built ones and `pendingRows` after them, painted as grey bars,
// and `onRowsInSight` hears the rows in sight (counted over all of them)
// once they come within a margin of a placeholder, so the owner can read
// that part before it shows. A row's index is its place among the built
// rows; its slot is its place among all of them.
//
// Keyboard: one tab stop for the whole tree; arrows, Home and End move the
// focused row, Right and Left expand, collapse and move to child or parent,
// Enter activates (with the primary modifier: secondary activation), the
// context-menu key and Shift+F10 open the row's menu.
#pragma once
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "kits/fenwyk/fw_color.h"
#include "kits/tessary/tree/ty_tree_rows.h"

namespace vellumo::kits {

class KitAnimation;
class TyColorTween;

struct TyTreeViewProps {
  TyTreeSource source;
  std::function<void(const TyTreeItem&, bool expand)> onExpansionChanged;
  // The row's name for assistive technology (the item itself without it).
  std::function<QString(const TyTreeRow&)> rowLabel;
  // Paints a row's content (icon, title, badges) into its box.
  std::function<void(QPainter&, const QRectF&, const TyTreeRow&)> rowPainter;
  // The trailing actions of an active row, as new widgets (the view owns
  // them while the row stays active).
  std::function<std::vector<QWidget*>(const TyTreeRow&)> trailingBuilder;
  std::optional<TyTreeItem> selected;
  std::function<void(const TyTreeItem&)> onActivate;
  std::function<void(const TyTreeItem&)> onSecondaryActivate;
  std::function<void(const TyTreeItem&, QPoint globalPos)> onContextMenu;
  double rowHeight = 33;
  QString semanticLabel;
  // A list of items without children: no chevron column before the rows'
  // content.
  bool flat = false;
  // Rows before and after the built ones whose items are not read.
  int leadingRows = 0;
  int pendingRows = 0;
  // The first and last slot in sight; called on a later turn of the event
  // loop, never from inside a paint.
  std::function<void(int firstSlot, int lastSlot)> onRowsInSight;
};

class TyTreeView final : public QWidget {
 public:
  static constexpr double kIndent = 16, kChevron = 16, kChevronGap = 4;
  static constexpr int kChevronMs = 120;
  static constexpr int kFillMs = 120;
  // How close to the built rows' end a row in sight asks for more.
  static constexpr int kRowsAhead = 50;

  explicit TyTreeView(QWidget* parent = nullptr);
  ~TyTreeView() override;

  void build(TyTreeViewProps props);

  const TyTreeRows& rows() const { return rows_; }
  // Built rows and placeholder rows together, at most as many as a widget's
  // height can hold.
  int totalRows() const;
  int leadingRows() const { return std::max(0, props_.leadingRows); }
  const std::optional<TyTreeItem>& focusedItem() const { return focused_; }
  std::optional<TyTreeItem> tabStop() const { return rows_.tabStop(focused_, props_.selected); }
  bool treeHasFocus() const { return hasFocus(); }
  // The row's box in the view's coordinates, and the same by slot.
  QRectF rowBox(int index) const;
  QRectF slotBox(int slot) const;
  // Widgets of the rows' trailing actions now shown, by item.
  QWidget* trailingOf(const TyTreeItem& item) const;
  // The chevron's turn of row `item`, 0 (collapsed) to 90 degrees.
  double chevronAngle(const TyTreeItem& item) const;
  void moveFocusTo(int index);
  // What the row's accessibility actions do: a plain tap activation, and
  // the wish to expand or collapse.
  void activateRow(int index);
  void toggleRow(int index);
  QString rowLabel(int index) const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void leaveEvent(QEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void focusInEvent(QFocusEvent*) override;
  void focusOutEvent(QFocusEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  struct Chevron;
  int rowAt(QPointF p) const;
  QRectF chevronBox(int index) const;
  void tapActivation(int index, bool forced, Qt::KeyboardModifiers modifiers);
  void setFocused(const std::optional<TyTreeItem>& item);
  void scrollIntoView(int index);
  bool isActive(const TyTreeItem& item) const;
  void syncTrailing();
  void placeTrailing();
  void onFocusChanged(QWidget* now);
  void syncChevrons(const TyTreeRows& before);
  FwColor fillOf(const TyTreeRow& row);
  void paintPending(QPainter& p, int first, int last);
  void noteRowsInSight(int first, int last);

  TyTreeViewProps props_;
  TyTreeRows rows_;
  std::optional<TyTreeItem> focused_;
  std::optional<TyTreeItem> hovered_;
  std::optional<TyTreeItem> trailingFocus_;
  QHash<TyTreeItem, QPointer<QWidget>> trailing_;
  QHash<TyTreeItem, std::shared_ptr<Chevron>> chevrons_;
  // Fills easing between selected, hovered and none; only rows with a fill.
  QHash<TyTreeItem, std::shared_ptr<TyColorTween>> fills_;
  int pressedRow_ = -1;
  bool pressedChevron_ = false;
  bool middleDown_ = false;
  bool repeatLogged_ = false;
  // The slots last reported in sight since the last build.
  std::pair<int, int> reportedInSight_{-1, -1};
};

}  // namespace vellumo::kits
