/*
 * Joins the painted grid, a geometry object and an optional controller into one table widget.
 * setParams loads the owner's parameters into the geometry and then has the grid lay itself out.
 * Changes of hover, focus and controller state meet in stateChanged, which asks the grid to
 * repaint what differs. Key and pointer events come in through handleKey, cellPressed and
 * cellReleased and end in selection, menus or the owner's callbacks. Scroll offsets are not stored
 * here but read from the grid's scroll bars. Work put off to the next frame is bound to scope_,
 * which the destructor ends.
 */
#include "kits/tessary/table/ui/ty_data_table.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_config.h"
#include "kits/fenwyk/fw_text.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/runtime/keyboard_mode.h"
#include "kits/runtime/kit_scope.h"
#include "kits/runtime/ui/global_input_handlers.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/tessary/table/ui/ty_data_cell.h"
#include "kits/tessary/table/ui/ty_data_grid.h"
#include "kits/tessary/table/ui/ty_grid_accessibility.h"
#include "kits/tessary/table/ui/ty_grid_layer.h"
#include "kits/tessary/table/ui/ty_header_cell.h"
#include "kits/tessary/ty_interaction.h"
#include "kits/tessary/ty_platform.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_context_menu.h"
#include "kits/tessary/ui/ty_interactive.h"
#include "kits/tessary/ui/ty_kit_time.h"

namespace vellumo::kits {
namespace {

constexpr double kDefaultRowHeight = 36;

// The bar under the grid: a divider line on top, the owner's footer inset
// 12 points left and right and 4 top and bottom.
class TyFooterBar final : public QWidget {
 public:
  explicit TyFooterBar(QWidget* parent) : QWidget(parent) {
    setMinimumHeight(28);
    auto* row = new QHBoxLayout(this);
    // The extra point on top keeps the content clear of the divider that paintEvent draws at y =
    // 0. At the minimum height of 28 this leaves 28 - 5 - 4 = 19 points for the content.
    row->setContentsMargins(12, 4 + 1, 12, 4);
    row->setSpacing(0);
  }
  void setContent(QWidget* content) {
    auto* row = static_cast<QHBoxLayout*>(layout());
    // takeAt hands over the layout item only, so the item is deleted here and the old widget
    // separately. deleteLater puts the widget's end off to the event loop, in case one of its own
    // handlers led here.
    while (QLayoutItem* item = row->takeAt(0)) {
      if (item->widget()) item->widget()->deleteLater();
      delete item;
    }
    if (content) row->addWidget(content, 1, Qt::AlignLeft | Qt::AlignVCenter);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const FwTheme theme = FwTheme::of(this);
    QPainter p(this);
    p.fillRect(rect(), theme.background.toQColor());
    p.fillRect(QRect(0, 0, width(), 1), theme.divider.toQColor());
  }
};

}  // namespace

TyDataTable::TyDataTable(QWidget* parent)
    : QWidget(parent),
      clicks_(TyKitTime::timers()),
      frames_(TyKitTime::timers()),
      accessibility_(std::make_unique<TyGridAccessibility>(this)) {
  GlobalInputHandlers::ensureInstalled();
  setAccessibleRole(this, QAccessible::Table);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  grid_ = new TyDataGrid(this);
  footerBar_ = new TyFooterBar(this);
  footerBar_->hide();
  column->addWidget(grid_, 1);
  column->addWidget(footerBar_);
  // An empty scope stands until attachController publishes one that holds the controller.
  KitScope<TyDataTableScope>::provide(grid_, TyDataTableScope{});
  FwText::follow(this, this, [this] { restyle(); });
  KitScope<FwConfig>::watch(this, this, [this](const FwConfig&) { restyle(); });
  restyle();
  // Focus on any descendant of the grid, such as the cell editor, counts as table focus, so moving
  // between grid and editor changes nothing. `now` is null when no widget of the application has
  // focus, which clears the state.
  focusWatch_ = QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    setFocused(now && (now == grid_ || grid_->isAncestorOf(now)));
  });
  offsetWatch_ = QObject::connect(grid_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    if (horizontalController_) horizontalController_->reportOffset(value);
  });
}

