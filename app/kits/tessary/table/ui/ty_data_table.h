// TyDataTable: the kit's spreadsheet-like grid for desktop screens.
//
// A header row pinned at the top, the leading columns frozen at the left,
// rows of the owner's heights whose cells the owner paints, a footer bar,
// one selected cell moved by the keyboard and the pointer, click and
// double-click activation, row and column menus, in-place editing and
// resizable columns. The table holds no data: its owner passes the
// parameters again (setParams) whenever something changed, and keeps what
// must persist (column widths it is told through onColumnResized).
//
// Cells are not widgets: the grid paints the cells that show through the
// owner's painter, so a scroll step costs what painting the new cells
// costs, whatever the number of rows. Only the cell being edited holds a
// widget, the owner's editor (cellEditor), which is kept alive while out
// of view. Assistive technology sees every visible row and cell through
// the table's own accessibility objects, named by the owner.
//
//   TyDataTableParams p;
//   p.columns = columns; p.rowCount = entries.size(); p.controller = &controller;
//   p.cellPainter = [&](QPainter& painter, const TyCellPaint& c) { drawText(painter, c.rect, textOf(c.position)); };
//   p.cellEditor = [&](const TyCellBuild& b) { return editorFor(b); };
//   table->setParams(std::move(p));
#pragma once
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtWidgets/QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "kits/runtime/frame_scheduler.h"
#include "kits/tessary/table/ty_cell_click_tracker.h"
#include "kits/tessary/table/ty_data_table_controller.h"
#include "kits/tessary/table/ty_data_table_geometry.h"
#include "kits/tessary/table/ty_scroll_controller.h"
#include "kits/tessary/table/ty_table_navigation.h"
#include "kits/tessary/ty_menu_entry.h"
#include "kits/fenwyk/fw_theme.h"
#include "platform/task_scope.h"

class QAccessibleInterface;
class QPainter;
class QVBoxLayout;

namespace vellumo::kits {

class TyDataGrid;
class TyGridAccessibility;

// The width of the grid lines between cells and header cells.
inline constexpr int kTyTableGridLine = 1;

// What the owner's editor builder gets for the cell being edited.
struct TyCellBuild {
  QWidget* parent = nullptr;  // the cell: parent of the editor
  TyCellPosition position;
  TyCellState state;
  bool frozen = false;
};
using TyCellEditorBuilder = std::function<QWidget*(const TyCellBuild&)>;

// What the owner's painter gets for one cell. The painter may change the
// pen, brush and font, and keeps inside `rect` (the grid does not clip each
// cell: that would cost more than most cells' painting).
struct TyCellPaint {
  QRectF rect;  // the cell without its grid lines, in `widget` coordinates
  TyCellPosition position;
  TyCellState state;
  bool frozen = false;
  const QWidget* widget = nullptr;  // painted on: its font is the table's body text
  const FwTheme* theme = nullptr;
};
using TyCellPainter = std::function<void(QPainter&, const TyCellPaint&)>;

struct TyDataTableParams {
  std::vector<TyDataColumn> columns;
  int rowCount = 0;
  TyCellPainter cellPainter;
  // The widget shown while a cell is edited; none: nothing shows (the cell
  // paints on).
  TyCellEditorBuilder cellEditor;
  // What assistive technology says for a cell and for a row (the row's
  // first cell when absent).
  std::function<QString(TyCellPosition)> cellSemanticLabel;
  std::function<QString(int row)> rowSemanticLabel;
  // The pointer's shape over a cell (an arrow when absent).
  std::function<Qt::CursorShape(TyCellPosition)> cellCursor;
  TyDataTableController* controller = nullptr;  // required; outlives the table
  int frozenColumnCount = 0;
  std::function<double(int row)> rowHeight;  // 36 when absent
  double headerHeight = 36;
  std::function<bool(int row)> isRowFocusable;  // all rows when absent
  std::function<void(int column, double width)> onColumnResized;
  std::function<std::vector<TyMenuEntry>(int column)> columnMenuItems;
  // The cell's rectangle in global coordinates; empty at (0, 0) when the
  // cell does not show.
  std::function<void(TyCellPosition, TyCellActivation, QRectF)> onActivate;
  std::function<std::vector<TyMenuEntry>(int row)> rowMenuItems;
  // The owner's; follows and drives the horizontal scrolling. Outlives
  // the table.
  TyScrollController* horizontalController = nullptr;
  QString semanticLabel;
};

// The table's controller for editors inside its cells.
struct TyDataTableScope {
  TyDataTableController* controller = nullptr;
  friend bool operator==(const TyDataTableScope&, const TyDataTableScope&) = default;
};

class TyDataTable : public QWidget, private TyDataTableHost, private TyTableKeyTarget {
 public:
  explicit TyDataTable(QWidget* parent = nullptr);
  ~TyDataTable() override;

