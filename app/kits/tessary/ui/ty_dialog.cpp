/*
 * Builds the modal dialog: a rounded surface with a title, a scrolling body and a row of actions,
 * centred on a barrier that fills the dialog widget. Changes to the message, content or actions
 * end in placeSurface, which works out the surface's size by hand. open pushes the dialog onto the
 * OverlayHost, and finish or closeWithoutResult takes it off again. The confirm, unsaved-changes
 * and progress dialogs are set up on this base, and the progress one refreshes itself whenever its
 * handle reports a change.
 */
#include "kits/tessary/ui/ty_dialog.h"

#include "kits/tessary/ui/ty_scrollbar.h"

#include <QtCore/QLocale>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTextEdit>

#include "kits/fenwyk/fenwyk_texts.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/fenwyk/ui/fw_progress_bar.h"
#include "kits/runtime/ui/focus_helpers.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/runtime/ui/overlay_host.h"
#include "kits/tessary/tessary_texts.h"
#include "kits/tessary/ty_control_looks.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_flow_row.h"
#include "kits/tessary/ui/ty_kit_time.h"
#include "kits/tessary/ui/ty_paint.h"

namespace vellumo::kits {
namespace {

constexpr double kSurfaceRadius = 12, kScreenInset = 24;

// Only the text colour is replaced in a copy of the label's palette, so its other colours stay as
// they were.
void styleLabel(QLabel* label, const FwTextStyle& style) {
  label->setFont(style.font());
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, style.color.toQColor());
  label->setPalette(pal);
}

// Reads the theme at each paint, so a repaint is enough to follow a theme change.
class Surface final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const FwTheme t = FwTheme::of(this);
    TyPaint::roundedFill(p, QRectF(rect()), kSurfaceRadius, t.background);
    TyPaint::roundedStroke(p, QRectF(rect()), kSurfaceRadius, t.text.withAlpha(0.14), 1);
  }
};

}  // namespace

TyDialog::TyDialog(const QString& title, TyDialogSize size, QWidget* parent) : QWidget(parent), size_(size) {
  setObjectName(QStringLiteral("ty-dialog"));
  setFocusPolicy(Qt::ClickFocus);  // focusable, never a Tab stop
  setAccessibleRole(this, QAccessible::Dialog);
  surface_ = new Surface(this);
  setAccessibleRole(surface_, QAccessible::Pane);
  auto* column = new QVBoxLayout(surface_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(24, 16, 12, 8);
  title_ = new QLabel(surface_);
  title_->setWordWrap(true);
  setAccessibleRole(title_, QAccessible::Heading);
  header->addWidget(title_, 1, Qt::AlignVCenter);
  // The English text holds only until setShowClose or applyStyle puts in the one for the dialog's
  // own context.
  close_ = new TyIconButton(FwIcons::close, TessaryTexts::english().close(), surface_, 28);
  setSkipTraversal(close_, true);
  close_->setOnPressed([this] { closeWithoutResult(); });
  close_->hide();
  header->addWidget(close_, 0, Qt::AlignTop);
  column->addLayout(header);

  scroll_ = new QScrollArea(surface_);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setFocusPolicy(Qt::NoFocus);
  // The surface is sized from its parts (placeSurface): the body takes what
  // is left under the title, never more at the title's expense, however
  // little that is (a dialog without a message keeps a small gap).
  scroll_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
  body_ = new QWidget;
  body_->setAutoFillBackground(false);
  bodyLayout_ = new QVBoxLayout(body_);
  bodyLayout_->setContentsMargins(24, 0, 24, 16);
  bodyLayout_->setSpacing(12);
  message_ = new QLabel(body_);
  message_->setWordWrap(true);
  message_->hide();
  bodyLayout_->addWidget(message_);
  scroll_->setWidget(body_);
  scroll_->viewport()->setAutoFillBackground(false);
  scroll_->setAutoFillBackground(false);
  // The sheet reaches every field of the body too: their own painting
  // draws the box, so the edit inside keeps no frame or fill of its own.
  scroll_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; } "
                                        "QLineEdit, QPlainTextEdit { background: transparent; border: none; }"));
  // The kit's thin bar, as in every other scrolling list.
  new TyScrollbar(scroll_, Qt::Vertical);
  column->addWidget(scroll_, 1);

  // A child of the surface but in no layout. Its height depends on the width it gets, so
  // placeSurface measures it and keeps space free for it.
  actionsBox_ = new TyFlowRow(8, QMargins(24, 8, 24, 16), surface_);
  actionsBox_->hide();  // placed by placeSurface under the column
  setTitle(title);
}

