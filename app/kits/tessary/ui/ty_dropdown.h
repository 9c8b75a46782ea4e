// TyDropdown: a single-choice picker. A 32-point button shows the chosen
// entry and opens a menu of all entries under itself, with the keyboard
// focus on the chosen one (or the first). The caller keeps the value.
//
//   auto* d = new TyDropdown(parent);
//   d->setItems({{"light", "Light"}, {"dark", "Dark"}});
//   d->setValue("dark");
//   d->setOnChanged([d](const QVariant& v) { d->setValue(v); });
#pragma once
#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <functional>
#include <optional>
#include <vector>

#include "kits/fenwyk/fw_icons.h"
#include "kits/tessary/ui/ty_interactive.h"
#include "kits/tessary/ui/ty_paint.h"

namespace vellumo::kits {

class TyMenuPopup;

struct TyDropdownItem {
  QVariant value;
  QString label;
  std::optional<FwIcons> icon;
};

class TyDropdown final : public TyInteractive {
 public:
  explicit TyDropdown(QWidget* parent = nullptr);
  void setItems(std::vector<TyDropdownItem> items);
  void setValue(const QVariant& value);
  // Absent: the whole control is disabled.
  void setOnChanged(std::function<void(const QVariant&)> onChanged);
  void setHint(const QString& hint) { hint_ = hint; update(); }
  void setFixedButtonWidth(std::optional<double> width);
  void setDropdownLabel(const QString& label);

  // The first entry whose value equals the value, or -1.
  int chosenIndex() const;
  TyMenuPopup* menu() const { return menu_; }
  void toggle();
  QSize sizeHint() const override;

 private:
  void draw(QPainter& p, const QRectF& box, const TyInteractionStates& s);
  void syncAccessible();
  std::vector<TyDropdownItem> items_;
  QVariant value_;
  std::function<void(const QVariant&)> onChanged_;
  QString hint_, label_;
  std::optional<double> width_;
  QPointer<TyMenuPopup> menu_;
  TyColorTween fill_;
};

}  // namespace vellumo::kits