TyDataTable::~TyDataTable() {
  // The children go after this body; the focus moving off them must not
  // reach a table that is gone.
  QObject::disconnect(focusWatch_);
  // This handler reads horizontalController_, a member that is destroyed before QWidget deletes
  // the scroll bar.
  QObject::disconnect(offsetWatch_);
  scope_.end();
  accessibility_->keepVisible(true);
  clicks_.cancel();
  // Both controllers belong to the owner and outlive the table, so they must let go of it here.
  if (controller_) controller_->detach(this);
  if (horizontalController_) horizontalController_->detachView();
}

QWidget* TyDataTable::focusNode() const { return grid_; }

// footer_ is set before restyle, which gives the footer its caption font and color. A null footer
// empties the bar and hides it.
void TyDataTable::setFooter(QWidget* footer) {
  footer_ = footer;
  static_cast<TyFooterBar*>(footerBar_)->setContent(footer);
  footerBar_->setVisible(footer != nullptr);
  restyle();
}

void TyDataTable::setParams(TyDataTableParams params) {
  // Read before the geometry is updated below, to tell at the end whether the table shrank.
  const int oldRows = geometry_.rowCount(), oldColumns = geometry_.columnCount();
  params_ = std::move(params);
  // The same controller passed again keeps its attachment and subscription, so routine setParams
  // calls do not reconnect it.
  if (params_.controller != controller_) attachController(params_.controller);
  if (params_.horizontalController != horizontalController_) attachHorizontalController(params_.horizontalController);
  setAccessibleLabel(this, params_.semanticLabel);
  geometry_.setHeaderHeight(params_.headerHeight);
  geometry_.setColumns(params_.columns);
  geometry_.setFrozenColumnCount(params_.frozenColumnCount);
  auto rowHeight = params_.rowHeight;
  geometry_.setRows(params_.rowCount, rowHeight ? TyRowOffsets::HeightOf(rowHeight)
                                                : TyRowOffsets::HeightOf([](int) { return kDefaultRowHeight; }));
  grid_->relayout(true);
  // The selection may now lie outside the table, for example in row 9 after going from 10 rows to
  // 6. The callback reads the counts when it runs, so a further setParams before then is taken
  // into account, and it checks the controller again because that may have been removed meanwhile.
  if (geometry_.rowCount() < oldRows || geometry_.columnCount() < oldColumns) {
    frames_.addPostFrameCallback(scope_.bind([this] {
      if (!controller_) return;
      controller_->clampTo(geometry_.rowCount(), geometry_.columnCount());
    }));
  }
}

void TyDataTable::restyle() {
  // The cells' default text: the owner's labels inherit the body style.
  const FwTextStyle body = TyText::body(this);
  grid_->setFont(body.font());
  QPalette pal = grid_->palette();
  pal.setColor(QPalette::WindowText, body.color.toQColor());
  pal.setColor(QPalette::Text, body.color.toQColor());
  grid_->setPalette(pal);
  // footer_ is a QPointer, so it is also null after the footer was destroyed elsewhere.
  if (footer_) {
    const FwTextStyle caption = TyText::captionSecondary(this);
    footer_->setFont(caption.font());
    QPalette fp = footer_->palette();
    fp.setColor(QPalette::WindowText, caption.color.toQColor());
    footer_->setPalette(fp);
  }
  update();
}

// The old controller is detached and its subscription dropped before the new one is stored. The
// scope is published again even for null, so that editors do not find the previous controller
// there.
void TyDataTable::attachController(TyDataTableController* controller) {
  if (controller_) controller_->detach(this);
  controllerSubscription_.reset();
  controller_ = controller;
  KitScope<TyDataTableScope>::provide(grid_, TyDataTableScope{controller});
  if (!controller_) return;
  controller_->attach(this);
  controllerSubscription_ = controller_->listen([this] { stateChanged(); });
}

void TyDataTable::attachHorizontalController(TyScrollController* controller) {
  if (horizontalController_) horizontalController_->detachView();
  horizontalController_ = controller;
  if (!controller) return;
  controller->attachView([this](double offset) { setHorizontalOffset(offset); });
  // The scroll bar signals only changes, so a newly attached controller is told the current offset
  // once here.
  controller->reportOffset(horizontalOffset());
}