TyDialog::~TyDialog() = default;

// finish and closeWithoutResult later find the host again as the dialog's parent.
void TyDialog::open(QWidget* opener, TyDialog* dialog, Completion completion) {
  OverlayHost::of(opener)->push(opener, dialog, std::move(completion));
}

// An empty title hides the label and leaves the accessible name as it was.
void TyDialog::setTitle(const QString& title) {
  title_->setText(title);
  title_->setVisible(!title.isEmpty());
  if (!title.isEmpty()) setAccessibleLabel(this, title);
}

void TyDialog::setMessage(const QString& message) {
  message_->setText(message);
  message_->setVisible(!message.isEmpty());
  placeSurface();
}

// The dialog takes over the new content and deletes the old at once. So the call must not come
// from a handler of the old content, nor pass the widget that is already set. Null leaves the body
// with the message alone.
void TyDialog::setContent(QWidget* content) {
  delete content_;
  content_ = content;
  if (content) {
    bodyLayout_->addWidget(content);
    // Content that fills in later (a list that loads) sizes the surface again.
    content->installEventFilter(this);
  }
  placeSurface();
}

bool TyDialog::eventFilter(QObject* watched, QEvent* e) {
  // Qt sends LayoutRequest when the content's layout needs new space. The event is only observed,
  // so the content still handles it itself.
  if (watched == content_ && e->type() == QEvent::LayoutRequest) placeSurface();
  return QWidget::eventFilter(watched, e);
}

void TyDialog::setActions(std::vector<TyDialogAction> actions) {
  // A button may be replaced from inside its own press: let it finish first.
  actionsBox_->clear();
  buttons_.clear();
  // Kept besides the buttons because keyPressEvent runs the default action from this list. An
  // action without onPressed leaves its button disabled.
  actions_ = std::move(actions);
  for (const auto& a : actions_) {
    auto* b = new TyButton(a.label, a.kind, actionsBox_);
    b->setDefault(a.isDefault);
    if (a.onPressed) b->setOnPressed(a.onPressed);
    actionsBox_->add(b);
    buttons_.push_back(b);
  }
  actionsBox_->setVisible(!actions_.empty());
  placeSurface();
}

std::vector<TyButton*> TyDialog::actionButtons() const {
  std::vector<TyButton*> out;
  for (const auto& b : buttons_)
    if (b) out.push_back(b);
  return out;
}

void TyDialog::setShowClose(bool show) {
  close_->setVisible(show);
  close_->setTooltip(TessaryTexts::of(this).close());
}

// The result is delivered only when this dialog is the current route, since pop acts on that one.
// With another route above it, the dialog is removed from its place and the result is dropped.
// Without an OverlayHost as parent the call does nothing.
void TyDialog::finish(const QVariant& result) {
  auto* host = dynamic_cast<OverlayHost*>(parentWidget());
  if (!host) return;
  if (host->isCurrent(this)) host->pop(result);
  else host->removeRoute(this);
}

void TyDialog::closeWithoutResult() {
  if (auto* host = dynamic_cast<OverlayHost*>(parentWidget())) host->removeRoute(this);
}

// Climbs from the focused widget to the dialog, because the focus may sit on a part inside an
// editor; the nearest editor decides. QPlainTextEdit does not derive from QTextEdit, so each needs
// its own test. A read-only multi-line editor takes no line breaks and counts as an ordinary
// control.
TyFocusKind TyDialog::focusKind() const {
  QWidget* f = focusWidget();
  if (!f || f == this || !isAncestorOf(f)) return TyFocusKind::nothing;
  for (QWidget* w = f; w && w != this; w = w->parentWidget()) {
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) return plain->isReadOnly() ? TyFocusKind::focusableControl : TyFocusKind::multiLineEditor;
    if (auto* rich = qobject_cast<QTextEdit*>(w)) return rich->isReadOnly() ? TyFocusKind::focusableControl : TyFocusKind::multiLineEditor;
    if (qobject_cast<QLineEdit*>(w)) return TyFocusKind::singleLineEditor;
  }
  return f->focusPolicy() == Qt::NoFocus ? TyFocusKind::nothing : TyFocusKind::focusableControl;
}

