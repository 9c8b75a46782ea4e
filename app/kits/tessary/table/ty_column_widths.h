// TyColumnWidths: the widths the user gave columns by dragging or by the
// accessibility steps, kept until the owner's width changes.
//
// An override is recorded together with the owner's width at the moment it
// was made (its base). When the columns come again, an override whose
// column is gone, or whose owner width is no longer the base, is dropped
// (unless that column is being dragged right now). Every width the table
// reports is a whole number in 80..800; during a drag the shown width keeps
// its fraction.
#pragma once
#include <QtCore/QHash>
#include <QtCore/QString>
#include <optional>
#include <vector>

#include "kits/tessary/table/ty_data_column.h"

namespace vellumo::kits {

class TyColumnWidths {
 public:
  static constexpr double kMinWidth = 80, kMaxWidth = 800, kStep = 16;

  // The override for the column, else its width, within its own bounds.
  double widthOf(const TyDataColumn& column) const;
  std::optional<double> overrideOf(const QString& id) const;

  void reconcile(const std::vector<TyDataColumn>& columns);

  // A drag on the column's grip; `shownWidth` is its width when it starts.
  void beginResize(const TyDataColumn& column, double shownWidth);
  // True when the shown width changed (the drag belongs to this column).
  bool updateResize(const TyDataColumn& column, double dx);
  // The whole-number width to report, or none when no drag of this column runs.
  std::optional<double> endResize(const TyDataColumn& column);
  std::optional<QString> resizing() const { return resizing_; }

  // One accessibility step; returns the width to report.
  double adjustWidth(const TyDataColumn& column, double shownWidth, double step);

  // The values an accessibility node announces for a shown width.
  static double rounded(double width);
  static double increased(double shownWidth) { return clampWidth(rounded(shownWidth) + kStep); }
  static double decreased(double shownWidth) { return clampWidth(rounded(shownWidth) - kStep); }
  static double clampWidth(double w);

 private:
  QHash<QString, double> overrides_;
  QHash<QString, double> bases_;
  std::optional<QString> resizing_;
  double dragStart_ = 0;
  double dragDistance_ = 0;
};

}  // namespace vellumo::kits
