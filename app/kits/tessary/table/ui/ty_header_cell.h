// TyHeaderCell: the header cell of one data-table column, with the resize
// grip along its right edge.
//
// Shows the column's icon, label and trailing view; a click opens the
// column's menu under the cell, a context click at the pointer (a
// Control-click on an Apple platform opens it once). The grip, an 8-point
// strip, resizes the column by dragging and answers assistive technology
// with the width as its value, stepped by 16 points.
#pragma once
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include "kits/tessary/ty_interaction.h"

namespace vellumo::kits {

class TyDataTable;
class TyResizeGrip;

class TyHeaderCell final : public QWidget {
 public:
  TyHeaderCell(TyDataTable* table, QWidget* layer, bool frozen);

  void bind(int column);
  void retire();
  int column() const { return column_; }
  bool isFrozen() const { return frozen_; }
  bool hovered() const { return hovered_; }
  TyResizeGrip* grip() const { return grip_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void placeChildren();

  TyDataTable* table_;
  bool frozen_;
  int column_ = -1;
  bool hovered_ = false;
  bool pressed_ = false;
  TyInteractionTracker menuRule_;
  TyResizeGrip* grip_;
  QPointer<QWidget> trailing_;
};

// The grip that resizes column `column` of the table.
class TyResizeGrip final : public QWidget {
 public:
  static constexpr int kWidth = 8;
  static constexpr double kLineWidth = 2;

  TyResizeGrip(TyDataTable* table, QWidget* parent);
  void setColumn(int column) { column_ = column; }
  int column() const { return column_; }
  bool dragging() const { return dragging_; }
  TyDataTable* table() const { return table_; }
  // The whole-number width announced as the grip's value.
  double shownWidth() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void finishDrag();

  TyDataTable* table_;
  int column_ = -1;
  bool hovered_ = false;
  bool dragging_ = false;
  double lastX_ = 0;
};

}  // namespace vellumo::kits
