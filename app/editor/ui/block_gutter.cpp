/*
 * Shows an add button and a drag handle beside one block, and runs the menus and the block move
 * that start from them. servedBlock picks the block from the drag, the pointer or the caret, and
 * place() puts the buttons next to it whenever one of these, the format state or the query
 * changes. Presses on the handle are taken in eventFilter: they collect a start point, a last
 * point and a drop target, and endDrag turns these into a click, a move or nothing. Points and
 * block spans used while dragging are in viewport coordinates, with the scroll offset already
 * taken off.
 */
#include "editor/ui/block_gutter.h"

#include <cmath>
#include <limits>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

#include "editor/document/block_geometry.h"
#include "editor/document/document_nodes.h"
#include "editor/document/editor_node.h"
#include "editor/engine/editor_controller.h"
#include "editor/input/slash_action_runner.h"
#include "editor/input/ui/slash_menu.h"
#include "editor/ui/block_options_menu.h"
#include "editor/ui/editor_overlay.h"
#include "editor/ui/layout_pacer.h"
#include "editor/ui/page_editor_commands.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/ty_popover_layout.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_context_menu.h"

namespace vellumo {

BlockGutter::BlockGutter(QTextEdit& view, EditorController& controller, PageEditorCommands& commands,
                         const PageEditorTexts& texts)
    : view_(view),
      controller_(controller),
      commands_(commands),
      texts_(texts),
      hover_(editorTimers(controller), [this] { place(); }) {
  // On the view itself, so the buttons can stand in the margin left of
  // the viewport (the page's side space).
  row_ = new QWidget(&view_);
  row_->setObjectName(QStringLiteral("block-gutter"));
  auto* layout = new QHBoxLayout(row_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  add_ = new kits::TyIconButton(kits::FwIcons::plus, texts_.blockMenu.addBlock, row_, kButtonSize);
  add_->setObjectName(QStringLiteral("block-gutter-add"));
  add_->setOnPressed([this] { openSlashMenu(); });
  handle_ = new kits::TyIconButton(kits::FwIcons::reorderBars, texts_.blockMenu.blockOptions, row_, kButtonSize);
  handle_->setObjectName(QStringLiteral("block-gutter-menu"));
  // Clicks and drags on the handle are the gutter's own (see eventFilter).
  handle_->setOnPressed([] {});
  handle_->installEventFilter(this);
  layout->addWidget(add_);
  layout->addWidget(handle_);
  row_->installEventFilter(this);
  row_->adjustSize();
  row_->hide();
  // A child of the viewport, unlike the buttons, so the drop target's line position can be used
  // without mapping.
  dropLine_ = new QWidget(view_.viewport());
  dropLine_->setObjectName(QStringLiteral("block-gutter-drop-line"));
  dropLine_->setAutoFillBackground(true);
  // The line lies under the pointer during a drag and must not take mouse events from the widgets
  // below it.
  dropLine_->setAttribute(Qt::WA_TransparentForMouseEvents);
  dropLine_->hide();
  // Without tracking, Qt sends moves only while a button is held, and hovering would go unnoticed.
  view_.viewport()->setMouseTracking(true);
  view_.viewport()->installEventFilter(this);
  view_.setMouseTracking(true);
  view_.installEventFilter(this);
  scrollTimer_.setInterval(kAutoScrollTick);
  QObject::connect(&scrollTimer_, &QTimer::timeout, this, [this] { autoScroll(); });
  // Typing and caret moves can change the served block or shift its line, so each new state places
  // the buttons again.
  formatSubscription_ = controller_.watchFormatState([this](const EditorFormatState&) { place(); });
  querySubscription_ = controller_.watchActiveQuery([this](const std::optional<InlineQuery>&) { place(); });
}

// Hands the buttons whatever texts_ holds at the time of the call, so the new texts must be there
// first.
void BlockGutter::retranslate() {
  add_->setTooltip(texts_.blockMenu.addBlock);
  handle_->setTooltip(texts_.blockMenu.blockOptions);
}

BlockGutter::~BlockGutter() {
  // The subscriptions are let go first, since their callbacks call place() on this object.
  formatSubscription_ = {};
  querySubscription_ = {};
  // The menu was made on the editor overlay and not on the button row, so it is deleted here.
  delete slash_.data();
}

SlashMenu* BlockGutter::slashMenu() const { return slash_.data(); }

void BlockGutter::setEnabled(bool enabled) {
  enabled_ = enabled;
  if (!enabled) closeSlashMenu();
  place();
}

// Picks the block in a fixed order. A dragged block comes first, so the buttons stay with it while
// the pointer crosses others; then the hovered one; the caret's block counts only while the view
// has focus. An open inline query or a disabled gutter gives none.
std::optional<std::string> BlockGutter::servedBlock() const {
  if (!enabled_ || controller_.activeQuery()) return std::nullopt;
  if (dragged_) return dragged_;
  if (hover_.hovered()) return hover_.hovered();
  if (view_.hasFocus()) return controller_.formatState().blockUid;
  return std::nullopt;
}

QTextBlock BlockGutter::blockOf(const std::string& uid) const {
  // The gutter asks for the same block after every edit and caret move:
  // where it was last is looked at first, then the caret's block (the one
  // served while typing, also when a paste moves the caret on by thousands
  // of blocks), and the page is walked only when neither holds it.
  const QTextDocument& document = controller_.document().document();
  const bool hintValid = lastPosition_ >= 0 && lastPosition_ < document.characterCount();
  const QTextBlock hinted = hintValid ? document.findBlock(lastPosition_) : QTextBlock();
  // The block after the hint covers two common edits. Enter at the end of a block starting at 100
  // puts the new block right after it, and a character typed further up moves the start to 101, so
  // position 100 now falls in the block before.
  for (const QTextBlock& block : {hinted, hinted.isValid() ? hinted.next() : QTextBlock(), controller_.selectedNode()}) {
    // Served uids are written without dashes while node ids may have them, so ids are stripped
    // before they are compared.
    if (block.isValid() && stripDashes(DocumentNodes::idOf(block)) == uid) {
      lastPosition_ = block.position();
      return block;
    }
  }
  const auto node = controller_.builtNodeForBlockId(uid);
  const QTextBlock found = node ? controller_.document().blockOf(*node) : QTextBlock();
  // A failed search stores -1, which turns the hint off for the next call.
  lastPosition_ = found.isValid() ? found.position() : -1;
  return found;
}

std::vector<GutterBlock> BlockGutter::visibleBlocks() const {
  std::vector<GutterBlock> out;
  const QTextDocument& document = controller_.document().document();
  QAbstractTextDocumentLayout* layout = document.documentLayout();
  const double offset = view_.verticalScrollBar()->value();
  const int height = view_.viewport()->height();
  // The first block reaching below the top of the screen, by a binary
  // search over the laid-out blocks' rectangles, so a long page costs only
  // the blocks shown and lays out none further down.
  const QTextBlock first =
      LayoutPacer::firstBlockReaching(document, std::nextafter(offset, std::numeric_limits<double>::infinity()));
  for (QTextBlock block = first; block.isValid(); block = block.next()) {
    if (!block.isVisible()) continue;
    const QRectF rect = layout->blockBoundingRect(block);
    if (rect.top() - offset > height) break;
    // Stored relative to the viewport: with a scroll of 500, a block from 480 to 520 becomes -20
    // to 20.
    out.push_back({stripDashes(DocumentNodes::idOf(block)), rect.top() - offset, rect.bottom() - offset});
  }
  return out;
}

void BlockGutter::place() {
  const std::optional<std::string> served = servedBlock();
  const QTextBlock block = served ? blockOf(*served) : QTextBlock();
  if (!block.isValid() || !block.isVisible()) {
    row_->hide();
    return;
  }
  const QRectF rect = controller_.document().document().documentLayout()->blockBoundingRect(block);
  const QPointF scroll(view_.horizontalScrollBar()->value(), view_.verticalScrollBar()->value());
  // The block's own left edge: where its bullet, box or frame starts, not its text.
  const double blockLeft = rect.left() + BlockGeometry::markerLeft(block) - scroll.x();
  // Without lines the middle is half a button below the block's top, so the row starts level with
  // the block.
  double middle = rect.top() - scroll.y() + kButtonSize / 2.0;
  if (const QTextLayout* text = block.layout(); text != nullptr && text->lineCount() > 0) {
    const QTextLine line = text->lineAt(0);
    middle = rect.top() + line.y() + line.height() / 2 - scroll.y();
  }
  // The row is a child of the view while the block's position is relative to the viewport, so the
  // viewport's origin is added. The left side stops at 0 to keep the buttons inside a narrow
  // margin.
  const QPoint origin = view_.viewport()->mapTo(&view_, QPoint(0, 0));
  const int left = static_cast<int>(std::max(origin.x() + blockLeft - kLeftReach, 0.0));
  row_->move(left, origin.y() + static_cast<int>(std::lround(middle - kButtonSize / 2.0)));
  row_->show();
  row_->raise();
}

void BlockGutter::openSlashMenu() {
  const auto served = servedBlock();
  if (!served) return;
  // Closing an old menu clears slashBlock_, so the new block is stored only afterwards.
  closeSlashMenu();
  // Remembered here because the menu takes the focus from the view, after which servedBlock may
  // give another answer.
  slashBlock_ = served;
  SlashMenuState state(texts_.menus.slashItem, texts_.menus.slashSection, texts_.menus.slashNoMatch);
  slash_ = new SlashMenu(
      std::move(state),
      [this](SlashAction action) {
        // Copied before the action runs, since closeGutterMenu clears slashBlock_ while the action
        // may still need the uid.
        const std::optional<std::string> uid = slashBlock_;
        SlashCommands commands = commands_.slashCommands();
        commands.closeGutterMenu = [this] { closeSlashMenu(); };
        runSlashAction(&controller_, SlashRun{.action = action, .focusBlockUid = uid}, commands);
      },
      texts_.menus.slashLabel, editorOverlay(view_));
  slash_->setObjectName(QStringLiteral("slash-popover-true"));
  // This menu has no typed query: it takes the keys itself.
  slash_->setFocusPolicy(Qt::StrongFocus);
  slash_->installEventFilter(this);
  QWidget* parent = slash_->parentWidget();
  // The button's rectangle is mapped to the menu's parent, because move() and the popover layout
  // work in the parent's coordinates.
  const QRect button(add_->mapTo(parent, QPoint(0, 0)), add_->size());
  const kits::TyPopoverLayout layout{QRectF(button), kits::TyPopoverPlacement::below, double(SlashMenu::kWidth),
                                     double(SlashMenu::kMaxHeight)};
  slash_->move(layout.childPosition(QSizeF(parent->size()), QSizeF(slash_->size())).toPoint());
  slash_->show();
  slash_->raise();
  slash_->setFocus();
}

void BlockGutter::closeSlashMenu() {
  slashBlock_.reset();
  // Hiding moves the focus, which may close the menu again from within.
  SlashMenu* menu = slash_.data();
  slash_ = nullptr;
  if (menu == nullptr) return;
  menu->hide();
  // Deleted later and not at once, because this can be called from the menu's own action or while
  // one of its events is being handled.
  menu->deleteLater();
}

void BlockGutter::openOptionsMenu() {
  const auto served = servedBlock();
  if (!served) return;
  // The uid has no dashes, so the block is looked up first and its own node id is used to fetch
  // the draft.
  const auto draft = controller_.draftForNodeId(DocumentNodes::idOf(blockOf(*served)));
  if (!draft) return;
  kits::TyContextMenu::show(handle_, BlockOptionsMenu::items(texts_, *draft, controller_),
                            handle_->mapToGlobal(handle_->rect().bottomLeft()));
}

// Only the height of the point chooses the target. The point is kept so that autoScroll can repeat
// the call while the pointer rests.
void BlockGutter::dragTo(const QPointF& viewportPoint) {
  lastAt_ = viewportPoint;
  target_ = BlockGutterRules::dropTarget(visibleBlocks(), viewportPoint.y());
  if (!target_ || !dragged_) {
    dropLine_->hide();
    return;
  }
  const QTextBlock block = blockOf(*dragged_);
  const double left = block.isValid() ? block.blockFormat().leftMargin() : 0;
  // The line is 2 px high and starts 1 px above the boundary, so it straddles it. The block's left
  // margin is taken off both sides: 800 wide with a margin of 40 gives 720.
  dropLine_->setGeometry(int(left), int(target_->lineY) - 1, std::max(1, view_.viewport()->width() - int(2 * left)),
                         2);
  QPalette palette = dropLine_->palette();
  palette.setColor(QPalette::Window, kits::FwTheme::of(&view_).accent.toQColor());
  dropLine_->setPalette(palette);
  dropLine_->show();
  dropLine_->raise();
}

// Runs on every tick of the timer and works from the last pointer position, so scrolling goes on
// without further mouse moves.
void BlockGutter::autoScroll() {
  const double speed = BlockGutterRules::autoScrollSpeed(0, view_.viewport()->height(), lastAt_.y());
  if (speed == 0) return;
  QScrollBar* bar = view_.verticalScrollBar();
  const int before = bar->value();
  bar->setValue(std::clamp(before + int(std::lround(speed)), bar->minimum(), bar->maximum()));
  // The bar did not move, for example at the end of the page, so the target is still right.
  if (bar->value() == before) return;
  // endDrag passes this to isClick along with the distance, since the page may have moved while
  // the pointer stayed near its start.
  scrolled_ = true;
  // Other blocks now lie under the resting pointer, so the drop target is worked out again.
  dragTo(lastAt_);
}

void BlockGutter::endDrag(bool cancelled) {
  scrollTimer_.stop();
  // The drag state is taken out and cleared before anything acts on it. The menu and the move
  // below can lead back to servedBlock, which would otherwise still answer with the dragged block.
  const std::optional<QPointF> start = std::exchange(pressAt_, std::nullopt);
  const double distance = start ? QLineF(*start, lastAt_).length() : 0;
  const bool click = start && BlockGutterRules::isClick(scrolled_, distance);
  scrolled_ = false;
  const std::optional<std::string> dragged = std::exchange(dragged_, std::nullopt);
  const std::optional<GutterDropTarget> target = std::exchange(target_, std::nullopt);
  dropLine_->hide();
  view_.viewport()->unsetCursor();
  if (cancelled) return;
  if (click) {
    openOptionsMenu();
    return;
  }
  if (!dragged || !target) return;
  std::vector<std::string> order;
  // Lists the blocks of the whole page, hidden ones included, since the new index counts in the
  // document's order and not among the blocks on screen.
  for (QTextBlock block = controller_.document().document().firstBlock(); block.isValid(); block = block.next()) {
    order.push_back(stripDashes(DocumentNodes::idOf(block)));
  }
  if (const auto to = BlockGutterRules::moveIndex(order, *dragged, *target)) {
    controller_.handleIntent(MoveBlockToIntent{*dragged, *to});
  }
  place();
}

bool BlockGutter::handleHandleEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) return false;
      // Fixed at the press, so later changes of hover or caret do not change which block is moved.
      // With no served block the drag runs but endDrag moves nothing.
      dragged_ = servedBlock();
      // Mapped through global coordinates, because the event arrives on the handle while the
      // blocks are measured in the viewport.
      const QPointF at = view_.viewport()->mapFromGlobal(mouse->globalPosition());
      pressAt_ = at;
      lastAt_ = at;
      scrolled_ = false;
      return true;
    }
    case QEvent::MouseMove: {
      if (!pressAt_) return false;
      auto* mouse = static_cast<QMouseEvent*>(event);
      const QPointF at = view_.viewport()->mapFromGlobal(mouse->globalPosition());
      // Below the click slop a press may still be a click, so the timer and the closed hand wait.
      // Once started, the timer runs until endDrag even if the pointer comes back.
      if (!scrollTimer_.isActive() && QLineF(*pressAt_, at).length() >= BlockGutterRules::kClickSlop) {
        scrollTimer_.start();
        view_.viewport()->setCursor(Qt::ClosedHandCursor);
      }
      dragTo(at);
      return true;
    }
    case QEvent::MouseButtonRelease: {
      if (!pressAt_) return false;
      auto* mouse = static_cast<QMouseEvent*>(event);
      lastAt_ = view_.viewport()->mapFromGlobal(mouse->globalPosition());
      endDrag(false);
      return true;
    }
    case QEvent::KeyPress:
      if (pressAt_ && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // A cancelled drag clears its state without opening the menu or moving the block.
        endDrag(true);
        return true;
      }
      return false;
    default: return false;
  }
}