void TyDialog::keyPressEvent(QKeyEvent* e) {
  // Enter on the number pad carries KeypadModifier, so that one is masked out. With Shift, Control
  // or another modifier the key goes on to the base class.
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !(e->modifiers() & ~Qt::KeypadModifier)) {
    // If several actions are marked as default, the first one counts.
    const auto it = std::find_if(actions_.begin(), actions_.end(), [](const TyDialogAction& a) { return a.isDefault; });
    const bool ready = it != actions_.end() && bool(it->onPressed);
    if (TyDialogRules::enterRunsDefault(ready, focusKind())) {
      it->onPressed();
      e->accept();
      return;
    }
  } else if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
    // A dismiss handler takes the place of closing: the progress dialog sets one, so there Escape
    // asks for a cancel and the dialog stays open.
    if (dismiss_) dismiss_();
    else closeWithoutResult();
    e->accept();
    return;
  }
  QWidget::keyPressEvent(e);
}

bool TyDialog::event(QEvent* e) {
  // Tab inside the dialog stays among its controls.
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    // Shift+Tab arrives as Key_Backtab and moves backwards. The key counts as handled even when
    // the focus does not move, so it does not travel on to the dialog's parents.
    if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
      focusNextPrevChild(k->key() == Qt::Key_Tab);
      return true;
    }
  }
  // The window comes back (a file panel or another program closed over it)
  // with the keyboard outside the dialog on top: the dialog takes it back,
  // so typing goes where the dialog expects it.
  if (e->type() == QEvent::WindowActivate && isVisible()) {
    const QWidget* focused = QApplication::focusWidget();
    const bool onTop = OverlayHost::of(this)->currentRoute() == this;
    if (onTop && (!focused || !isAncestorOf(focused))) {
      // The dialog itself is the fallback, so that Enter and Escape still reach keyPressEvent when
      // no field can take the focus.
      QWidget* target = initialFocus_ && initialFocus_->isVisible() ? initialFocus_.data() : this;
      target->setFocus(Qt::ActiveWindowFocusReason);
    }
  }
  return QWidget::event(e);
}

void TyDialog::mousePressEvent(QMouseEvent* e) {
  // Presses that the surface's children ignore travel up to here as well, so the position has to
  // be tested; only one on the barrier closes the dialog.
  if (dismissible_ && e->button() == Qt::LeftButton && !surface_->geometry().contains(e->pos())) {
    closeWithoutResult();
    return;
  }
  QWidget::mousePressEvent(e);
}

void TyDialog::focusInEvent(QFocusEvent* e) {
  QWidget::focusInEvent(e);
  // Passes the focus on to the initial field the first time only. Later, a click on the barrier or
  // an empty part leaves it with the dialog. The flag is set even if the field is not visible at
  // that moment, so there is no second try.
  if (focusedOnce_) return;
  focusedOnce_ = true;
  if (initialFocus_ && initialFocus_->isVisible()) initialFocus_->setFocus(Qt::OtherFocusReason);
}

void TyDialog::paintEvent(QPaintEvent*) {
  // The modal barrier of the theme: its background and text colours half
  // way, at 0.3, so it shows on a dark window as well as on a light one.
  QPainter p(this);
  p.fillRect(rect(), TyLooks::subtleDivider(FwTheme::of(this)).toQColor());
}

void TyDialog::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // The labels store their font and colour, unlike the surface, so each showing applies the theme
  // again. This must come before placeSurface, whose heights depend on those fonts.
  applyStyle();
  placeSurface();
}

void TyDialog::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  placeSurface();
}

void TyDialog::applyStyle() {
  const FwTheme t = FwTheme::of(this);
  styleLabel(title_, TyText::heading(this).withEllipsis(false));
  styleLabel(message_, TyText::body(this).withColor(t.text).withEllipsis(false));
  close_->setTooltip(TessaryTexts::of(this).close());
}

