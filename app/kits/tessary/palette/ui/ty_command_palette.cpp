/*
 * Joins the query field, header controls, progress line, message and list into one widget driven
 * by build(). A build hands the groups to the highlight state, which the list reads by reference,
 * then lays the rows out and places the parts. Keys reach the palette through an event filter on
 * the field's editor, pass through paletteKeyAction() and end in a highlight move, an activation,
 * a menu or a close. Hover and click come back from the list as callbacks into the same state. The
 * height is worked out in fixedHeight(), placeParts() and paintEvent(), which must agree on the
 * order and size of the parts.
 */
#include "kits/tessary/palette/ui/ty_command_palette.h"

#include <QtGui/QInputMethodEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>

#include "kits/fenwyk/fw_motion.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/fenwyk/ui/fw_progress_bar.h"
#include "kits/runtime/frame_scheduler.h"
#include "kits/runtime/ui/overlay_host.h"
#include "kits/tessary/palette/ty_command_palette_keys.h"
#include "kits/tessary/palette/ui/ty_command_list.h"
#include "kits/tessary/tessary_texts.h"
#include "kits/tessary/ty_platform.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_context_menu.h"
#include "kits/tessary/ui/ty_paint.h"
#include "kits/tessary/ui/ty_text_field.h"

namespace vellumo::kits {
namespace {

// Measuring, placing and painting share these distances; a part added to one of the three needs
// the same space in the others.
constexpr int kFieldInset = 12, kFieldBottom = 8;
constexpr int kHeaderGap = 8, kHeaderSpacing = 4;
constexpr int kLine = 2;
constexpr double kMessageX = 16, kMessageTop = 12, kMessageBottom = 4;
constexpr double kEmptyX = 16, kEmptyY = 24;
constexpr int kMessageLines = 3;

}  // namespace

TyCommandPalette::TyCommandPalette(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ty-command-palette"));
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);

  field_ = new TyTextField(this);
  field_->setPrefixIcon(FwIcons::search);
  field_->editor()->setObjectName(QStringLiteral("TyCommandPalette.field"));
  // The editor holds the focus, so key presses go to it first; the filter lets the palette take
  // its own keys before the editor does.
  field_->editor()->installEventFilter(this);
  field_->setOnChanged([this](const QString& text) {
    if (props_.onQueryChanged) props_.onQueryChanged(text);
  });
  // The field's own submit (an input method's search action).
  field_->setOnSubmitted([this](const QString&) {
    // Activating can close the palette or run a caller's callback that deletes it, so the guard is
    // tested before the focus goes back to the field.
    QPointer<TyCommandPalette> self(this);
    activateHighlighted(false);
    if (self && self->isVisible()) self->field()->setFocus(Qt::OtherFocusReason);
  });
  setFocusProxy(field_->editor());

