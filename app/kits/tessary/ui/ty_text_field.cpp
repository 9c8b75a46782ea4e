/*
 * Wraps a frameless Qt editor in a box that the field itself paints, so fill, border and icons
 * come from paintEvent while the editor stays transparent on top. The constructor creates either a
 * one-line or a multi-line editor, and later calls branch on which pointer is set. Text changes
 * flow from the editor's signal through fitLines, where lines matter, to the caller's callback.
 * The search field builds on this by swapping one suffix widget as its text becomes empty or not,
 * and the button variant paints a similar box without an editor.
 */
#include "kits/tessary/ui/ty_text_field.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QTextDocument>
#include <cmath>

#include "kits/fenwyk/fw_motion.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/ty_colors.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/tessary/tessary_texts.h"
#include "kits/tessary/ty_control_looks.h"
#include "kits/tessary/ty_platform.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_paint.h"

namespace vellumo::kits {
namespace {
// kAffix is the extra left inset for a leading icon: text then starts at 10 + 28 = 38, while the
// 16-wide icon spans 16 to 32, leaving a gap of 6.
constexpr int kBoxMinHeight = 32, kAffix = 28;
}

void clearTextField(QLineEdit* edit) {
  edit->clear();
  edit->setCursorPosition(0);
}

TyTextField::TyTextField(QWidget* parent) : TyTextField(TyTextLines{}, parent) {}

// Exactly one of plain_ and edit_ is created here and the other stays null for the field's
// lifetime. The rest of the class relies on that.
TyTextField::TyTextField(TyTextLines lines, QWidget* parent) : QWidget(parent), lines_(lines) {
  setAccessibleRole(this, QAccessible::Grouping);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  box_ = new QWidget(this);
  box_->setObjectName(QStringLiteral("ty-text-field-box"));
  box_->setMinimumHeight(kBoxMinHeight);
  row_ = new QHBoxLayout(box_);
  row_->setSpacing(4);
  QWidget* input = nullptr;
  if (lines_.isMultiLine()) {
    plain_ = new QPlainTextEdit(box_);
    plain_->setFrameShape(QFrame::NoFrame);
    plain_->document()->setDocumentMargin(0);
    // Tab moves on to the next control instead of inserting a tab character.
    plain_->setTabChangesFocus(true);
    plain_->setCursorWidth(2);
    plain_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    plain_->viewport()->setAutoFillBackground(false);
    // The box is fitted before the callback runs, so a listener that reads the geometry sees the
    // height for the new text.
    connect(plain_, &QPlainTextEdit::textChanged, this, [this] {
      fitLines();
      if (onChanged_) onChanged_(plain_->toPlainText());
    });
    input = plain_;
    row_->setContentsMargins(int(TyTextFieldRules::kInsetX), int(TyTextFieldRules::kInsetY),
                             int(TyTextFieldRules::kInsetX), int(TyTextFieldRules::kInsetY));
  } else {
    edit_ = new QLineEdit(box_);
    edit_->setFrame(false);
    if (lines_.obscureText) edit_->setEchoMode(QLineEdit::Password);
    connect(edit_, &QLineEdit::textChanged, this, [this](const QString& t) {
      if (onChanged_) onChanged_(t);
    });
    connect(edit_, &QLineEdit::returnPressed, this, [this] {
      if (onSubmitted_) onSubmitted_(edit_->text());
    });
    input = edit_;
    row_->setContentsMargins(10, 0, 10, 0);
  }
  input->setAttribute(Qt::WA_MacShowFocusRect, false);
  input->setAutoFillBackground(false);
  // Focus events go to the editor, not to this widget, yet the border painted here depends on
  // them. The filter lets the field see them.
  input->installEventFilter(this);
  row_->addWidget(input, 1);
  column->addWidget(box_);
  errorLabel_ = new QLabel(this);
  errorLabel_->setWordWrap(true);
  // The left margin leaves room for the 16-wide warning icon that paintEvent draws at the label's
  // left edge, plus a gap of 4.
  errorLabel_->setContentsMargins(20, 0, 0, 0);
  errorLabel_->hide();
  column->addWidget(errorLabel_);
  setFocusProxy(input);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  fitLines();
}

QWidget* TyTextField::input() const {
  if (plain_) return plain_;
  return edit_;
}

QString TyTextField::text() const { return plain_ ? plain_->toPlainText() : edit_->text(); }

void TyTextField::setText(const QString& text) {
  if (plain_) plain_->setPlainText(text);
  else edit_->setText(text);
}

void TyTextField::setPlaceholder(const QString& text) {
  if (plain_) plain_->setPlaceholderText(text);
  else edit_->setPlaceholderText(text);
}

void TyTextField::setObscureText(bool obscure) {
  if (edit_) edit_->setEchoMode(obscure ? QLineEdit::Password : QLineEdit::Normal);
}

// Sizes the multi-line box to its text; a one-line field returns at once. The line count includes
// wrapped lines, and an empty document still counts as 1. It has to run again whenever the text or
// the font changes, since both feed the height.
void TyTextField::fitLines() {
  if (!plain_) return;
  // The plain-text layout measures the document in lines.
  const int contentLines = std::max(1, int(std::lround(plain_->document()->documentLayout()->documentSize().height())));
  const double lineHeight = QFontMetricsF(plain_->font()).lineSpacing();
  const int height = int(std::ceil(TyTextFieldRules::boxHeight(lines_, contentLines, lineHeight)));
  // This runs on every edit, so the layout is disturbed only when the height really differs. The
  // minimum is compared too, because the constructor sets one that may not match the fitted
  // height.
  if (box_->height() != height || box_->minimumHeight() != height) {
    box_->setFixedHeight(height);
    updateGeometry();
  }
  // Up to the maximum line count the box grows and the bar is forced off; only text beyond it may
  // scroll.
  plain_->setVerticalScrollBarPolicy(contentLines > lines_.effectiveMax() ? Qt::ScrollBarAsNeeded
                                                                          : Qt::ScrollBarAlwaysOff);
}

void TyTextField::setPrefixIcon(std::optional<FwIcons> icon) {
  prefix_ = icon;
  const QMargins m = row_->contentsMargins();
  // Only the left inset depends on the icon. The other three are carried over because one-line and
  // multi-line fields set them differently.
  row_->setContentsMargins(icon ? 10 + kAffix : 10, m.top(), m.right(), m.bottom());
  update();
}

void TyTextField::setSuffix(QWidget* suffix) {
  // Passing the current suffix again must do nothing, or the code below would delete the widget
  // that is still in use.
  if (suffix_ == suffix) return;
  // Hiding takes the old suffix out of the layout at once, while deletion waits for the event
  // loop. The delay matters when the suffix is the search field's clear button, whose own press
  // handler leads here.
  if (suffix_) {
    suffix_->hide();
    suffix_->deleteLater();
  }
  suffix_ = suffix;
  if (suffix) row_->addWidget(suffix, 0, Qt::AlignVCenter);
}

void TyTextField::setErrorText(const QString& error) {
  error_ = error;
  errorLabel_->setText(error);
  errorLabel_->setVisible(!error.isEmpty());
  // The alert lets a screen reader announce the error when it appears, without focus moving.
  // Clearing the error raises none.
  if (!error.isEmpty()) {
    QAccessibleEvent shown(errorLabel_, QAccessible::Alert);
    QAccessible::updateAccessibility(&shown);
  }
  update();
}

void TyTextField::setSemanticLabel(const QString& label) {
  setAccessibleLabel(this, label);
  // Focus lands on the inner editor, so it needs the name as well as the grouping widget around
  // it.
  input()->setAccessibleName(label);
}

QRect TyTextField::boxRect() const { return box_->geometry(); }

TyTextField::BorderNow TyTextField::border() const {
  const auto b = TyLooks::textField(FwTheme::of(this), !error_.isEmpty(), input()->hasFocus(), isEnabled());
  return {b.color.toQColor(), b.width};
}

// Runs before the children paint, so the editor and the suffix appear on top of this fill. In a
// one-line box 32 high with its top at 0, the icon starts at 16 - 8 = 8 and is centred.
void TyTextField::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const FwTheme t = FwTheme::of(this);
  const QRectF box(boxRect());
  TyPaint::roundedFill(p, box, 6, t.background);
  const auto b = TyLooks::textField(t, !error_.isEmpty(), input()->hasFocus(), isEnabled());
  TyPaint::roundedStroke(p, box, 6, b.color, b.width);
  // A multi-line field keeps its icon beside the first line.
  const double iconTop = plain_ ? box.top() + TyTextFieldRules::kInsetY : box.center().y() - 8;
  if (prefix_) TyPaint::icon(p, this, *prefix_, QRectF(box.left() + 10 + 6, iconTop, 16, 16), t.icon);
  if (!error_.isEmpty()) {
    const QRectF err(errorLabel_->geometry());
    TyPaint::icon(p, this, FwIcons::warning, QRectF(err.left(), err.top() + 1, 16, 16), t.text);
  }
}

