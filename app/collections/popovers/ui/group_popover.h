// GroupPopover: how a view groups its entries: not at all or by one
// select, status or checkbox property; whether empty groups are hidden;
// and, per group, whether it shows and where. Every change goes to the
// change callback at once; the popover stays open.
#pragma once

#include <functional>
#include <optional>

#include "model/collections/board_group_config.h"
#include "collections/popovers/ui/view_popover_body.h"
#include "collections/popovers/ui/view_popover_context.h"

namespace vellumo {

class GroupPopover final : public ViewPopoverBody {
 public:
  using Grouping = std::optional<BoardGroupConfig>;
  GroupPopover(ViewPopoverContext context, Grouping grouping, std::function<void(const Grouping&)> onChanged,
               QWidget* parent = nullptr);
  const Grouping& grouping() const { return grouping_; }
  void commit(Grouping grouping);

 protected:
  void build(QWidget* column, QVBoxLayout& rows) override;
  QWidget* fallbackFocus() const override;

 private:
  void buildGroups(QWidget* column, QVBoxLayout& rows, const PropertyDef& property);
  QString groupLabel(const std::string& key, const PropertyDef& property) const;

  ViewPopoverContext context_;
  Grouping grouping_;
  std::function<void(const Grouping&)> onChanged_;
};

}  // namespace vellumo
