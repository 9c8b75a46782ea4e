// TyContextMenuRegion: a context menu for views that are not pressable. A
// secondary click (Control-click on Apple platforms) anywhere in the region
// that no inner control took, or Shift+F10 or the menu key while the focus
// is inside, opens the kit context menu with the region's entries.
#pragma once
#include <QtWidgets/QWidget>
#include <vector>

#include "kits/tessary/ty_menu_entry.h"

namespace vellumo::kits {

class TyContextMenuRegion final : public QWidget {
 public:
  explicit TyContextMenuRegion(QWidget* parent = nullptr);
  void setItems(std::vector<TyMenuEntry> items) { items_ = std::move(items); }
  // Opens at `globalPos`; nothing when there are no entries.
  void openAt(QPoint globalPos);

 protected:
  void mousePressEvent(QMouseEvent*) override;
  bool event(QEvent*) override;

 private:
  std::vector<TyMenuEntry> items_;
};

}  // namespace vellumo::kits