bool TyTextField::eventFilter(QObject* watched, QEvent* event) {
  // The event is only observed: a repaint is requested and the editor still receives it.
  if (watched == input() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) update();
  return QWidget::eventFilter(watched, event);
}

void TyTextField::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) update();
}

// Fonts and colours are looked up on each show rather than in the constructor, so a field placed
// under another parent before it is shown is styled for where it ends up.
void TyTextField::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  applyStyle();
}

void TyTextField::applyStyle() {
  const FwTheme t = FwTheme::of(this);
  QWidget* in = input();
  // The font must be set before fitLines below, which measures the line height from it.
  in->setFont(TyText::body(this).font());
  QPalette pal = in->palette();
  pal.setColor(QPalette::Text, t.text.toQColor());
  // The two-argument setColor above writes every colour group, so the disabled colour has to come
  // after it or it would be overwritten.
  pal.setColor(QPalette::Disabled, QPalette::Text, t.textSecondary.toQColor());
  pal.setColor(QPalette::PlaceholderText, t.placeholder.toQColor());
  // A transparent base lets the rounded fill painted by the field show through the editor.
  pal.setColor(QPalette::Base, Qt::transparent);
  pal.setColor(QPalette::Highlight, t.accent.withAlpha(0.25).toQColor());
  pal.setColor(QPalette::HighlightedText, t.text.toQColor());
  in->setPalette(pal);
  fitLines();
  errorLabel_->setFont(TyText::caption(this).font());
  QPalette epal = errorLabel_->palette();
  epal.setColor(QPalette::WindowText, t.text.toQColor());
  errorLabel_->setPalette(epal);
}

