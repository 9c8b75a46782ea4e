// RelationValueEditor: the popover content that edits a relation value: the
// pages already linked, then the other entries of the relation's target
// collection, narrowed by a search field; a click links or unlinks a page,
// a typed name no entry has can become a new entry of the target
// collection, and a linked page can be opened. Every link change is
// reported at once to the change callback; the popover stays open.
//
// The entries load once when the editor opens; until then only the linked
// pages are listed. Rows are built a batch at a time as the list scrolls or
// the highlight moves down, so a target of tens of thousands of entries
// stays quick to search.
#pragma once

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "collections/editors/relation_filter.h"
#include "collections/editors/ui/relation_editor_ports.h"
#include "collections/editors/ui/value_editor_texts.h"
#include "model/collections/property_def.h"
#include "model/properties/property_value.h"
#include "platform/task_scope.h"

class QScrollArea;
class QVBoxLayout;

namespace vellumo {

namespace kits {
class TySearchField;
}  // namespace kits

class EditorHeader;
class ValueEditorRow;

struct RelationEditorParams {
  PropertyDef property;
  QString title;  // the property's display name
  std::optional<RelationValue> value;
  std::function<void(std::optional<PropertyValue>)> onChange;
  RelationEditorPorts ports;
  // Closes the popover, with the page to open or none.
  std::function<void(std::optional<OpenRelatedPage>)> close;
  ValueEditorTexts texts;
};

class RelationValueEditor final : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kWidth = 320, kMaxHeight = 480;
  // Rows built at a time.
  static constexpr int kRowBatch = 60;
  explicit RelationValueEditor(RelationEditorParams params, QWidget* parent = nullptr);
  ~RelationValueEditor() override;

  kits::TySearchField* search() const { return search_; }
  EditorHeader* header() const { return header_; }
  const RelationFilter& filter() const { return filter_; }
  const std::vector<RelationRow>& rows() const { return rows_; }
  int builtRows() const { return int(rowViews_.size()); }
  int highlighted() const { return highlighted_; }
  bool isLoaded() const { return filter_.loaded(); }
  bool isCreating() const { return creating_; }

  void moveHighlight(int delta);
  void activateHighlighted();
  void openHighlighted();
  void toggle(const std::string& pageUid, const std::optional<std::string>& icon, const std::string& title);
  void createEntry(const std::string& text);

 private:
  QCoro::Task<void> load();
  QCoro::Task<void> create(std::string collectionUid, std::string title);
  void searchChanged();
  void rebuildRows();
  void buildMoreRows(int upTo);
  ValueEditorRow* makeRow(int index);
  void updateHeader();
  void updateListHeight();
  void setHighlight(int index);

  RelationEditorParams params_;
  RelationFilter filter_;
  std::optional<RelationTargetInfo> info_;
  std::vector<RelationRow> rows_;
  std::vector<ValueEditorRow*> rowViews_;
  int highlighted_ = 0;
  bool creating_ = false;
  EditorHeader* header_ = nullptr;
  kits::TySearchField* search_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* list_ = nullptr;
  QVBoxLayout* rowsColumn_ = nullptr;
  QWidget* pending_ = nullptr;  // the room kept while the entries load
  QWidget* hint_ = nullptr;
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace vellumo