bool BlockGutter::handleViewportEvent(QEvent* event) {
  // Moves are left alone during a press, so the hovered block does not change under a drag.
  if (event->type() == QEvent::MouseMove && !pressAt_) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // The event may come from the view's margin or from the viewport; the global position gives
    // the same height for both.
    const double y = view_.viewport()->mapFromGlobal(mouse->globalPosition()).y();
    const std::optional<std::string> under = BlockGutterRules::blockAt(visibleBlocks(), y);
    // The hover state hears only about a change of block, not about each move within one. The old
    // block is scheduled to hide before the new one is shown.
    if (under != pointerBlock_) {
      if (pointerBlock_) hover_.scheduleHide(*pointerBlock_);
      if (under) hover_.show(*under);
      pointerBlock_ = under;
    }
  } else if (event->type() == QEvent::Leave) {
    if (pointerBlock_) hover_.scheduleHide(*pointerBlock_);
    pointerBlock_.reset();
  } else if (event->type() == QEvent::Resize) {
    place();
  }
  // The event is only observed, so the editor still handles it.
  return false;
}

bool BlockGutter::eventFilter(QObject* watched, QEvent* event) {
  if (watched == handle_) return handleHandleEvent(event);
  if (watched == row_) {
    // Entering and leaving the row is told to the hover state as well, since the pointer has to
    // leave the block to reach the buttons.
    if (event->type() == QEvent::Enter) hover_.enterGutter();
    if (event->type() == QEvent::Leave) hover_.leaveGutter();
    return false;
  }
  if (watched == slash_.data()) {
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Escape) {
        closeSlashMenu();
        // Hands the focus back so that typing goes on in the page.
        view_.setFocus();
        return true;
      }
      return slash_->handleKey(*key);
    }
    // Focus that went to a widget inside the menu does not close it.
    if (event->type() == QEvent::FocusOut && slash_ && !slash_->isAncestorOf(QApplication::focusWidget())) {
      closeSlashMenu();
    }
    return false;
  }
  // The view's own area is its side margins around the viewport.
  if (watched == view_.viewport() || watched == &view_) return handleViewportEvent(event);
  return false;
}

}  // namespace vellumo
