// TySplitPane: two or more panes side by side, separated by 1-point lines.
// Dragging the line between two panes resizes them; dragging a TyDragRegion
// inside a pane (the workspace wraps each pane's header in one) reorders
// the panes. When the panes cannot all get their minimum width the row
// scrolls. The owner keeps the order and weights: the pane reports new
// fractions and reorder requests and shows what it is given back.
//
//   auto* split = new TySplitPane(parent);
//   split->setMinPaneWidth(320);
//   split->setPanes({{"a", editorA, "Notes"}, {"b", editorB, "Plan"}}, weights);
//   split->setOnWeightsChanged(save);
//   split->setOnReorder(move);
#pragma once
#include <QtCore/QPointer>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "kits/tessary/workspace/ty_split_pane_model.h"

namespace vellumo::kits {

class TyPaneResizeHandle;

struct TySplitPaneItem {
  QString id;
  QWidget* child = nullptr;
  QString semanticLabel;
};

class TySplitPane : public QWidget {
 public:
  explicit TySplitPane(QWidget* parent = nullptr);
  ~TySplitPane() override;

  // The panes, left to right, and their weights (none: equal). A pane whose
  // id stays keeps its widget.
  void setPanes(std::vector<TySplitPaneItem> panes, std::optional<std::vector<double>> weights);
  void setActivePaneId(std::optional<QString> id);
  void setMinPaneWidth(double width);
  void setOnWeightsChanged(std::function<void(const std::vector<double>&)> f) { onWeightsChanged_ = std::move(f); }
  void setOnReorder(std::function<void(int, int)> f) { onReorder_ = std::move(f); }

  const TySplitPaneModel& model() const { return model_; }
  QScrollArea* scrollArea() const { return scroll_; }
  // The divider grip after pane `index`.
  TyPaneResizeHandle* divider(int index) const;
  // The box holding pane `index`.
  QWidget* paneBox(int index) const;

  // Pane drags, from the TyDragRegion of pane `index`.
  void startPaneDrag(int index, QPoint globalPos);
  void updatePaneDrag(QPoint globalPos);
  void endPaneDrag();
  // The accessibility moves of a pane.
  void movePane(int index, int step);

  bool eventFilter(QObject* watched, QEvent* event) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Row;
  void relayout();
  void rebuildDividers();
  void scheduleReveal();
  void reveal();
  void setEscapeHandler(bool installed);

  TySplitPaneModel model_;
  std::vector<TySplitPaneItem> panes_;
  std::optional<std::vector<double>> weights_;
  std::optional<QString> activeId_;
  QScrollArea* scroll_;
  Row* row_;
  std::vector<QWidget*> boxes_;
  std::vector<TyPaneResizeHandle*> dividers_;
  bool escapeInstalled_ = false;
  std::function<void(const std::vector<double>&)> onWeightsChanged_;
  std::function<void(int, int)> onReorder_;
};

// Starts pane drags of the TySplitPane it sits in; outside one it does
// nothing. Offers "Move Left" and "Move Right" where the pane can move.
class TyDragRegion : public QWidget {
  Q_OBJECT

 public:
  explicit TyDragRegion(QWidget* child = nullptr, QWidget* parent = nullptr);
  // The pane it belongs to: its split pane and index, or none.
  std::optional<std::pair<TySplitPane*, int>> scope() const;
  bool canMoveLeft() const;
  bool canMoveRight() const;
  void moveLeft();
  void moveRight();
  // Offers "Move Left" and "Move Right" to assistive technology where the
  // pane can move; the split pane calls it when the panes change.
  void syncActions();

 protected:
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::optional<QPoint> pressedAt_;
  bool dragging_ = false;
};

}  // namespace vellumo::kits