QRect TyDialog::surfaceGeometry() const { return surface_->geometry(); }

// Sizes the surface from its visible parts, limits it to the screen and centres it. It sets the
// geometry directly, so a change to a part shows in the surface's size only once this runs again.
void TyDialog::placeSurface() {
  // With no width there is nothing to lay out; the next resize or show comes back here.
  if (width() <= 0) return;
  const QSizeF screen(width(), height());
  const TyDialogBox box = TyDialogRules::box(size_, screen);
  // A positive minWidth is taken as the exact width. Otherwise maxWidth applies, less on a narrow
  // screen: with a maxWidth of 480 and a screen of 400 the surface is 400 - 48 = 352 wide.
  const double w = box.minWidth > 0 ? box.minWidth : std::min(box.maxWidth, screen.width() - 2 * kScreenInset);
  // The column is as high as its parts; the body scrolls only beyond the
  // screen's limit.
  const int iw = int(w);
  // isVisibleTo asks whether the part would show along with the dialog. isVisible would be false
  // for every part while the dialog is still hidden, and the heights would come out too small.
  const int closeW = close_->isVisibleTo(this) ? 28 + 6 : 0;
  // 24 and 12 are the header's side margins. At a width of 420 with the close button, the title
  // wraps at 420 - 24 - 12 - 34 = 350.
  const int titleH = title_->isVisibleTo(this) ? title_->heightForWidth(iw - 24 - 12 - closeW) : 0;
  const int header = std::max(titleH, closeW ? 28 : 0) + 16 + 8;
  // Wrapped text gets taller as the surface gets narrower, so the height is asked for at this
  // width; the plain size hint serves only bodies whose height does not depend on it.
  int bodyH = body_->layout()->hasHeightForWidth() ? body_->layout()->heightForWidth(iw) : body_->sizeHint().height();
  if (!message_->isVisibleTo(this) && !content_) bodyH = 16;
  const int actions = actionsBox_->isVisibleTo(this) ? actionsBox_->heightForWidth(iw) : 0;
  int h = header + bodyH + actions;
  // On a screen 600 high with a larger maxHeight, a header of 52, a body of 700 and actions of 60
  // make 812 and are cut to 552. The body then gets 440 and scrolls, while title and actions keep
  // their height.
  h = std::min(h, int(std::min(box.maxHeight, screen.height() - 2 * kScreenInset)));
  // The bottom margin keeps the column clear of the action row, which is laid over that strip
  // below.
  surface_->layout()->setContentsMargins(0, 0, 0, actions);
  surface_->setGeometry(QRect(int((width() - w) / 2), int((height() - h) / 2), iw, h));
  actionsBox_->setGeometry(0, h - actions, iw, actions);
}

// done receives true for the confirm button and false for the cancel button. An invalid result
// becomes nullopt, so a dialog closed without a choice can be told apart from a cancel.
TyDialog* TyConfirmDialog::open(QWidget* opener, const QString& title, const QString& message, const QString& confirmLabel,
                                const QString& cancelLabel, std::function<void(std::optional<bool>)> done) {
  auto* d = new TyDialog(title, TyDialogSize::small);
  d->setMessage(message);
  d->setShowClose(true);
  d->setActions({{cancelLabel, [d] { d->finish(false); }, TyButtonKind::secondary, false},
                 {confirmLabel, [d] { d->finish(true); }, TyButtonKind::primary, true}});
  TyDialog::open(opener, d, [done = std::move(done)](const QVariant& r) {
    if (done) done(r.isValid() ? std::optional<bool>(r.toBool()) : std::nullopt);
  });
  return d;
}

// Here true means leave and false means stay. Staying is the default action, so Enter goes to the
// answer that loses nothing.
TyDialog* TyUnsavedChangesDialog::open(QWidget* opener, std::function<void(std::optional<bool>)> done) {
  const TessaryTexts& texts = TessaryTexts::of(opener);
  auto* d = new TyDialog(texts.leaveWithoutSavingTitle(), TyDialogSize::small);
  d->setMessage(texts.unsavedChangesMessage());
  d->setShowClose(true);
  d->setActions({{texts.leaveWithoutSaving(), [d] { d->finish(true); }, TyButtonKind::secondary, false},
                 {texts.keepEditing(), [d] { d->finish(false); }, TyButtonKind::primary, true}});
  TyDialog::open(opener, d, [done = std::move(done)](const QVariant& r) {
    if (done) done(r.isValid() ? std::optional<bool>(r.toBool()) : std::nullopt);
  });
  return d;
}

