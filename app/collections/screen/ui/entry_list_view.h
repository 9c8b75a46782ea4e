// EntryListView: a list view's entries as rows of icon, title and up to
// three value previews, with group header rows and a footer holding the
// new-entry button and the entry count.
//
// Only the rows that show are widgets, taken from a pool sized to the
// viewport. Entries open on a click (in a new tab with Control or Command
// held, or with the middle button) and show their page's menu on a
// secondary click. With a move action, a row is dragged vertically to a
// new place within its group: the dragged row stays at 40 % opacity, a
// card follows the pointer from its top-left corner, a line marks where it
// lands, and the list scrolls by itself near its edges.
#pragma once

#include <QtWidgets/QAbstractScrollArea>

#include <chrono>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "collections/screen/collection_view_state.h"
#include "collections/screen/entry_view_rules.h"
#include "collections/screen/ui/entry_actions.h"
#include "platform/task_scope.h"

class QLabel;

namespace vellumo {

namespace kits {
class TyButton;
}
class EntryListRow;
class PendingTimer;
class TimerSource;

struct EntryListTexts {
  QString newEntry = QStringLiteral("New entry");
  std::function<QString(int count)> entryCount = [](int n) { return QString::number(n); };
  std::function<QString(const QString& name, int count)> groupLabel = [](const QString& n, int) { return n; };
  QString untitled = QStringLiteral("Untitled");
  QString emptyValue = QStringLiteral("Empty");
  QString moveUp = QStringLiteral("Move up");
  QString moveDown = QStringLiteral("Move down");
  std::function<QString(PropertyType)> typeName = [](PropertyType t) {
    return QString::fromUtf8(t.name().data(), qsizetype(t.name().size()));
  };
  ValueWords words;
  std::string locale = "en";
};

// Where a drag would drop: the row's entry and whether before it.
struct DropIndicator {
  std::string entryUid;
  bool before = true;
  friend bool operator==(const DropIndicator&, const DropIndicator&) = default;
};

class EntryListView final : public QAbstractScrollArea {
 public:
  static constexpr double kRowHeight = 44, kRowGap = 2, kGroupHeight = 32, kGroupGap = 8, kPadding = 16,
                          kEdgePadding = 8, kFooterHeight = 56;
  static constexpr std::chrono::milliseconds kAutoScrollTick{16};

  // Borrows `timers`, which must outlive the list.
  EntryListView(EntryViewRules rules, EntryListTexts texts, TimerSource& timers, QWidget* parent = nullptr);
  ~EntryListView() override;

  // The state to show (read until the next call) with its active view.
  void setState(const CollectionViewState& state, const CollectionView& view, EntryActions actions);

  const std::vector<ShownRow>& rows() const { return rows_; }
  // The row widget showing display row `index`, if it is in view.
  EntryListRow* rowWidget(int index) const;
  int pooledRowCount() const { return int(pool_.size()); }
  const std::optional<DropIndicator>& dropIndicator() const { return indicator_; }
  double autoScrollSpeedNow() const { return speed_; }
  QWidget* footer() const { return footer_; }
  std::optional<std::string> draggedUid() const { return drag_ ? std::optional<std::string>(drag_->uid) : std::nullopt; }

  // Rows' pointer input (the row widgets hand it here).
  void rowPressed(int index, QMouseEvent* event);
  void rowMoved(int index, QMouseEvent* event);
  void rowReleased(int index, QMouseEvent* event);
  std::vector<kits::TyMenuEntry> moveMenuItems(int index) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void paintEvent(QPaintEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  struct Drag {
    std::string uid;
    std::optional<std::string> groupKey;
    QPoint pressGlobal;
    bool active = false;
  };
  void rebuild();
  void layoutRows();
  double rowTop(int index) const { return tops_[std::size_t(index)]; }
  double rowHeight(int index) const;
  int rowAtY(double contentY) const;
  void updateDrag(QPoint global);
  void endDrag(bool drop);
  void setSpeed(double speed);
  void autoScrollTick();
  void showFeedback(QPoint global);

  EntryViewRules rules_;
  EntryListTexts texts_;
  TimerSource& timers_;
  const CollectionViewState* state_ = nullptr;
  CollectionView view_;
  EntryActions actions_;
  std::vector<PropertyDef> properties_;
  std::vector<ShownRow> rows_;
  std::vector<double> tops_;  // rows_.size() + 1 (the footer's top last)
  std::vector<EntryListRow*> pool_;
  QWidget* footer_;
  kits::TyButton* newEntry_;
  QLabel* count_;
  QWidget* feedback_ = nullptr;
  std::optional<Drag> drag_;
  std::optional<DropIndicator> indicator_;
  double speed_ = 0;
  std::unique_ptr<PendingTimer> tick_;
  TaskScope scope_;
};

}  // namespace vellumo
