// FwTextField: the kit's one-line, filled, borderless text input with a
// hint, an optional unit after the text and, for password input, an eye
// button; FwNumberField: digits only, at most four, never above a maximum.
//
// Edits are reported after a zero-delay timer, so several edits in one turn
// of the event loop (a paste, a formatter's rewrite) are reported once with
// the final text; submitting flushes a pending report first. A pointer
// press anywhere outside the field (and its selection toolbar) takes the
// focus away from it.
#pragma once
#include <QtCore/QPointer>
#include <QtWidgets/QLineEdit>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "kits/fenwyk/fw_pattern_formatter.h"
#include "platform/timer_source.h"

class QLabel;

namespace vellumo::kits {

class FwIconButton;
class FwTapOutside;
class FwTextSelectionToolbar;

enum class FwKeyboardType { text, number, visiblePassword };
enum class FwCapitalization { none, characters };

// A filter applied to every edit: returns the text to keep.
using FwInputFormatter = std::function<QString(const QString& oldText, const QString& newText)>;

struct FwTextFieldOptions {
  QString hint;
  FwKeyboardType keyboardType = FwKeyboardType::text;
  FwCapitalization capitalization = FwCapitalization::none;
  std::vector<FwInputFormatter> inputFormatters;
  QString suffix;
  std::function<void(const QString&)> onChanged;
  std::function<void(const QString&)> onSubmitted;  // empty: no submit handler
};

class FwTextField final : public QWidget {
 public:
  explicit FwTextField(FwTextFieldOptions options, QWidget* parent = nullptr);
  ~FwTextField() override;

  QLineEdit* editor() const { return edit_; }
  QString text() const { return edit_->text(); }
  // Replaces the text without reporting it (the owner's value came back).
  void setText(const QString& text);
  bool textVisible() const { return visible_; }
  bool hasEyeButton() const { return eye_ != nullptr; }
  void toggleVisible();
  bool hasPendingReport() const { return pending_ != nullptr; }
  // The selection toolbar (the field's context menu) at `pos` in the
  // editor; closed by any of its actions, an edit or losing focus.
  void showSelectionToolbar(QPoint pos);
  FwTextSelectionToolbar* selectionToolbar() const;
  void closeSelectionToolbar();
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void edited(const QString& text);
  void submitted();
  void restyle();
  FwTextFieldOptions options_;
  QLineEdit* edit_;
  QLabel* suffix_ = nullptr;
  FwIconButton* eye_ = nullptr;
  bool visible_ = true;
  QString accepted_;
  bool applying_ = false;
  std::unique_ptr<PendingTimer> pending_;
  QPointer<QWidget> toolbar_;
  FwTapOutside* tapOutside_;
};

class FwNumberField {
 public:
  static FwTextField* create(const QString& hint, const QString& unit, int maximum,
                             std::function<void(const QString&)> onChanged, QWidget* parent = nullptr);
};

}  // namespace vellumo::kits
