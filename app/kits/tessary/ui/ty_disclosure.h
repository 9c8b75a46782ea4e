// TyDisclosure: a section header that can collapse its section.
//
//   auto* header = new TyDisclosure("Favourites", parent);
//   header->setCollapsed(collapsed);
//   header->setOnToggle([&] { collapsed = !collapsed; header->setCollapsed(collapsed); section->setVisible(!collapsed); });
//
// Without onToggle it is a static 28-point header. With it, the title and a
// chevron form one pressable toggle area (pointing down when expanded, to
// the side when collapsed); the owner shows or hides the section.
#pragma once
#include <QtWidgets/QWidget>
#include <functional>
#include <memory>

#include "kits/runtime/kit_animation.h"
#include "kits/tessary/ui/ty_interactive.h"
#include "kits/tessary/ui/ty_paint.h"

namespace vellumo::kits {

class TyDisclosureToggle;

class TyDisclosure final : public QWidget {
 public:
  explicit TyDisclosure(const QString& title, QWidget* parent = nullptr);

  void setTitle(const QString& title);
  QString title() const { return title_; }
  void setCollapsed(bool collapsed);
  bool isCollapsed() const { return collapsed_; }
  // Absent: the header is static (no hover, no focus stop).
  void setOnToggle(std::function<void()> onToggle);
  // The disclosure takes ownership; null removes it.
  void setTrailing(QWidget* trailing);

  // The toggle area, or null while the header is static.
  TyInteractive* toggleArea() const;
  // The chevron's turn now, in full turns (-0.25 collapsed, 0 expanded).
  double chevronTurns() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  friend class TyDisclosureToggle;
  void layoutParts();
  void syncSemantics();
  void paintTitle(QPainter& p, const QRectF& box) const;

  QString title_;
  bool collapsed_ = false;
  std::function<void()> onToggle_;
  TyDisclosureToggle* toggle_;
  QWidget* trailing_ = nullptr;
  std::unique_ptr<KitAnimation> turn_;
  double turnFrom_ = 0, turnTo_ = 0;
};

}  // namespace vellumo::kits