// The labels and the bar must exist before rebuild runs, so listening to the handle and the first
// rebuild come last.
TyProgressDialog::TyProgressDialog(std::shared_ptr<ProgressDialogHandle> handle, const QString& title,
                                   std::function<void()> onCancel, QWidget* parent)
    : TyDialog(title, TyDialogSize::small, parent), handle_(std::move(handle)), onCancel_(std::move(onCancel)) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  detail_ = new QLabel(content);
  detail_->setWordWrap(true);
  column->addWidget(detail_);
  auto* row = new QHBoxLayout;
  row->setSpacing(12);
  bar_ = new FwProgressBar(TyKitTime::clock(), TyKitTime::timers(), content);
  bar_->setSemanticLabel(title);
  row->addWidget(bar_, 1, Qt::AlignVCenter);
  percent_ = new QLabel(content);
  setAccessibleRole(percent_, QAccessible::StaticText);
  row->addWidget(percent_, 0, Qt::AlignVCenter);
  column->addLayout(row);
  setContent(content);
  setShowClose(false);
  // Escape only asks for a cancel; the dialog stays until the handle's closer runs, so the work
  // can wind down first.
  setDismissHandler([this] { handle_->requestCancel(onCancel_); });
  handle_->listen(this, [this] { rebuild(); });
  rebuild();
}

void TyProgressDialog::rebuild() {
  const auto message = handle_->message();
  // With no message, or an empty one, the line is hidden and takes no space.
  detail_->setVisible(message && !message->isEmpty());
  if (message) {
    detail_->setText(*message);
    styleLabel(detail_, TyText::body(this).withEllipsis(false));
    // Tells assistive technology that the text has changed, since the focus does not move to the
    // label.
    QAccessibleEvent changed(detail_, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
  }
  const auto progress = handle_->progress();
  bar_->setValue(progress);
  // Without a known progress there is no percentage to show, so the number is hidden rather than
  // shown as zero.
  percent_->setVisible(progress.has_value());
  if (progress) {
    const FenwykTexts& fw = FenwykTexts::of(this);
    percent_->setText(TyDialogRules::percentText(*progress, locale().bcp47Name(), [&](int n) { return fw.percentValue(n); }));
    styleLabel(percent_, TyText::captionSecondary(this));
  }
  // Without a cancel function there is nothing to offer, so the action row is left empty.
  if (!onCancel_) {
    if (shownCancelled_) return;
    shownCancelled_ = false;
    setActions({});
    return;
  }
  const bool cancelled = handle_->isCancelled();
  // shownCancelled_ records the state the button already shows, so frequent progress reports leave
  // the row alone. Replacing the button each time would lose its focus or a press under way.
  if (shownCancelled_ == cancelled) return;
  shownCancelled_ = cancelled;
  const TessaryTexts& texts = TessaryTexts::of(this);
  // The button has no handler in this state and is therefore disabled, so a cancel cannot be asked
  // for twice with it.
  if (cancelled) setActions({{texts.cancelling(), {}, TyButtonKind::secondary, false}});
  else setActions({{texts.cancel(), [this] { handle_->requestCancel(onCancel_); }, TyButtonKind::secondary, false}});
}

// The caller drives the dialog through the returned handle, which the dialog shares.
std::shared_ptr<ProgressDialogHandle> TyProgressDialog::show(QWidget* opener, const QString& title,
                                                             std::function<void()> onCancel) {
  auto handle = std::make_shared<ProgressDialogHandle>();
  auto* panel = new TyProgressDialog(handle, title, std::move(onCancel));
  TyDialog::open(opener, panel);
  // The caller may keep the handle longer than the dialog lives, so the closer holds a weak
  // pointer and does nothing once the dialog is gone.
  QPointer<TyProgressDialog> guard(panel);
  handle->setCloser([guard] {
    if (guard) guard->closeWithoutResult();
  });
  return handle;
}

}  // namespace vellumo::kits