void TyDataTable::stateChanged() { grid_->refreshStates(); }

void TyDataTable::setHoveredRow(std::optional<int> row) {
  if (row == hoveredRow_) return;
  hoveredRow_ = row;
  stateChanged();
}

void TyDataTable::setFocused(bool focused) {
  // focusWatch_ and focusGained can both report the same change; the second call ends here without
  // another refresh.
  if (focused == focused_) return;
  focused_ = focused;
  stateChanged();
}

// ---- geometry against the live grid -------------------------------------

TyAxisScroll TyDataTable::verticalAxis() const {
  const QScrollBar* bar = grid_->verticalScrollBar();
  // The extent is that of the whole viewport, with the header and the frozen columns included.
  return {grid_->laidOut(), double(bar->value()), double(bar->minimum()), double(bar->maximum()),
          double(grid_->viewport()->height())};
}

TyAxisScroll TyDataTable::horizontalAxis() const {
  const QScrollBar* bar = grid_->horizontalScrollBar();
  return {grid_->laidOut(), double(bar->value()), double(bar->minimum()), double(bar->maximum()),
          double(grid_->viewport()->width())};
}

double TyDataTable::verticalOffset() const { return grid_->verticalScrollBar()->value(); }
double TyDataTable::horizontalOffset() const { return grid_->horizontalScrollBar()->value(); }
void TyDataTable::setVerticalOffset(double offset) { grid_->setOffsets(offset, std::nullopt); }
void TyDataTable::setHorizontalOffset(double offset) { grid_->setOffsets(std::nullopt, offset); }

// Gives nothing before the first layout, while the grid is hidden, or when the geometry finds no
// rectangle for the cell. The geometry works in viewport coordinates: with the viewport's origin
// at global (200, 100), a cell at (40, 72) comes out at (240, 172).
std::optional<QRectF> TyDataTable::cellRect(const TyCellPosition& p) const {
  if (!grid_->laidOut() || !grid_->isVisible()) return std::nullopt;
  const QWidget* box = grid_->viewport();
  const auto local = geometry_.cellRect(p, box->size(), verticalOffset(), horizontalOffset());
  if (!local) return std::nullopt;
  return local->translated(box->mapToGlobal(QPointF(0, 0)));
}

void TyDataTable::revealCell(const TyCellPosition& p) {
  if (!geometry_.isValidCell(p)) return;
  const auto v = geometry_.revealRow(p.row, verticalAxis());
  const auto h = geometry_.revealColumn(p.column, horizontalAxis());
  // An axis without a value stays where it is; both go in one call, so a diagonal move is a single
  // request to the grid.
  if (v || h) grid_->setOffsets(v, h);
}

int TyDataTable::pageSize() const {
  const double viewport = grid_->laidOut() ? grid_->viewport()->height() : 0;
  const auto sel = selected();
  return geometry_.pageSize(viewport, sel ? std::optional<int>(sel->row) : std::nullopt);
}

TyTableShape TyDataTable::shape() const {
  return {geometry_.rowCount(), geometry_.columnCount(), params_.isRowFocusable};
}

TyOptionalCell TyDataTable::nextCell(const TyCellPosition& p, bool forward) const {
  // The qualification is needed: inside the class the member nextCell hides the free function of
  // that name.
  return kits::nextCell(shape(), p, forward);
}

TyOptionalCell TyDataTable::selected() const { return controller_ ? controller_->selected() : std::nullopt; }

void TyDataTable::select(TyOptionalCell position) {
  if (controller_) controller_->select(position, true);
}

void TyDataTable::restoreFocus() {
  QWidget* focus = QApplication::focusWidget();
  // Focus is taken only when nobody has it or when it is already inside the grid, for example in
  // an editor. A field elsewhere that the user moved to keeps it.
  if (focus && focus != grid_ && !grid_->isAncestorOf(focus)) return;
  grid_->setFocus(Qt::OtherFocusReason);
}

