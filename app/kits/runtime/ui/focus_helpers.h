// Focus helpers: the kits' Tab traversal rules on Qt's focus chain.
//
// - setSkipTraversal: a widget that clicks may focus but Tab passes over.
// - TraversalGroup: a container whose children are reached in the order they
//   were added, as one block in the window's Tab order.
// - RovingStops: a row of items that is a single Tab stop; arrow keys move
//   focus inside it by the RovingFocus rule.
#pragma once
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <vector>

#include "kits/runtime/roving_focus.h"

namespace vellumo::kits {

// Skipped widgets keep click focus; others keep (or regain) strong focus.
void setSkipTraversal(QWidget* widget, bool skip);
bool skipsTraversal(const QWidget* widget);

class TraversalGroup {
 public:
  // Appends `widget` after the last member in Tab order.
  void add(QWidget* widget);
  std::vector<QWidget*> members() const;

 private:
  std::vector<QPointer<QWidget>> members_;
};

class RovingStops final : public QObject {
 public:
  // Items are watched for arrow keys; `orientation` picks Left/Right or
  // Up/Down. Items must be alive while they are in the group.
  RovingStops(Qt::Orientation orientation, bool wrap, QObject* parent = nullptr);
  void setItems(std::vector<QWidget*> items);
  // The item that currently holds the group's Tab stop.
  QWidget* currentItem() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void applyStops();
  Qt::Orientation orientation_;
  RovingFocus rule_;
  std::vector<QPointer<QWidget>> items_;
};

}  // namespace vellumo::kits