  header_ = new QScrollArea(this);
  header_->setFrameShape(QFrame::NoFrame);
  header_->setFocusPolicy(Qt::NoFocus);
  header_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  header_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  header_->setWidgetResizable(false);
  header_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  headerRow_ = new QWidget;
  auto* row = new QHBoxLayout(headerRow_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(kHeaderSpacing);
  header_->setWidget(headerRow_);
  header_->hide();

  progress_ = new FwProgressBar(this);
  progress_->setBarHeight(kLine);
  progress_->hide();

  TyCommandList::Callbacks callbacks;
  callbacks.onHover = [this](const TyCommandId& id) {
    // Repaints when the state reports a change, so moving the pointer within one row costs
    // nothing.
    if (state_.highlight(id)) list_->viewport()->update();
  };
  callbacks.onChoose = [this](const TyCommandId& id, bool alternate) { activate(id, alternate); };
  callbacks.onContextMenu = [this](const TyCommandId& id, QPoint at) { openItemMenu(id, at); };
  // The list keeps a reference to state_, not a copy: state_ must be synced before the list
  // rebuilds or repaints.
  list_ = new TyCommandList(state_, std::move(callbacks), this);
  list_->hide();
}

TyCommandPalette::~TyCommandPalette() = default;

QLineEdit* TyCommandPalette::field() const { return field_->editor(); }

void TyCommandPalette::build(TyCommandPaletteProps props) {
  // The groups must go to state_ before props is moved as a whole, as that move would leave none
  // to hand over.
  state_.sync(std::move(props.groups), props.hasMore, props.loadingMore);
  props_ = std::move(props);
  // A moved-from vector has unspecified contents; clearing it makes state_ the one holder of the
  // groups.
  props_.groups.clear();
  if (field_->editor()->placeholderText() != props_.placeholder) field_->setPlaceholder(props_.placeholder);
  field_->setSemanticLabel(props_.fieldLabel);

  // Header controls: keep the ones passed again, drop the others.
  auto* row = static_cast<QHBoxLayout*>(headerRow_->layout());
  std::vector<QPointer<QWidget>> kept;
  for (QWidget* w : props_.headerControls) {
    if (!w) continue;
    kept.emplace_back(w);
  }
  // Controls missing from the new build are hidden at once but deleted later, so a control whose
  // own click caused this build can finish its handler. The QPointer is null for a control already
  // deleted elsewhere.
  for (const auto& old : headerControls_) {
    if (old && std::find(kept.begin(), kept.end(), old) == kept.end()) {
      old->hide();
      old->deleteLater();
    }
  }
  // Taking a control out and appending it again puts the row in the order of this build: with A, B
  // before and B, C now, A goes and the row reads B, C.
  for (const auto& w : kept) {
    row->removeWidget(w);
    row->addWidget(w, 0, Qt::AlignVCenter);
    w->show();
  }
  headerControls_ = std::move(kept);
  headerRow_->adjustSize();
  header_->setVisible(!headerControls_.empty());

  progress_->setVisible(props_.loading);
  progress_->setSemanticLabel(TessaryTexts::of(this).loadingMore());
  // With reduced motion the line stands still at full width; otherwise no value is set, as the
  // length of the load is unknown.
  if (props_.loading) progress_->setValue(FwMotion::isReduced(this) ? std::optional<double>(1.0) : std::nullopt);

  list_->rebuild();
  list_->setVisible(!list_->layout().rows.empty());
  placeParts();
  updateGeometry();
  update();

  // updateGeometry() only asks for a new height, so the list may still change size; the reveal
  // waits until the frame is done. The flag lets several builds before that share one callback,
  // and the QPointer covers a palette deleted meanwhile.
  if (state_.revealPending() && !revealScheduled_) {
    revealScheduled_ = true;
    QPointer<TyCommandPalette> self(this);
    FrameScheduler::instance().addPostFrameCallback([self] {
      if (self) self->revealHighlighted();
    });
  }
}

// Groups without items count as empty even when they have a title. A message, a running load or
// more pages to fetch each suppress the text, since the result is then not known to be empty or is
// explained already.
bool TyCommandPalette::showsEmptyText() const {
  if (!props_.showEmptyState || props_.message || props_.loading || props_.hasMore) return false;
  for (const auto& g : state_.groups()) {
    if (!g.items.empty()) return false;
  }
  return true;
}

double TyCommandPalette::messageHeight(int width) const {
  if (!props_.message) return 0;
  // A message measured at 40 pixels takes 12 + 40 + 4 = 56; without one no space is reserved.
  return kMessageTop + TyPaint::wrappedHeight(*props_.message, TyText::body(this), width - 2 * kMessageX, kMessageLines) +
         kMessageBottom;
}

// Everything above the list. A field 36 high with no controls, message or empty text gives 12 + 36
// + 8 + 2 = 58. The line's height counts whether it shows progress or the divider, so loading does
// not shift the list.
double TyCommandPalette::fixedHeight(int width) const {
  double h = kFieldInset + field_->sizeHint().height() + kFieldBottom;
  if (!headerControls_.empty()) h += headerRow_->sizeHint().height() + kHeaderGap;
  h += kLine;
  h += messageHeight(width);
  if (showsEmptyText()) h += 2 * kEmptyY + QFontMetricsF(TyText::body(this).font()).height();
  return h;
}

int TyCommandPalette::heightForWidth(int width) const {
  return int(std::ceil(fixedHeight(width) + list_->contentHeight()));
}

QSize TyCommandPalette::sizeHint() const { return {640, heightForWidth(640)}; }

void TyCommandPalette::resizeEvent(QResizeEvent*) { placeParts(); }

void TyCommandPalette::placeParts() {
  const int w = width();
  int y = kFieldInset;
  const int fieldH = field_->sizeHint().height();
  field_->setGeometry(kFieldInset, y, w - 2 * kFieldInset, fieldH);
  y += fieldH + kFieldBottom;
  if (!headerControls_.empty()) {
    const int h = headerRow_->sizeHint().height();
    header_->setGeometry(kFieldInset, y, w - 2 * kFieldInset, h);
    headerRow_->resize(headerRow_->sizeHint());
    y += h + kHeaderGap;
  }
  progress_->setGeometry(0, y, w, kLine);
  y += kLine;
  y += int(std::ceil(messageHeight(w)));
  if (showsEmptyText()) y += int(2 * kEmptyY + QFontMetricsF(TyText::body(this).font()).height());
  // The list gets its content height or what is left, whichever is less, and scrolls the rest: in
  // a palette 400 high with the list starting at 120, content of 900 gets 280. The lower bound
  // keeps the height from going negative in a very small palette.
  const int listH = std::max(0, std::min(height() - y, int(std::ceil(list_->contentHeight()))));
  list_->setGeometry(0, y, w, listH);
}

void TyCommandPalette::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const FwTheme t = FwTheme::of(this);
  const int w = width();
  // placeParts() positions the progress line even while it is hidden, so its top marks where the
  // divider goes and where the text below starts.
  double y = progress_->geometry().top();
  if (!props_.loading) p.fillRect(QRectF(0, y, w, kLine), t.divider.toQColor());
  y += kLine;
  const FwTextStyle secondary = TyText::body(this).withColor(t.textSecondary);
  if (props_.message) {
    TyPaint::wrapped(p, QRectF(kMessageX, y + kMessageTop, w - 2 * kMessageX, messageHeight(w)), *props_.message,
                     secondary, kMessageLines);
    y += messageHeight(w);
  }
  if (showsEmptyText()) {
    const double lh = QFontMetricsF(secondary.font()).height();
    TyPaint::text(p, QRectF(kEmptyX, y + kEmptyY, w - 2 * kEmptyX, lh), TessaryTexts::of(this).nothingFound(), secondary,
                  Qt::AlignCenter);
  }
}

