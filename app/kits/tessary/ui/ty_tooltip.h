// TyTooltip: the kit's tooltip, shown 600 ms after the pointer enters its
// widget, with the command's shortcut after the message.
//
//   TyTooltip::attach(button, "Bold", TyShortcut::primary(Qt::Key_B));
//
// The popup is an overlay entry of the window (never a top-level tip
// window), placed below the widget or above when there is no room. Leaving,
// pressing or a click on the tip hides it.
#pragma once
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <memory>
#include <optional>

#include "kits/tessary/ty_shortcut.h"
#include "platform/timer_source.h"

class QWidget;

namespace vellumo::kits {

class TyTooltip final : public QObject {
  Q_OBJECT

 public:
  static constexpr int kDelayMs = 600;

  // Attaches (or replaces) the tooltip of `widget`; it lives as its child.
  static TyTooltip* attach(QWidget* widget, const QString& message, std::optional<TyShortcut> shortcut = std::nullopt,
                           bool excludeFromSemantics = false);
  static TyTooltip* of(const QWidget* widget);

  void setMessage(const QString& message, std::optional<TyShortcut> shortcut = std::nullopt);
  // The text the tip shows: message, then two spaces and the shortcut label.
  QString text() const;
  QString message() const { return message_; }
  QString shortcutLabel() const;
  bool isShowing() const { return !tip_.isNull(); }
  QWidget* tipWidget() const { return tip_; }
  void hideTip();
  // Shows it now, as the delay would.
  void showTip();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TyTooltip(QWidget* widget, const QString& message, std::optional<TyShortcut> shortcut, bool exclude);
  QWidget* widget() const;

  QString message_;
  std::optional<TyShortcut> shortcut_;
  std::unique_ptr<PendingTimer> delay_;
  QPointer<QWidget> tip_;
  bool inShow_ = false;
};

}  // namespace vellumo::kits
