// FilterValueEditor: one filter's operator and value, in the filter popover
// in place of its list: the operator menu, the input the operator and the
// property take (a text or number field, a menu of options, groups, ranges
// or pages, or the today box and a calendar whose weeks start on Sunday),
// and Apply, enabled while the input makes a value. Nothing leaves the
// editor before Apply; the header's back button cancels.
#pragma once

#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

#include "collections/popovers/filter_draft.h"
#include "collections/popovers/ui/view_popover_context.h"
#include "platform/task_scope.h"

class QVBoxLayout;

namespace vellumo {

namespace kits {
class TyButton;
class FwMonthCalendar;
}  // namespace kits

class FilterValueEditor final : public QWidget {
 public:
  FilterValueEditor(const ViewPopoverContext& context, ViewFilter filter, std::function<void()> onCancel,
                    std::function<void(ViewFilter)> onApply, QWidget* parent = nullptr);
  ~FilterValueEditor() override;

  const FilterDraft& draft() const { return draft_; }
  void changeOperator(FilterOp op);
  void apply();
  // Told whenever the editor's height may have changed.
  void setOnResized(std::function<void()> onResized) { onResized_ = std::move(onResized); }
  // The control that takes the focus when the editor is shown.
  QWidget* firstFocus() const;
  // Calendar keys: arrows and page keys move the chosen day.
  void calendarKey(int key);

 private:
  void redraw();
  void buildInput(QWidget* body, QVBoxLayout& rows);
  void buildDate(QWidget* body, QVBoxLayout& rows);
  void syncApply();
  void syncCalendar();
  QCoro::Task<void> loadCandidates(std::string collectionUid);

  const ViewPopoverContext& context_;
  const PropertyDef* property_;
  FilterDraft draft_;
  std::function<void()> onCancel_;
  std::function<void(ViewFilter)> onApply_;
  std::function<void()> onResized_;
  std::vector<LinkedPage> candidates_;
  QWidget* body_ = nullptr;
  kits::TyButton* apply_ = nullptr;
  kits::FwMonthCalendar* calendar_ = nullptr;
  TaskScope scope_;
};

}  // namespace vellumo
