// EntryTableView: a table view's entries in the kit's data table: the
// title column frozen at the left, one column per visible property, group
// header rows when the view is grouped, and a footer with the new-entry
// button and the entry count.
//
// It writes nothing: cell edits, checkbox toggles, column widths, sorting,
// hiding and filtering leave it as calls of its callbacks, and the next
// state of the collection shows their effect. It reads the state it is
// given until the next setState, which rebuilds its rows at once.
#pragma once

#include <QtCore/QRectF>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "collections/screen/collection_view_state.h"
#include "collections/screen/entry_view_rules.h"
#include "collections/screen/ui/entry_actions.h"
#include "collections/screen/ui/entry_cell_view.h"
#include "kits/tessary/table/ty_data_table_controller.h"
#include "kits/tessary/table/ty_scroll_controller.h"
#include "platform/task_scope.h"

class QLabel;
class QPainter;

namespace vellumo {

namespace kits {
class TyButton;
class TyDataTable;
struct TyCellBuild;
struct TyCellPaint;
struct TyCellPosition;
}  // namespace kits

struct EntryTableTexts {
  QString newEntry = QStringLiteral("New entry");
  std::function<QString(int count)> entryCount = [](int n) { return QString::number(n); };
  std::function<QString(const QString& name)> columnLabel = [](const QString& n) { return n; };
  std::function<QString(const QString& name, int count)> groupLabel = [](const QString& n, int) { return n; };
  QString untitled = QStringLiteral("Untitled");
  QString emptyValue = QStringLiteral("Empty");
  QString sortAscending = QStringLiteral("Sort ascending");
  QString sortDescending = QStringLiteral("Sort descending");
  QString filter = QStringLiteral("Filter by this");
  QString hide = QStringLiteral("Hide");
  QString editProperty = QStringLiteral("Edit property…");
  // The name of a property whose own name is blank.
  std::function<QString(PropertyType)> typeName = [](PropertyType t) {
    return QString::fromUtf8(t.name().data(), qsizetype(t.name().size()));
  };
  ValueWords words;
  std::string locale = "en";
};

struct EntryTableCallbacks {
  std::function<void(const std::string& entryUid, const std::string& propertyUid, std::optional<PropertyValue>)>
      setValue;
  std::function<void(const std::string& entryUid, const std::string& title)> renameEntry;
  std::function<void(const std::string& columnUid, double width)> setColumnWidth;
  std::function<void(const std::string& columnUid, bool descending)> sortByColumn;
  std::function<void(const std::string& propertyUid)> hideColumn;
  // Opens the property's dialog; none: no such entry in the column menus.
  std::function<void(const std::string& propertyUid)> editProperty;
  // (column uid, the header's rectangle in global coordinates); none: no
  // filter entry in the column menus.
  std::function<void(const std::string& columnUid, QRectF anchor)> filterByColumn;
  // Opens a checked web or mail address.
  std::function<void(const std::string& address)> openLink;
  // Select, status, date and relation values are edited in their own
  // editors (cell rectangle in global coordinates); none: they open nothing.
  std::function<void(const std::string& entryUid, const PropertyDef& property, QRectF cell)> editValue;
};

class EntryTableView final : public QWidget {
 public:
  static constexpr double kHeaderHeight = 36, kRowHeight = 36, kWrappedRowHeight = 64, kGroupRowHeight = 32;

  EntryTableView(EntryViewRules rules, EntryTableTexts texts, EntryTableCallbacks callbacks, QWidget* parent = nullptr);
  ~EntryTableView() override;

  // The state to show (read until the next call) with its active view.
  void setState(const CollectionViewState& state, const CollectionView& view, const QString& titleLabel,
                EntryActions actions);
  // Opens the title cell of this entry for typing once its row is there
  // (now or after a later setState).
  void editTitleWhenShown(std::string entryUid);

  kits::TyDataTable* table() const { return table_; }
  kits::TyDataTableController& controller() { return controller_; }
  const std::vector<ShownRow>& rows() const { return rows_; }
  const std::vector<PropertyDef>& properties() const { return properties_; }
  // "title" for column 0, else the property's uid.
  std::string columnUid(int column) const;
  QRectF headerRect(int column) const;

 private:
  void rebuild();
  // What a cell shows, made once per state and kept while the cell shows.
  struct CachedLook {
    EntryCellLook look;
    EntryCellElision elision;
  };
  CachedLook& cachedAt(const kits::TyCellPosition& p) const;
  const EntryCellLook& lookAt(const kits::TyCellPosition& p) const;
  EntryCellLook makeLook(const kits::TyCellPosition& p) const;
  void paintCell(QPainter& painter, const kits::TyCellPaint& cell) const;
  QWidget* editorFor(const kits::TyCellBuild& build);
  void activate(int row, int column, int kind, QRectF cell);
  bool commitCell(const std::string& entryUid, const PropertyDef& property, const std::optional<PropertyValue>& current,
                  const QString& text);
  std::vector<kits::TyMenuEntry> columnMenu(int column);
  std::vector<kits::TyMenuEntry> rowMenu(int row);
  void examinePendingTitle();
  const PropertyDef* propertyAt(int column) const;
  // Whether the entry's values are all there (a large view loads the
  // values of its later rows after its first frame).
  bool valuesLoaded(const ViewEntry& entry) const;
  QString displayName(const PropertyDef& property) const;

  EntryViewRules rules_;
  EntryTableTexts texts_;
  EntryTableCallbacks callbacks_;
  const CollectionViewState* state_ = nullptr;
  CollectionView view_;
  QString titleLabel_;
  EntryActions actions_;
  std::vector<PropertyDef> properties_;
  std::vector<ShownRow> rows_;
  static constexpr std::size_t kLookCacheSize = 16384;
  mutable std::unordered_map<qint64, CachedLook> looks_;
  std::optional<std::string> pendingTitle_;
  kits::TyDataTableController controller_;
  kits::TyScrollController horizontal_;
  kits::TyDataTable* table_;
  QWidget* footer_;
  kits::TyButton* newEntry_;
  QLabel* count_;
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace vellumo
