// The desktop kit's choice controls: TyCheckbox, TyRadio, TySwitch and
// TyFilterChip. None keeps a value: the caller passes it and gets the next
// one through onChanged, then sets it back.
//
//   auto* box = new TyCheckbox("Include attachments", parent);
//   box->setOnChanged([box](bool v) { box->setValue(v); });
#pragma once
#include <QtGui/QAccessible>
#include <QtWidgets/QWidget>
#include <functional>

#include "kits/tessary/ui/ty_interactive.h"
#include "kits/tessary/ui/ty_paint.h"

namespace vellumo::kits {

// A mark in a 2-point padded box with an optional label of up to two lines
// beside it; hover fills the box, focus rings it.
class TyLabelledMark : public TyInteractive {
 public:
  static constexpr double kPad = 2, kGap = 8, kMinRowHeight = 28;

  void setLabel(const QString& label);
  QString label() const { return label_; }
  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return !label_.isEmpty(); }
  int heightForWidth(int width) const override;

 protected:
  TyLabelledMark(const QString& label, double radius, QAccessible::Role role, QWidget* parent);
  virtual QSizeF markSize() const = 0;
  virtual void paintMark(QPainter& p, const QRectF& box, const TyInteractionStates& s) = 0;

 private:
  void draw(QPainter& p, const QRectF& box, const TyInteractionStates& s);
  QString label_;
  double radius_;
};

class TyCheckbox final : public TyLabelledMark {
 public:
  explicit TyCheckbox(const QString& label = {}, QWidget* parent = nullptr);
  void setValue(bool value);
  bool value() const { return value_; }
  void setOnChanged(std::function<void(bool)> onChanged);

 protected:
  QSizeF markSize() const override { return {18, 18}; }
  void paintMark(QPainter& p, const QRectF& box, const TyInteractionStates& s) override;

 private:
  bool value_ = false;
  std::function<void(bool)> onChanged_;
  std::unique_ptr<KitAnimation> anim_;
};

// One value of a group; `selected` is value == groupValue, decided by the
// caller, which also passes the press callback (absent: disabled).
class TyRadio final : public TyLabelledMark {
 public:
  explicit TyRadio(const QString& label, QWidget* parent = nullptr);
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  void setOnChosen(std::function<void()> onChosen);

 protected:
  QSizeF markSize() const override { return {16, 16}; }
  void paintMark(QPainter& p, const QRectF& box, const TyInteractionStates& s) override;

 private:
  bool selected_ = false;
};

class TySwitch final : public TyLabelledMark {
 public:
  explicit TySwitch(const QString& label = {}, QWidget* parent = nullptr);
  void setValue(bool value);
  bool value() const { return value_; }
  // Absent: disabled, drawn at 40 %.
  void setOnChanged(std::function<void(bool)> onChanged);
  // Read when there is no visible label.
  void setSwitchSemanticLabel(const QString& label);

 protected:
  QSizeF markSize() const override;
  void paintMark(QPainter& p, const QRectF& box, const TyInteractionStates& s) override;

 private:
  void syncName();
  bool value_ = false;
  QString semanticLabel_;
  std::function<void(bool)> onChanged_;
  std::unique_ptr<KitAnimation> anim_;
};

class TyFilterChip final : public TyInteractive {
 public:
  TyFilterChip(const QString& label, QWidget* parent = nullptr);
  void setChipSelected(bool selected);
  bool isChipSelected() const { return selected_; }
  void setLabel(const QString& label);
  QString label() const { return label_; }
  // Called with the negated selection; absent: disabled.
  void setOnChanged(std::function<void(bool)> onChanged);
  QSize sizeHint() const override;

 protected:
  void statesChanged() override { retarget(states()); }

 private:
  void retarget(const TyInteractionStates& s);
  void draw(QPainter& p, const QRectF& box, const TyInteractionStates& s);
  QString label_;
  bool selected_ = false;
  std::function<void(bool)> onChanged_;
  TyColorTween fill_, border_;
};

}  // namespace vellumo::kits
