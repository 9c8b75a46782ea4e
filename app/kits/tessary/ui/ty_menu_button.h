// TyMenuButton: the sidebar's account button, an avatar beside a label and
// an optional secondary line.
//
//   auto* account = new TyMenuButton("Ana Lima", parent);
//   account->setSecondaryText("ana@example.org");
//   account->setOnPressed([](QPointF at) { openAccountPopover(at); });  // at: bottom-left, global
//   account->setMenuItems({TyMenuItem{.label = "Sign out", .onSelected = signOut}});
//
// Without an avatar view it draws `icon` (person by default) on the accent
// overlay; an avatar is drawn through the same rounded 28-point clip. The
// button is read as one node: the label, or "label, secondary".
#pragma once
#include <QtWidgets/QWidget>
#include <functional>
#include <vector>

#include "kits/fenwyk/fw_icons.h"
#include "kits/tessary/ty_menu_entry.h"
#include "kits/tessary/ui/ty_interactive.h"

namespace vellumo::kits {

class TyMenuButton final : public TyInteractive {
 public:
  explicit TyMenuButton(const QString& label, QWidget* parent = nullptr);

  void setLabel(const QString& label);
  QString label() const { return label_; }
  // Empty: none.
  void setSecondaryText(const QString& text);
  // The button takes ownership and draws the view clipped; call update()
  // when the view's look changes. Null: the icon.
  void setAvatar(QWidget* avatar);
  void setIcon(FwIcons icon) { icon_ = icon; update(); }
  void setOnPressed(std::function<void(QPointF)> onPressed);
  // Empty: a right click does nothing.
  void setMenuItems(std::vector<TyMenuItem> items);

  QSize sizeHint() const override;

 private:
  void draw(QPainter& p, const QRectF& box, const TyInteractionStates& s);
  void paintAvatar(QPainter& p, const QRectF& box);
  void syncSemantics();

  QString label_, secondary_;
  QWidget* avatar_ = nullptr;
  FwIcons icon_ = FwIcons::person;
  std::function<void(QPointF)> onPressed_;
  std::vector<TyMenuEntry> menuItems_;
};

}  // namespace vellumo::kits
