/*
 * Edits a short text in place by swapping two children that fill the same rectangle: a painted
 * display region and a hidden line field. beginEdit fills and shows the field, finishEdit puts the
 * display back, and state_ decides whether an edit starts and whether there is a text to submit.
 * Keys and focus changes of both children arrive through eventFilter. text_ is assigned by
 * setText, so an owner that accepts a submitted text passes it back there.
 */
#include "kits/tessary/ui/ty_inline_editable.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLineEdit>

#include "kits/fenwyk/fw_theme.h"
#include "kits/runtime/frame_scheduler.h"
#include "kits/tessary/tessary_texts.h"
#include "kits/tessary/ty_borders.h"
#include "kits/tessary/ty_colors.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_paint.h"

namespace vellumo::kits {

TyInlineEditable::TyInlineEditable(QWidget* parent) : QWidget(parent) {
  display_ = new TyInteractive(this);
  display_->setObjectName(QStringLiteral("TyInlineEditable"));
  display_->setFocusOnTap(true);
  display_->setPainter([this](QPainter& p, const QRectF& box, const TyInteractionStates& s) { paintDisplay(p, box, s); });
  display_->setOnDoubleTap([this] { beginEdit(); });
  display_->installEventFilter(this);
  field_ = new QLineEdit(this);
  field_->setObjectName(QStringLiteral("TyInlineEditable campo"));
  field_->setFrame(false);
  field_->setTextMargins(3, 0, 3, 0);
  field_->installEventFilter(this);
  field_->hide();
  connect(field_, &QLineEdit::returnPressed, this, [this] { finishEdit(true, true); });
  syncDisplay();
}

FwTextStyle TyInlineEditable::style() const { return style_.value_or(TyText::body(this)); }

void TyInlineEditable::setText(const QString& text) {
  text_ = text;
  display_->update();
}

void TyInlineEditable::setPlaceholder(const QString& placeholder) {
  placeholder_ = placeholder;
  field_->setPlaceholderText(placeholder);
  display_->update();
}

void TyInlineEditable::setReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  syncDisplay();
}

void TyInlineEditable::setOnTap(std::function<void()> fn) {
  onTap_ = std::move(fn);
  syncDisplay();
}

void TyInlineEditable::setSemanticLabel(const QString& label) { display_->setSemanticLabel(label); }

// An empty function disables the region, while a do-nothing one keeps it enabled and focusable, so
// F2 can reach it. A read-only widget with onTap can therefore still be pressed but has no
// double-tap handler.
void TyInlineEditable::syncDisplay() {
  // Without onTap the region still reacts (and takes the focus) unless read-only.
  if (onTap_) display_->setOnPressed(onTap_);
  else if (readOnly_) display_->setOnPressed({});
  else display_->setOnPressed([] {});
  display_->setIsButton(bool(onTap_));
  display_->setOnDoubleTap(readOnly_ ? std::function<void()>() : [this] { beginEdit(); });
  display_->setMouseCursorOverride(onTap_ ? std::optional<Qt::CursorShape>() : std::optional(Qt::IBeamCursor));
  display_->setAccessibleDescription(readOnly_ ? QString() : TessaryTexts::of(this).doubleClickOrPressF2ToRename());
}

// Text made of blanks is measured as the placeholder, matching what paintDisplay draws. A text
// 50.3 wide asks for 59: 58.3 rounded up.
QSize TyInlineEditable::sizeHint() const {
  const QString shown = text_.trimmed().isEmpty() ? placeholder_ : text_;
  return {int(std::ceil(TyPaint::textWidth(shown, style()) + 8)), int(std::ceil(QFontMetricsF(style().font()).height() + 8))};
}

void TyInlineEditable::paintDisplay(QPainter& p, const QRectF& box, const TyInteractionStates& s) {
  const FwTheme t = FwTheme::of(this);
  if (s.hovered && !readOnly_) TyPaint::roundedFill(p, box, 4, TyColors::hoverOverlay(t));
  const bool empty = text_.trimmed().isEmpty();
  const FwTextStyle st = empty ? style().withColor(t.textSecondary) : style();
  TyPaint::text(p, box.adjusted(2, 0, -2, 0), empty ? placeholder_ : text_, st);
  if (s.focused) TyBorders::focus(this, TyCornerRadii::all(4)).paint(p, box);
}

void TyInlineEditable::beginEdit() {
  if (!state_.begin(readOnly_)) return;
  field_->setFont(style().font());
  // Loaded afresh from text_ for each edit, so a draft dropped with Escape does not come back.
  field_->setText(text_);
  field_->selectAll();
  field_->setGeometry(rect());
  display_->hide();
  field_->show();
  // The focus waits until the frame is over. By then the widget may be gone, hidden or no longer
  // editing, hence the guarded pointer and the two checks.
  QPointer<TyInlineEditable> self(this);
  FrameScheduler::instance().addPostFrameCallback([self] {
    if (self && self->isVisible() && self->isEditing()) self->field_->setFocus(Qt::OtherFocusReason);
  });
}

void TyInlineEditable::finishEdit(bool save, bool refocus) {
  if (!state_.editing()) return;
  // The state ends before the field is hidden: hiding a focused field sends FocusOut, and
  // eventFilter would otherwise finish the same edit twice.
  const auto submitted = state_.finish(save, field_->text(), text_);
  field_->hide();
  display_->setGeometry(rect());
  display_->show();
  // Runs with the display already back, so a handler that calls setText repaints what is on show.
  if (submitted && onSubmitted_) onSubmitted_(*submitted);
  // Focus loss passes false here, since taking the focus back would undo the user's move to
  // another widget.
  if (refocus) {
    QPointer<TyInlineEditable> self(this);
    FrameScheduler::instance().addPostFrameCallback([self] {
      if (self && self->isVisible()) self->display_->setFocus(Qt::OtherFocusReason);
    });
  }
}

void TyInlineEditable::resizeEvent(QResizeEvent*) {
  display_->setGeometry(rect());
  field_->setGeometry(rect());
}

bool TyInlineEditable::eventFilter(QObject* watched, QEvent* event) {
  if (watched == display_ && event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() == Qt::Key_F2 && !readOnly_ && !isEditing()) {
      beginEdit();
      return true;
    }
  }
  if (watched == field_ && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    finishEdit(false, true);
    return true;
  }
  // Not consumed, so the field still does its own focus-out work.
  if (watched == field_ && event->type() == QEvent::FocusOut && isEditing()) finishEdit(true, false);
  return QWidget::eventFilter(watched, event);
}

}  // namespace vellumo::kits