  void setParams(TyDataTableParams params);
  const TyDataTableParams& params() const { return params_; }
  // Shown in the footer bar; the table takes ownership.
  void setFooter(QWidget* footer);

  // Table state and operations.
  const TyDataTableGeometry& tableGeometry() const { return geometry_; }
  std::optional<QRectF> cellRect(const TyCellPosition& p) const;  // global
  void revealCell(const TyCellPosition& p) override;
  TyOptionalCell nextCell(const TyCellPosition& p, bool forward) const override;
  void restoreFocus() override;
  int pageSize() const override;
  void activate(const TyCellPosition& p, TyCellActivation kind) override;
  void showRowMenu(int row, QPoint global);
  void showColumnMenu(int column, std::optional<QPoint> global, QWidget* context);
  // Column resizing: a grip's drag and the accessibility steps.
  void beginResize(int column);
  void updateResize(int column, double dx);
  void endResize(int column);
  void adjustWidth(int column, double step);

  std::optional<int> hoveredRow() const { return hoveredRow_; }
  bool isTableFocused() const { return focused_; }
  // The widget that holds the table's keyboard focus.
  QWidget* focusNode() const;
  double verticalOffset() const;
  double horizontalOffset() const;
  void setVerticalOffset(double offset);
  void setHorizontalOffset(double offset);
  // Cell widgets alive now (the edited cell's, while there is one), and
  // the editor shown at a position, if any; for tests and benchmarks.
  int liveCellCount() const;
  QWidget* editorAt(const TyCellPosition& p) const;
  QWidget* headerCellAt(int column) const;
  // The accessibility objects of a visible row and cell (null when it does
  // not show); owned by the accessibility registry.
  QAccessibleInterface* accessibleRow(int row) const;
  QAccessibleInterface* accessibleCell(const TyCellPosition& p) const;
  // The cell under a point of the grid box ("ty-data-grid"), if any.
  TyOptionalCell cellAtPoint(QPointF inBox) const;
  QSize gridBoxSize() const;
  // The layer that shows the scrolling columns' cells.
  QWidget* bodyLayer() const;
  TyGridAccessibility& accessibility() const { return *accessibility_; }
  // The accessibility press on a cell: selects (focusable rows) and activates.
  void accessibilityTap(const TyCellPosition& p);

 private:
  friend class TyDataGrid;
  friend class TyDataCell;
  friend class TyHeaderCell;
  friend class TyGridLayer;
  friend class TyGridAccessibility;

  // TyTableKeyTarget
  TyTableShape shape() const override;
  TyOptionalCell selected() const override;
  void select(TyOptionalCell position) override;
  void showSelectedColumnMenu() override;
  void showSelectedRowMenu() override;

  void attachController(TyDataTableController* controller);
  void attachHorizontalController(TyScrollController* controller);
  void restyle();
  void setHoveredRow(std::optional<int> row);
  void setFocused(bool focused);
  void stateChanged();
  bool handleKey(const QKeyEvent& event);
  void focusGained(Qt::FocusReason reason);
  // Pointer input on data cells.
  void cellPressed(const TyCellPosition& p, const QMouseEvent& event);
  void cellReleased(const TyCellPosition& p, const QMouseEvent& event);
  TyAxisScroll verticalAxis() const;
  TyAxisScroll horizontalAxis() const;

  TyDataTableParams params_;
  TyDataTableGeometry geometry_;
  TyDataTableController* controller_ = nullptr;
  TyScrollController* horizontalController_ = nullptr;
  Subscription controllerSubscription_;
  std::optional<int> hoveredRow_;
  bool focused_ = false;
  TyCellClickTracker clicks_;
  FrameScheduler frames_;
  TyDataGrid* grid_ = nullptr;
  QWidget* footerBar_ = nullptr;
  QPointer<QWidget> footer_;
  std::unique_ptr<TyGridAccessibility> accessibility_;
  QMetaObject::Connection focusWatch_, offsetWatch_;
  TaskScope scope_;
};

}  // namespace vellumo::kits
