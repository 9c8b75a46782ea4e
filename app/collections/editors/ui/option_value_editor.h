// OptionValueEditor: the popover content that edits a select, status or
// multi-select value: a search field over the property's options, the
// matching rows (status options under their group headings), a row that
// creates an option named as typed when none has that name, and Clear and
// Done. A choice is reported at once to the change callback; a single
// choice closes the popover, a multi-select stays open.
#pragma once

#include <QCoroTask>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/collections/collection_schema.h"
#include "collections/editors/option_filter.h"
#include "collections/editors/ui/value_editor_texts.h"
#include "model/collections/property_def.h"
#include "model/properties/property_value.h"
#include "platform/task_scope.h"

class QScrollArea;
class QVBoxLayout;

namespace vellumo {

namespace kits {
class TyButton;
class TySearchField;
}  // namespace kits

class ValueEditorRow;

struct OptionEditorParams {
  PropertyDef property;
  QString title;  // the property's display name
  std::vector<PropertyOption> options;
  std::optional<PropertyValue> value;
  std::function<void(std::optional<PropertyValue>)> onChange;
  // Adds an option named as given to the property (may fail).
  std::function<QCoro::Task<PropertyOption>(std::string propertyUid, std::string name)> addOption;
  std::function<void()> close;  // closes the popover
  ValueEditorTexts texts;
};

class OptionValueEditor final : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kWidth = 300, kMaxHeight = 480;
  explicit OptionValueEditor(OptionEditorParams params, QWidget* parent = nullptr);
  ~OptionValueEditor() override;

  kits::TySearchField* search() const { return search_; }
  const std::vector<OptionRow>& rows() const { return rows_; }
  int highlighted() const { return highlighted_; }
  const std::vector<std::string>& selected() const { return selected_; }
  bool isCreating() const { return creating_; }

  void moveHighlight(int delta);
  void activateHighlighted();
  void selectOption(const std::string& optionUid);
  void createOption(const std::string& text);
  void clearValue();

 private:
  void searchChanged();
  void rebuildRows();
  void updateButtons();
  QCoro::Task<void> create(std::string name);

  OptionEditorParams params_;
  OptionFilter filter_;
  std::vector<std::string> selected_;
  std::vector<OptionRow> rows_;
  std::vector<ValueEditorRow*> rowViews_;
  int highlighted_ = 0;
  bool creating_ = false;
  kits::TySearchField* search_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* list_ = nullptr;
  QVBoxLayout* listColumn_ = nullptr;
  kits::TyButton* clear_ = nullptr;
  kits::TyButton* done_ = nullptr;
  QWidget* buttons_ = nullptr;
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace vellumo
