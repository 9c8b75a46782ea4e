// TyDataColumn: one column of the data table, as its owner describes it.
#pragma once
#include <QtCore/QString>
#include <functional>
#include <optional>

#include "kits/fenwyk/fw_icons.h"

class QWidget;

namespace vellumo::kits {

struct TyDataColumn {
  QString id;     // stable identity; keys the table's own width overrides
  QString label;  // header text
  std::optional<FwIcons> icon;
  double width = 160;  // the owner's width
  double minWidth = 80, maxWidth = 800;
  // Built into the header after the label (a sort arrow); none when empty.
  std::function<QWidget*(QWidget* parent)> trailing;
  QString semanticLabel;  // of the header cell
};

}  // namespace vellumo::kits
