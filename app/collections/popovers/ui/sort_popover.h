// SortPopover: the sorts of a view: one numbered row per sort with its
// direction and remove buttons, and the add button (at most three sorts)
// with the menu of the properties not sorted yet. Every change goes to the
// change callback at once; the popover stays open.
#pragma once

#include <functional>
#include <vector>

#include "model/collections/collection_view_config.h"
#include "collections/popovers/ui/view_popover_body.h"
#include "kits/tessary/ty_menu_entry.h"
#include "collections/popovers/ui/view_popover_context.h"

namespace vellumo {

namespace kits {
class TyButton;
}

class SortPopover final : public ViewPopoverBody {
 public:
  SortPopover(ViewPopoverContext context, std::vector<ViewSort> sorts,
              std::function<void(const std::vector<ViewSort>&)> onChanged, QWidget* parent = nullptr);
  const std::vector<ViewSort>& sorts() const { return sorts_; }
  void commit(std::vector<ViewSort> sorts);
  // The add menu's entries.
  std::vector<kits::TyMenuEntry> addMenu();

 protected:
  void build(QWidget* column, QVBoxLayout& rows) override;
  QWidget* fallbackFocus() const override;

 private:
  ViewPopoverContext context_;
  std::vector<ViewSort> sorts_;
  std::function<void(const std::vector<ViewSort>&)> onChanged_;
  kits::TyButton* add_ = nullptr;
};

}  // namespace vellumo