TySearchField::TySearchField(const QString& placeholder, QWidget* parent) : TyTextField(parent) {
  setPlaceholder(placeholder);
  setSemanticLabel(placeholder);
  setPrefixIcon(FwIcons::search);
  // The base constructor already installed this object as a filter. Qt moves a repeated filter
  // instead of adding a second one, so each event still arrives once.
  editor()->installEventFilter(this);
  connect(editor(), &QLineEdit::textChanged, this, [this](const QString& t) {
    // True only when the text turns empty or stops being empty. Typing "a" into an empty field
    // compares false with true and syncs; going on to "ab" compares false with false and does
    // nothing.
    if (t.isEmpty() != !hasText_) syncSuffix();
  });
  syncSuffix();
}

// Drops the current suffix whatever it is, then builds it afresh. Without the reset, syncSuffix
// would find an existing hint and keep the old shortcut's label.
void TySearchField::setShortcut(std::optional<TyShortcut> shortcut) {
  shortcut_ = shortcut;
  hasText_ = !editor()->text().isEmpty();
  clear_ = nullptr;
  hint_ = nullptr;
  setSuffix(nullptr);
  syncSuffix();
}

// Matches the suffix to the text: a clear button while there is some, otherwise the shortcut hint
// if one is set, otherwise nothing. clear_ and hint_ merely point at the widget that setSuffix
// holds, so the one being replaced must be nulled here, as setSuffix deletes it. A suffix that
// already fits is left alone.
void TySearchField::syncSuffix() {
  hasText_ = !editor()->text().isEmpty();
  if (hasText_) {
    if (clear_) return;
    hint_ = nullptr;
    // Created without a parent; adding it to the row in setSuffix gives it one.
    clear_ = new TyIconButton(FwIcons::close, TessaryTexts::of(this).clear(), nullptr, 24);
    clear_->setObjectName(QStringLiteral("ty-search-clear"));
    clear_->setOnPressed([this] { clear(); });
    setSuffix(clear_);
    return;
  }
  clear_ = nullptr;
  if (shortcut_) {
    if (hint_) return;
    hint_ = new QLabel(TyShortcutLabel::format(*shortcut_, TyPlatform::of(this)));
    hint_->setObjectName(QStringLiteral("ty-search-shortcut"));
    hint_->setContentsMargins(0, 0, 4, 0);
    hint_->setFont(TyText::caption(this).font());
    QPalette pal = hint_->palette();
    pal.setColor(QPalette::WindowText, FwTheme::of(this).textSecondary.toQColor());
    hint_->setPalette(pal);
    setSuffix(hint_);
  } else {
    hint_ = nullptr;
    setSuffix(nullptr);
  }
}