void TyCommandPalette::moveHighlight(int delta) {
  if (!state_.moveHighlight(delta)) return;
  list_->viewport()->update();
  revealHighlighted();
}

void TyCommandPalette::revealHighlighted() {
  revealScheduled_ = false;
  // The pending request is taken before the early return, so a hidden palette drops it instead of
  // revealing late.
  state_.takeRevealPending();
  const auto& id = state_.highlightedId();
  if (!id || !isVisible()) return;
  list_->reveal(*id);
}

void TyCommandPalette::activate(const TyCommandId& id, bool alternate) {
  TyCommandHighlight::Hooks hooks;
  hooks.onLoadMore = props_.onLoadMore;
  // The close hook finds the route from this widget when it runs, so a palette embedded without a
  // route is simply left in place.
  hooks.closePalette = [this] { closeIfCurrent(this); };
  state_.activate(id, alternate, hooks);
}

void TyCommandPalette::activateHighlighted(bool alternate) {
  // With no highlight, Enter hands the raw query text to the caller instead of choosing an entry.
  if (!state_.highlightedId()) {
    if (props_.onSubmitted) props_.onSubmitted(field()->text());
    return;
  }
  activate(*state_.highlightedId(), alternate);
}

void TyCommandPalette::openItemMenu(const TyCommandId& id, QPoint globalPos) {
  const TyCommandItem* item = state_.item(id);
  if (!item || !item->menuItems) return;
  // The entries are made at the moment of opening, so they reflect the current state; an empty set
  // opens no menu.
  const auto entries = item->menuItems();
  if (!entries.empty()) TyContextMenu::show(list_->viewport(), entries, globalPos);
}

