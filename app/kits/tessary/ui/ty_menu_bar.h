// TyMenuBar: the application's menus above the window content, on platforms
// without a system menu bar. One button per top-level menu opens its
// entries as a kit menu panel; provided items are dropped and a disabled
// menu opens nothing. Left and Right move between the titles. (On Apple
// platforms the shell hands TySystemMenu::convert's result to the system.)
#pragma once
#include <QtWidgets/QWidget>
#include <vector>

#include "kits/tessary/ty_menu_entry.h"
#include "kits/tessary/ui/ty_interactive.h"

namespace vellumo::kits {

class TyMenuBarButton;

class TyMenuBar final : public QWidget {
 public:
  explicit TyMenuBar(QWidget* parent = nullptr);
  void setMenus(std::vector<TySubmenu> menus);
  // The bar above `content`, both in one column.
  static QWidget* wrap(TyMenuBar* bar, QWidget* content, QWidget* parent = nullptr);
  std::vector<TyInteractive*> buttons() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void rebuild();
  // What a press of the i-th title does: opens its menu, or nothing.
  void wirePress(std::size_t i);
  std::vector<TySubmenu> menus_;
  std::vector<TyInteractive*> buttons_;
};

}  // namespace vellumo::kits
