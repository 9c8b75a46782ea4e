// TyTextField and TySearchField: the desktop kit's one-line text inputs.
//
// TyTextField is an outlined box around a frameless QLineEdit with an
// optional leading icon, trailing widget and error line under it. Its
// border follows TyLooks::textField (error, focus, disabled).
// TySearchField adds the magnifier, a clear button while it holds text,
// Escape to clear (consumed only when there was text) and the shortcut hint
// while empty.
#pragma once
#include <QtWidgets/QWidget>
#include <functional>
#include <optional>

#include "kits/fenwyk/fw_icons.h"
#include "kits/tessary/ty_shortcut.h"

class QLineEdit;
class QLabel;
class QHBoxLayout;

namespace vellumo::kits {

class TyIconButton;

// Empties the field with the caret at 0.
void clearTextField(QLineEdit* edit);

class TyTextField : public QWidget {
 public:
  explicit TyTextField(QWidget* parent = nullptr);
  QLineEdit* editor() const { return edit_; }
  void setPlaceholder(const QString& text);
  void setObscureText(bool obscure);
  void setPrefixIcon(std::optional<FwIcons> icon);
  // The trailing widget (ownership taken; null removes it).
  void setSuffix(QWidget* suffix);
  void setErrorText(const QString& error);
  QString errorText() const { return error_; }
  void setSemanticLabel(const QString& label);
  void setOnChanged(std::function<void(const QString&)> fn) { onChanged_ = std::move(fn); }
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
  QLineEdit* edit_;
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

}  // namespace vellumo::kits