void TyCommandPalette::openHighlightedMenu() {
  const auto& id = state_.highlightedId();
  if (!id || *id == TyCommandHighlight::loadMoreId()) return;
  const auto r = list_->rowRect(*id);
  if (!r || !list_->isVisible()) return;
  // Row rects are in content coordinates. A row at top 300 and 40 high, with the list scrolled by
  // 200, puts the menu at y 300 - 200 + 20 = 120 in the viewport, 32 in from the row's left edge.
  const QPointF local(r->left() + 32, r->top() - list_->scrollOffset() + r->height() / 2);
  openItemMenu(*id, list_->viewport()->mapToGlobal(local.toPoint()));
}

bool TyCommandPalette::handleKey(QKeyEvent* e) {
  // The composing flag and platform are part of the key's description, so the key table can tell
  // input method keys and the platform's modifiers apart.
  TyPaletteKey key{e->key(), e->isAutoRepeat(), e->modifiers(), composing_, TyPlatform::isApple(this)};
  switch (paletteKeyAction(key)) {
    case TyPaletteKeyAction::none: return false;
    case TyPaletteKeyAction::highlightNext: moveHighlight(+1); return true;
    case TyPaletteKeyAction::highlightPrevious: moveHighlight(-1); return true;
    case TyPaletteKeyAction::choose: activateHighlighted(false); return true;
    case TyPaletteKeyAction::chooseAlternate: activateHighlighted(true); return true;
    case TyPaletteKeyAction::openMenu: openHighlightedMenu(); return true;
    case TyPaletteKeyAction::close:
      // Pops the top route of the nearest enclosing host. Outside a host nothing closes, yet the
      // key still counts as handled.
      for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* host = dynamic_cast<OverlayHost*>(w)) {
          host->pop();
          break;
        }
      }
      return true;
  }
  return false;
}

bool TyCommandPalette::eventFilter(QObject* watched, QEvent* e) {
  if (watched == field_->editor()) {
    switch (e->type()) {
      // Noted without consuming the event, as the editor needs it to show the text.
      case QEvent::InputMethod: {
        // A composition is active while the input method shows pre-edit text.
        composing_ = !static_cast<QInputMethodEvent*>(e)->preeditString().isEmpty();
        break;
      }
      // Clears the flag when the field loses focus, so an interrupted composition cannot leave it
      // set.
      case QEvent::FocusOut:
        composing_ = false;
        break;
      case QEvent::ShortcutOverride: {
        // Claim the palette's keys before the application's shortcuts see them.
        auto* k = static_cast<QKeyEvent*>(e);
        // Accepting the override makes Qt deliver the key as an ordinary KeyPress, where
        // handleKey() acts on it; acting here too would run the action twice. The key must be
        // described exactly as in handleKey(), or a key could be claimed and then not handled.
        TyPaletteKey key{k->key(), k->isAutoRepeat(), k->modifiers(), composing_, TyPlatform::isApple(this)};
        if (paletteKeyAction(key) != TyPaletteKeyAction::none) {
          e->accept();
          return true;
        }
        break;
      }
      case QEvent::KeyPress:
        if (handleKey(static_cast<QKeyEvent*>(e))) return true;
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, e);
}

}  // namespace vellumo::kits
