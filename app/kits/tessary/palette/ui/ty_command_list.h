// TyCommandList: the command palette's entry list, painted.
//
// One viewport paints the rows in view from the laid-out slots; nothing is
// a widget per row except the groups' trailing controls. Per-row state (the
// fill that eases between highlighted, pressed and none) lives in a map
// keyed by entry id, reused across rebuilds and pruned when ids disappear.
// The list never takes the focus: it stays in the palette's query field.
#pragma once
#include <QtWidgets/QAbstractScrollArea>
#include <functional>
#include <memory>
#include <unordered_map>

#include "kits/tessary/palette/ty_command_highlight.h"
#include "kits/tessary/palette/ty_command_palette_layout.h"

namespace vellumo::kits {

class TyColorTween;
class KitAnimation;

class TyCommandList final : public QAbstractScrollArea {
 public:
  struct Callbacks {
    std::function<void(const TyCommandId&)> onHover;
    std::function<void(const TyCommandId&, bool alternate)> onChoose;
    std::function<void(const TyCommandId&, QPoint globalPos)> onContextMenu;
  };

  TyCommandList(const TyCommandHighlight& state, Callbacks callbacks, QWidget* parent = nullptr);
  ~TyCommandList() override;

  // Lays out every row for the current width and repaints; called by the
  // palette's build after the highlight has been synced.
  void rebuild();
  const TyCommandListLayout& layout() const { return layout_; }
  double contentHeight() const { return layout_.contentHeight; }
  // The slot of `id` in list coordinates, or none when it has no row.
  std::optional<QRectF> rowRect(const TyCommandId& id) const;
  // Scrolls the least amount that shows the row: its end, then its start.
  void reveal(const TyCommandId& id);
  // Row-state entries alive (for tests: pruned with the ids).
  std::size_t rowStateCount() const { return rowStates_.size(); }
  int scrollOffset() const;
  const TyCommandHighlight& highlight() const { return state_; }
  // The id of row `index` of the layout (empty for a group header).
  TyCommandId idAt(int index) const { return idOf(layout_.rows[std::size_t(index)]); }
  // Chooses `id` as a plain click does (the accessibility press).
  void choose(const TyCommandId& id) {
    if (callbacks_.onChoose) callbacks_.onChoose(id, false);
  }

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void scrollContentsBy(int dx, int dy) override;
  bool viewportEvent(QEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void leaveEvent(QEvent*) override;

 private:
  struct RowState;
  TyCommandId idOf(const TyCommandRowSlot& slot) const;
  int rowAtViewport(QPoint p) const;
  RowState& stateFor(const TyCommandId& id);
  void paintEntry(QPainter& p, const TyCommandRowSlot& slot, const QRectF& box);
  void paintLoadMore(QPainter& p, const QRectF& box);
  void paintHeader(QPainter& p, const TyCommandRowSlot& slot, const QRectF& slotRect);
  void placeTrailing();
  void syncScrollRange();
  void syncSpinner();
  bool choosable(const TyCommandRowSlot& slot) const;

  const TyCommandHighlight& state_;
  Callbacks callbacks_;
  TyCommandListLayout layout_;
  TyCommandLineMetrics lines_;
  std::unordered_map<TyCommandId, std::unique_ptr<RowState>> rowStates_;
  // The items' ids, in order, that the row states were kept for.
  std::vector<TyCommandId> shownIds_;
  std::vector<QPointer<QWidget>> trailing_;
  std::optional<TyCommandId> pressed_;
  std::optional<TyCommandId> hovered_;
  // The "Loading more…" spinner's turn; none while idle or with reduced motion.
  std::unique_ptr<KitAnimation> spin_;
};

}  // namespace vellumo::kits
