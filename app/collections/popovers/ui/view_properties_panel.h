// ViewPropertiesPanel: which properties a view shows (one checkbox per
// property in column order) and, for a table, whether cells wrap. Every
// change goes to the change callback at once as the whole configuration.
#pragma once

#include <functional>

#include "model/collections/collection_view.h"
#include "collections/popovers/ui/view_popover_body.h"
#include "collections/popovers/ui/view_popover_context.h"

namespace vellumo {

class ViewPropertiesPanel final : public ViewPopoverBody {
 public:
  ViewPropertiesPanel(ViewPopoverContext context, ViewType type, CollectionViewConfig config,
                      std::function<void(const CollectionViewConfig&)> onChanged, QWidget* parent = nullptr);
  const CollectionViewConfig& config() const { return config_; }
  void commit(CollectionViewConfig config);

 protected:
  void build(QWidget* column, QVBoxLayout& rows) override;
  QWidget* fallbackFocus() const override;

 private:
  ViewPopoverContext context_;
  ViewType type_;
  CollectionViewConfig config_;
  std::function<void(const CollectionViewConfig&)> onChanged_;
  QWidget* first_ = nullptr;
};

}  // namespace vellumo
