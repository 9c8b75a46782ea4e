// TyTextField and TySearchField: the desktop kit's text inputs.
//
// TyTextField is an outlined box around a frameless editor with an optional
// leading icon, trailing widget and error line under it. Its border follows
// TyLooks::textField (error, focus, disabled). One line is a QLineEdit
// (Enter submits); more lines are a QPlainTextEdit whose box grows with the
// text from the minimum to the maximum number of lines and then scrolls, and
// which keeps Enter for line breaks (a dialog around it does not take it).
//
//   auto* note = new TyTextField(TyTextLines{.maxLines = 8, .minLines = 3});
//
// TySearchField adds the magnifier, a clear button while it holds text,
// Escape to clear (consumed only when there was text) and the shortcut hint
// while empty. TySearchFieldButton draws the same box as a button that
// opens something else instead of taking text.
#pragma once
#include <QtWidgets/QWidget>
#include <functional>
#include <optional>

#include "kits/fenwyk/fw_icons.h"
#include "kits/tessary/ty_shortcut.h"
#include "kits/tessary/ty_text_field_rules.h"
#include "kits/tessary/ui/ty_interactive.h"
#include "kits/tessary/ui/ty_paint.h"

class QLineEdit;
class QLabel;
class QHBoxLayout;
class QPlainTextEdit;

namespace vellumo::kits {

class TyIconButton;

// Empties the field with the caret at 0.
void clearTextField(QLineEdit* edit);

class TyTextField : public QWidget {
  Q_OBJECT

 public:
  explicit TyTextField(QWidget* parent = nullptr);
  explicit TyTextField(TyTextLines lines, QWidget* parent = nullptr);
  // The one-line editor; null in a multi-line field.
  QLineEdit* editor() const { return edit_; }
  // The multi-line editor; null in a one-line field.
  QPlainTextEdit* multiLineEditor() const { return plain_; }
  // Whichever of the two the field has.
  QWidget* input() const;
  const TyTextLines& lines() const { return lines_; }
  QString text() const;
  void setText(const QString& text);
  void setPlaceholder(const QString& text);
  // One-line fields only (a password is always one line).
  void setObscureText(bool obscure);
  void setPrefixIcon(std::optional<FwIcons> icon);
  // The trailing widget (ownership taken; null removes it).
  void setSuffix(QWidget* suffix);
  void setErrorText(const QString& error);
  QString errorText() const { return error_; }
  void setSemanticLabel(const QString& label);
  void setOnChanged(std::function<void(const QString&)> fn) { onChanged_ = std::move(fn); }
  // Enter in a one-line field; a multi-line field breaks the line instead.
  void setOnSubmitted(std::function<void(const QString&)> fn) { onSubmitted_ = std::move(fn); }

  // The border drawn now: colour and width.
  struct BorderNow {
    QColor color;
    double width;
  };
  BorderNow border() const;
  QRect boxRect() const;

 protected:
  void paintEvent(QPaintEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void applyStyle();
  void fitLines();
  TyTextLines lines_;
  QLineEdit* edit_ = nullptr;
  QPlainTextEdit* plain_ = nullptr;
  QWidget* box_;
  QHBoxLayout* row_;
  QLabel* errorLabel_;
  QWidget* suffix_ = nullptr;
  std::optional<FwIcons> prefix_;
  QString error_;
  std::function<void(const QString&)> onChanged_, onSubmitted_;
};

class TySearchField final : public TyTextField {
 public:
  explicit TySearchField(const QString& placeholder, QWidget* parent = nullptr);
  void setShortcut(std::optional<TyShortcut> shortcut);
  // The clear button while there is text, else null.
  TyIconButton* clearButton() const { return clear_; }
  QLabel* shortcutHint() const { return hint_; }
  void clear();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void syncSuffix();
  std::optional<TyShortcut> shortcut_;
  TyIconButton* clear_ = nullptr;
  QLabel* hint_ = nullptr;
  bool hasText_ = false;
};

// The search field as a button (the new-tab page's, which opens the search
// palette): the same box with the magnifier, the placeholder and the
// shortcut's label, that never takes text and activates on click, Enter and
// Space. A Tab stop that keeps the pointer's focus where it was; the I-beam
// cursor; its fill eases over 120 ms (at once under reduced motion).
class TySearchFieldButton final : public TyInteractive {
 public:
  TySearchFieldButton(const QString& placeholder, std::function<void()> onActivate, QWidget* parent = nullptr);
  // The accessible label is the placeholder until setSemanticLabel.
  void setShortcut(std::optional<TyShortcut> shortcut);
  QString placeholder() const { return placeholder_; }
  TySearchButtonLook look() const;
  QSize sizeHint() const override;

 private:
  void draw(QPainter& p, const QRectF& box, const TyInteractionStates& s);
  QString placeholder_;
  std::optional<TyShortcut> shortcut_;
  TyColorTween fill_;
};

}  // namespace vellumo::kits
