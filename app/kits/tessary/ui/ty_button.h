// The desktop kit's buttons: TyButton (primary, secondary, text), the square
// TyIconButton with its tooltip, the toolbar trio and TyCountBadge.
//
//   auto* ok = new TyButton("Save", TyButtonKind::primary, parent);
//   ok->setOnPressed([] { save(); });          // absent: disabled
//   auto* bold = new TyIconButton(FwIcons::bold, "Bold", parent);
//   bold->setShortcut(TyShortcut::primary(Qt::Key_B));
//
// Hover, press, focus and activation come from TyInteractive; these classes
// only choose colours and draw. Fills ease over 120 ms (at once when motion
// is reduced).
#pragma once
#include <QtWidgets/QWidget>
#include <optional>
#include <vector>

#include "kits/fenwyk/fw_icon_picture.h"
#include "kits/fenwyk/fw_icons.h"
#include "kits/tessary/ty_control_looks.h"
#include "kits/tessary/ty_shortcut.h"
#include "kits/tessary/ui/ty_interactive.h"
#include "kits/tessary/ui/ty_paint.h"

namespace vellumo::kits {

class TyButton : public TyInteractive {
  Q_OBJECT

 public:
  static constexpr double kMinWidth = 64, kHeight = 32, kPadding = 12, kRadius = 6;

  TyButton(const QString& label, TyButtonKind kind, QWidget* parent = nullptr);
  void setLabel(const QString& label);
  QString label() const { return label_; }
  void setKind(TyButtonKind kind) { kind_ = kind; update(); }
  void setDefault(bool isDefault) { isDefault_ = isDefault; update(); }
  bool isDefault() const { return isDefault_; }
  void setIcon(std::optional<FwIcons> icon) { icon_ = icon; updateGeometry(); update(); }
  // The colours drawn for the current states.
  TyButtonColors colors() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void statesChanged() override { retarget(states()); }

 private:
  void retarget(const TyInteractionStates& s);
  void draw(QPainter& p, const QRectF& box, const TyInteractionStates& s);
  QString label_;
  TyButtonKind kind_;
  bool isDefault_ = false;
  std::optional<FwIcons> icon_;
  TyColorTween fill_;
};

class TyIconButton : public TyInteractive {
 public:
  TyIconButton(FwIcons icon, const QString& tooltip, QWidget* parent = nullptr, double size = 28);
  void setIcon(FwIcons icon) { icon_ = icon; update(); }
  void setTooltip(const QString& tooltip);
  void setShortcut(std::optional<TyShortcut> shortcut);
  QString tooltip() const { return tooltip_; }
  QSize sizeHint() const override { return {int(size_), int(size_)}; }

 protected:
  void statesChanged() override { retarget(states()); }

 private:
  void retarget(const TyInteractionStates& s);
  void draw(QPainter& p, const QRectF& box, const TyInteractionStates& s);
  FwIcons icon_;
  QString tooltip_;
  std::optional<TyShortcut> shortcut_;
  double size_;
  TyColorTween fill_;
  FwIconMemo drawnIcon_;
};

// A row of controls, 2 apart inside 2 of padding. Left and Right move the
// focus between its controls in row order.
class TyToolbar final : public QWidget {
 public:
  explicit TyToolbar(QWidget* parent = nullptr);
  void addControl(QWidget* control);
  void addSeparator();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::vector<QWidget*> focusable() const;
  std::vector<QWidget*> controls_;
};

// A TyIconButton of size 28 whose `active` is its selected state.
class TyToolbarButton final : public TyIconButton {
 public:
  TyToolbarButton(FwIcons icon, const QString& label, QWidget* parent = nullptr) : TyIconButton(icon, label, parent, 28) {}
  void setActive(bool active) { setSelected(active); }
};

class TyToolbarSeparator final : public QWidget {
 public:
  explicit TyToolbarSeparator(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {9, 16}; }

 protected:
  void paintEvent(QPaintEvent*) override;
};

class TyCountBadge final : public QWidget {
 public:
  explicit TyCountBadge(int count, QWidget* parent = nullptr);
  void setCount(int count);
  void setSelected(bool selected) { selected_ = selected; update(); }
  void setSemanticLabel(const QString& label);
  QString text() const { return TyLooks::countBadgeText(count_); }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void syncAccessible();
  int count_;
  bool selected_ = false;
  QString semanticLabel_;
};

}  // namespace vellumo::kits