// ---- activation and menus -------------------------------------------------

void TyDataTable::activate(const TyCellPosition& p, TyCellActivation kind) {
  // A cell that shows is activated at once, before this call returns. Otherwise the table scrolls
  // to it and calls the owner after the next frame, with the rectangle measured anew, or an empty
  // one if the cell still does not show.
  if (const auto rect = cellRect(p)) {
    if (params_.onActivate) params_.onActivate(p, kind, *rect);
    return;
  }
  revealCell(p);
  frames_.addPostFrameCallback(scope_.bind([this, p, kind] {
    if (!params_.onActivate) return;
    params_.onActivate(p, kind, cellRect(p).value_or(QRectF()));
  }));
}

void TyDataTable::showRowMenu(int row, QPoint global) {
  if (!params_.rowMenuItems) return;
  const auto items = params_.rowMenuItems(row);
  if (!items.empty()) TyContextMenu::show(this, items, global);
}

void TyDataTable::showColumnMenu(int column, std::optional<QPoint> global, QWidget* context) {
  if (!params_.columnMenuItems) return;
  const auto items = params_.columnMenuItems(column);
  if (items.empty()) return;
  QPoint at;
  if (global) {
    at = *global;
  } else {
    // Without a given point the menu opens at the bottom left corner of `context`, which must be
    // visible to have a meaningful place on screen.
    if (!context || !context->isVisible()) return;
    at = context->mapToGlobal(QPoint(0, context->height()));
  }
  TyContextMenu::show(this, items, at);
}

void TyDataTable::showSelectedColumnMenu() {
  const auto sel = selected();
  if (!sel || !grid_->laidOut()) return;
  const int c = sel->column;
  const bool frozen = c < geometry_.frozenCount();
  // Frozen columns ignore the horizontal offset; the others start after the frozen width and move
  // with it. With a frozen width of 120, a column offset of 200 and a scroll offset of 250, x is
  // 120 + 200 - 250 = 70. The next line raises that to 120, so the menu does not open over the
  // frozen columns.
  double x = frozen ? geometry_.columnOffset(c) : geometry_.frozenWidth() + geometry_.columnOffset(c) - horizontalOffset();
  x = std::max(x, frozen ? 0.0 : geometry_.frozenWidth());
  const QPoint at = grid_->viewport()->mapToGlobal(QPointF(x, geometry_.headerHeight()).toPoint());
  showColumnMenu(c, at, grid_->viewport());
}

void TyDataTable::showSelectedRowMenu() {
  const auto sel = selected();
  if (!sel) return;
  revealCell(*sel);
  // The rectangle is read after revealCell, since scrolling moves the cell. Without one no menu
  // opens.
  if (const auto rect = cellRect(*sel)) showRowMenu(sel->row, rect->bottomLeft().toPoint());
}

// ---- keys and focus -------------------------------------------------------

bool TyDataTable::handleKey(const QKeyEvent& event) {
  // A QKeyEvent can also be a release or a shortcut override, and those must not move the
  // selection.
  if (event.type() != QEvent::KeyPress) return false;
  return TyTableKeys::handle(TyTableKey::from(event, TyPlatform::isApple(this)), *this);
}

void TyDataTable::focusGained(Qt::FocusReason reason) {
  setFocused(true);
  // An existing selection is kept. The focus is checked again because the refresh in setFocused
  // may open or close the editor.
  if (selected() || !grid_->hasFocus()) return;
  GlobalInputHandlers::ensureInstalled();
  // Focus that came with a pointer press selects nothing by itself.
  if (reason == Qt::MouseFocusReason || !KeyboardMode::isOn()) return;
  if (const auto first = firstCell(shape())) select(first);
}

// ---- pointer input on cells ---------------------------------------------

