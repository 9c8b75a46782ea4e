#include "kits/tessary/ui/ty_text_field.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "kits/fenwyk/fw_theme.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/tessary/tessary_texts.h"
#include "kits/tessary/ty_control_looks.h"
#include "kits/tessary/ty_platform.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_paint.h"

namespace vellumo::kits {
namespace {
constexpr int kBoxMinHeight = 32, kAffix = 28;
}

void clearTextField(QLineEdit* edit) {
  edit->clear();
  edit->setCursorPosition(0);
}

TyTextField::TyTextField(QWidget* parent) : QWidget(parent) {
  setAccessibleRole(this, QAccessible::Grouping);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  auto* box = new QWidget(this);
  box->setObjectName(QStringLiteral("ty-text-field-box"));
  box->setMinimumHeight(kBoxMinHeight);
  row_ = new QHBoxLayout(box);
  row_->setContentsMargins(10, 0, 10, 0);
  row_->setSpacing(4);
  edit_ = new QLineEdit(box);
  edit_->setFrame(false);
  edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
  edit_->setAutoFillBackground(false);
  edit_->installEventFilter(this);
  row_->addWidget(edit_, 1);
  column->addWidget(box);
  errorLabel_ = new QLabel(this);
  errorLabel_->setWordWrap(true);
  errorLabel_->setContentsMargins(20, 0, 0, 0);
  errorLabel_->hide();
  column->addWidget(errorLabel_);
  setFocusProxy(edit_);
  connect(edit_, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (onChanged_) onChanged_(t);
  });
  connect(edit_, &QLineEdit::returnPressed, this, [this] {
    if (onSubmitted_) onSubmitted_(edit_->text());
  });
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TyTextField::setPlaceholder(const QString& text) { edit_->setPlaceholderText(text); }

void TyTextField::setObscureText(bool obscure) { edit_->setEchoMode(obscure ? QLineEdit::Password : QLineEdit::Normal); }

void TyTextField::setPrefixIcon(std::optional<FwIcons> icon) {
  prefix_ = icon;
  row_->setContentsMargins(icon ? 10 + kAffix : 10, 0, 10, 0);
  update();
}

void TyTextField::setSuffix(QWidget* suffix) {
  if (suffix_ == suffix) return;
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
  if (!error.isEmpty()) {
    QAccessibleEvent shown(errorLabel_, QAccessible::Alert);
    QAccessible::updateAccessibility(&shown);
  }
  update();
}

void TyTextField::setSemanticLabel(const QString& label) {
  setAccessibleLabel(this, label);
  edit_->setAccessibleName(label);
}

QRect TyTextField::boxRect() const { return edit_->parentWidget()->geometry(); }

TyTextField::BorderNow TyTextField::border() const {
  const auto b = TyLooks::textField(FwTheme::of(this), !error_.isEmpty(), edit_->hasFocus(), isEnabled());
  return {b.color.toQColor(), b.width};
}

void TyTextField::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const FwTheme t = FwTheme::of(this);
  const QRectF box(boxRect());
  TyPaint::roundedFill(p, box, 6, t.background);
  const auto b = TyLooks::textField(t, !error_.isEmpty(), edit_->hasFocus(), isEnabled());
  TyPaint::roundedStroke(p, box, 6, b.color, b.width);
  if (prefix_) TyPaint::icon(p, this, *prefix_, QRectF(box.left() + 10 + 6, box.center().y() - 8, 16, 16), t.icon);
  if (!error_.isEmpty()) {
    const QRectF err(errorLabel_->geometry());
    TyPaint::icon(p, this, FwIcons::warning, QRectF(err.left(), err.top() + 1, 16, 16), t.text);
  }
}

bool TyTextField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) update();
  return QWidget::eventFilter(watched, event);
}

void TyTextField::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) update();
}

void TyTextField::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  applyStyle();
}

void TyTextField::applyStyle() {
  const FwTheme t = FwTheme::of(this);
  edit_->setFont(TyText::body(this).font());
  QPalette pal = edit_->palette();
  pal.setColor(QPalette::Text, t.text.toQColor());
  pal.setColor(QPalette::PlaceholderText, t.placeholder.toQColor());
  pal.setColor(QPalette::Base, Qt::transparent);
  pal.setColor(QPalette::Highlight, t.accent.withAlpha(0.25).toQColor());
  pal.setColor(QPalette::HighlightedText, t.text.toQColor());
  edit_->setPalette(pal);
  errorLabel_->setFont(TyText::caption(this).font());
  QPalette epal = errorLabel_->palette();
  epal.setColor(QPalette::WindowText, t.text.toQColor());
  errorLabel_->setPalette(epal);
}

TySearchField::TySearchField(const QString& placeholder, QWidget* parent) : TyTextField(parent) {
  setPlaceholder(placeholder);
  setSemanticLabel(placeholder);
  setPrefixIcon(FwIcons::search);
  editor()->installEventFilter(this);
  connect(editor(), &QLineEdit::textChanged, this, [this](const QString& t) {
    if (t.isEmpty() != !hasText_) syncSuffix();
  });
  syncSuffix();
}

void TySearchField::setShortcut(std::optional<TyShortcut> shortcut) {
  shortcut_ = shortcut;
  hasText_ = !editor()->text().isEmpty();
  clear_ = nullptr;
  hint_ = nullptr;
  setSuffix(nullptr);
  syncSuffix();
}

void TySearchField::syncSuffix() {
  hasText_ = !editor()->text().isEmpty();
  if (hasText_) {
    if (clear_) return;
    hint_ = nullptr;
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
  editor()->setFocus(Qt::OtherFocusReason);
  syncSuffix();
}

bool TySearchField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == editor() && event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() == Qt::Key_Escape && k->modifiers() == Qt::NoModifier) {
      if (editor()->text().isEmpty()) return false;  // left to the popover or dialog around
      clear();
      return true;
    }
  }
  return TyTextField::eventFilter(watched, event);
}

}  // namespace vellumo::kits
