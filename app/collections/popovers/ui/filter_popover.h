// FilterPopover: a view's filters: one row per filter (its text opens it in
// the value editor; a button removes it), joined by "and", the add button
// with the menu of the title and the properties, and clear. While a filter
// is added or changed the value editor takes the list's place. Every change
// of the list goes to the change callback at once; the popover stays open.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "model/collections/collection_view_config.h"
#include "collections/popovers/ui/view_popover_body.h"
#include "kits/tessary/ty_menu_entry.h"
#include "collections/popovers/ui/view_popover_context.h"
#include "platform/task_scope.h"

namespace vellumo {

namespace kits {
class TyButton;
}

class FilterValueEditor;

class FilterPopover final : public ViewPopoverBody {
 public:
  // `initial`: opens in the editor on this new filter.
  FilterPopover(ViewPopoverContext context, std::vector<ViewFilter> filters,
                std::function<void(const std::vector<ViewFilter>&)> onChanged,
                std::optional<ViewFilter> initial = std::nullopt, QWidget* parent = nullptr);
  ~FilterPopover() override;

  const std::vector<ViewFilter>& filters() const { return filters_; }
  void commit(std::vector<ViewFilter> filters);
  std::vector<kits::TyMenuEntry> addMenu();
  void startNew(const std::string& propertyUid);
  void edit(std::size_t index);
  FilterValueEditor* editor() const { return editor_; }
  QString summaryText(const ViewFilter& filter) const;

 protected:
  void build(QWidget* column, QVBoxLayout& rows) override;
  QWidget* fallbackFocus() const override;

 private:
  void buildList(QWidget* column, QVBoxLayout& rows);
  QCoro::Task<void> loadRelationTitles();

  ViewPopoverContext context_;
  std::vector<ViewFilter> filters_;
  std::function<void(const std::vector<ViewFilter>&)> onChanged_;
  std::optional<ViewFilter> editing_;
  std::optional<std::size_t> editingIndex_;
  std::map<std::string, std::string> relationTitles_;
  kits::TyButton* add_ = nullptr;
  FilterValueEditor* editor_ = nullptr;
  TaskScope scope_;
};

}  // namespace vellumo