void TyDataTable::cellPressed(const TyCellPosition& p, const QMouseEvent& event) {
  // Comes before the early returns, so a context click or a press in the edited cell clears the
  // pending state too.
  clicks_.clearPending();
  // The cell being edited keeps its selection and focus as they are; the press is left to the
  // editor.
  if (controller_ && controller_->editing() == p) return;
  const TyPointerDown down = TyInteractive::pointerDownOf(&event);
  const bool focusable = shape().focusable(p.row);
  if (isContextClick(TyPlatform::isApple(this), down)) {
    // Rows that are not focusable are not selected, but their menu can still open.
    if (focusable && controller_) controller_->select(p, false);
    grid_->setFocus(Qt::MouseFocusReason);
    TyInteractionTracker menuRule;
    if (menuRule.pointerDownOpensMenu(down, true, TyPlatform::isApple(this))) {
      showRowMenu(p.row, event.globalPosition().toPoint());
    }
    return;
  }
  if (!(event.buttons() & Qt::LeftButton)) return;
  if (focusable && controller_) controller_->select(p, false);
  grid_->setFocus(Qt::MouseFocusReason);
  // The device's address serves as its id. cellReleased computes it the same way, so that the
  // tracker can match a release to its press.
  const auto pointer = std::uint64_t(reinterpret_cast<std::uintptr_t>(event.pointingDevice()));
  clicks_.arm(p, pointer, event.globalPosition());
}

void TyDataTable::cellReleased(const TyCellPosition& p, const QMouseEvent& event) {
  const auto pointer = std::uint64_t(reinterpret_cast<std::uintptr_t>(event.pointingDevice()));
  const auto kind = clicks_.release(p, pointer, event.globalPosition());
  // The release has reached the tracker by now even if the owner has no onActivate, so its state
  // does not depend on the callback.
  if (!kind || !params_.onActivate) return;
  params_.onActivate(p, *kind, cellRect(p).value_or(QRectF()));
}

// Selection depends on the row being focusable, activation does not. Going through activate also
// scrolls to a cell that is out of view.
void TyDataTable::accessibilityTap(const TyCellPosition& p) {
  if (shape().focusable(p.row) && controller_) controller_->select(p, true);
  activate(p, TyCellActivation::click);
}

// ---- column resizing ------------------------------------------------------

void TyDataTable::beginResize(int column) { geometry_.beginResize(column); }

void TyDataTable::updateResize(int column, double dx) {
  // During the drag only the layout follows, and only when the width really changed; the owner
  // hears of the new width from endResize.
  if (geometry_.updateResize(column, dx)) grid_->relayout();
}

void TyDataTable::endResize(int column) {
  const auto w = geometry_.endResize(column);
  if (!w) return;
  // The grid is laid out before the owner is told, so a callback that calls setParams or asks for
  // cell rectangles meets the new width.
  grid_->relayout();
  if (params_.onColumnResized) params_.onColumnResized(column, *w);
}

// A complete resize in one step: it needs no beginResize and reports to the owner at once.
void TyDataTable::adjustWidth(int column, double step) {
  const auto w = geometry_.adjustWidth(column, step);
  if (!w) return;
  grid_->relayout();
  if (params_.onColumnResized) params_.onColumnResized(column, *w);
}

// ---- inspection -----------------------------------------------------------

int TyDataTable::liveCellCount() const { return grid_->liveCellCount(); }

QWidget* TyDataTable::editorAt(const TyCellPosition& p) const {
  TyDataCell* cell = grid_->cellAt(p);
  return cell ? cell->content() : nullptr;
}

QAccessibleInterface* TyDataTable::accessibleRow(int row) const { return accessibility_->row(row); }

QAccessibleInterface* TyDataTable::accessibleCell(const TyCellPosition& p) const { return accessibility_->cell(p); }

TyOptionalCell TyDataTable::cellAtPoint(QPointF inBox) const {
  if (!grid_->laidOut()) return std::nullopt;
  return geometry_.cellAt(inBox, verticalOffset(), horizontalOffset());
}

// Before the first layout this is a default QSize, which is invalid (-1 by -1) rather than 0 by 0.
QSize TyDataTable::gridBoxSize() const { return grid_->laidOut() ? grid_->viewport()->size() : QSize(); }

QWidget* TyDataTable::bodyLayer() const { return grid_->bodyLayer(false); }

QWidget* TyDataTable::headerCellAt(int column) const { return grid_->headerAt(column); }

}  // namespace vellumo::kits