void TySearchField::clear() {
  clearTextField(editor());
  // Puts the caret back in the editor, so typing can continue after the clear button was used.
  editor()->setFocus(Qt::OtherFocusReason);
  syncSuffix();
}

bool TySearchField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == editor() && event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    // Only a plain Escape counts. With text it clears the field and is consumed, so a surrounding
    // dialog does not close; a second press finds the field empty and passes through.
    if (k->key() == Qt::Key_Escape && k->modifiers() == Qt::NoModifier) {
      if (editor()->text().isEmpty()) return false;  // left to the popover or dialog around
      clear();
      return true;
    }
  }
  return TyTextField::eventFilter(watched, event);
}

TySearchFieldButton::TySearchFieldButton(const QString& placeholder, std::function<void()> onActivate,
                                         QWidget* parent)
    : TyInteractive(parent), placeholder_(placeholder), fill_(this) {
  setObjectName(QStringLiteral("ty-search-field-button"));
  setIsButton(true);
  setFocusOnTap(false);
  setSemanticLabel(placeholder);
  // Without an activation it is disabled and keeps the arrow.
  if (onActivate) setMouseCursorOverride(Qt::IBeamCursor);
  // Moved from last, because the cursor choice above still has to test whether a callback was
  // given.
  setOnPressed(std::move(onActivate));
  setFixedHeight(int(TySearchButtonLook::kHeight));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setPainter([this](QPainter& p, const QRectF& box, const TyInteractionStates& s) { draw(p, box, s); });
}

// The shortcut's label is part of the size hint, so the layout has to be told as well as the
// painter.
void TySearchFieldButton::setShortcut(std::optional<TyShortcut> shortcut) {
  shortcut_ = shortcut;
  updateGeometry();
  update();
}

TySearchButtonLook TySearchFieldButton::look() const { return TySearchButtonLook::of(FwTheme::of(this), states()); }

// Adds up the same insets, gaps and text widths that draw uses, so at this width the placeholder
// fits without an ellipsis. A change to the layout in one must be made in the other.
QSize TySearchFieldButton::sizeHint() const {
  using L = TySearchButtonLook;
  double w = 2 * L::kInset + L::kIconSize + L::kIconGap + TyPaint::textWidth(placeholder_, TyText::body(this));
  if (shortcut_)
    w += L::kShortcutGap + TyPaint::textWidth(TyShortcutLabel::format(*shortcut_, TyPlatform::of(this)),
                                              TyText::captionSecondary(this));
  return {int(std::ceil(w)), int(L::kHeight)};
}

void TySearchFieldButton::draw(QPainter& p, const QRectF& box, const TyInteractionStates& s) {
  using L = TySearchButtonLook;
  const FwTheme t = FwTheme::of(this);
  const L look = L::of(t, s);
  // The target is set on each paint from the current interaction states, and the fill below uses
  // the tween's value at that moment rather than the final colour.
  fill_.setTarget(look.fill, FwMotion::duration(this, std::chrono::milliseconds(120)));
  // The border sits inside the box.
  const QRectF edge = box.adjusted(look.borderWidth / 2, look.borderWidth / 2, -look.borderWidth / 2,
                                   -look.borderWidth / 2);
  TyPaint::roundedFill(p, edge, L::kRadius, fill_.value());
  TyPaint::roundedStroke(p, edge, L::kRadius, look.border, look.borderWidth);
  double x = box.left() + L::kInset;
  TyPaint::icon(p, this, FwIcons::search, QRectF(x, box.center().y() - L::kIconSize / 2, L::kIconSize, L::kIconSize),
                s.disabled ? TyColors::disabledContent(t) : t.icon);
  x += L::kIconSize + L::kIconGap;
  // The right limit starts at the inset and moves left past the shortcut label, so the label keeps
  // its full width and the placeholder gets what remains.
  double right = box.right() - L::kInset;
  if (shortcut_) {
    const QString label = TyShortcutLabel::format(*shortcut_, TyPlatform::of(this));
    const FwTextStyle style = TyText::captionSecondary(this);
    const double w = TyPaint::textWidth(label, style);
    TyPaint::text(p, QRectF(right - w, box.top(), w, box.height()), label, style);
    right -= w + L::kShortcutGap;
  }
  // In a very narrow button the limit can fall left of the text start: with x at 52 and right at
  // 40 the width becomes 0 instead of -12.
  TyPaint::text(p, QRectF(x, box.top(), std::max(0.0, right - x), box.height()), placeholder_,
                TyText::body(this).withColor(t.placeholder).withEllipsis(true));
}

}  // namespace vellumo::kits
