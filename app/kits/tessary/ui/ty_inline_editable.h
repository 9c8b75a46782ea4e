// TyInlineEditable: a short text edited in place. Double click or F2 opens a
// one-line field with everything selected; Enter or leaving the field
// reports the trimmed text when it changed, Escape throws the edit away.
#pragma once
#include <QtWidgets/QWidget>
#include <functional>

#include "kits/fenwyk/fw_text_style.h"
#include "kits/tessary/ty_inline_edit.h"
#include "kits/tessary/ui/ty_interactive.h"

class QLineEdit;

namespace vellumo::kits {

class TyInlineEditable final : public QWidget {
 public:
  explicit TyInlineEditable(QWidget* parent = nullptr);
  void setText(const QString& text);
  QString text() const { return text_; }
  void setPlaceholder(const QString& placeholder);
  void setReadOnly(bool readOnly);
  void setOnSubmitted(std::function<void(const QString&)> fn) { onSubmitted_ = std::move(fn); }
  void setOnTap(std::function<void()> fn);
  void setSemanticLabel(const QString& label);
  void setStyle(std::optional<FwTextStyle> style) { style_ = style; update(); }

  void beginEdit();
  void finishEdit(bool save, bool refocus = true);
  bool isEditing() const { return state_.editing(); }
  QLineEdit* field() const { return field_; }
  TyInteractive* display() const { return display_; }
  QSize sizeHint() const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void paintDisplay(QPainter& p, const QRectF& box, const TyInteractionStates& s);
  void syncDisplay();
  FwTextStyle style() const;

  TyInteractive* display_;
  QLineEdit* field_;
  TyInlineEdit state_;
  QString text_, placeholder_;
  bool readOnly_ = false;
  std::optional<FwTextStyle> style_;
  std::function<void(const QString&)> onSubmitted_;
  std::function<void()> onTap_;
};

}  // namespace vellumo::kits
