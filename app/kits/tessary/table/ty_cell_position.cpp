/*
 * Turns positions, activations and edit exits into readable text, with the enum values serving as
 * indexes into name tables.
 */
#include "kits/tessary/table/ty_cell_position.h"

#include <array>

namespace vellumo::kits {

QString textForm(const TyCellPosition& p) {
  return QStringLiteral("TyCellPosition(%1, %2)").arg(p.row).arg(p.column);
}

QString textForm(TyCellActivation activation) {
  // The order must follow the enum: f2 has value 3 and picks the fourth name. at() throws on a
  // value beyond the table.
  static constexpr std::array<const char*, 5> names{"click", "doubleClick", "enter", "f2", "space"};
  return QStringLiteral("TyCellActivation.") + QString::fromLatin1(names.at(std::size_t(activation)));
}

QString textForm(TyCellExit exit) {
  static constexpr std::array<const char*, 4> names{"cancel", "commit", "next", "previous"};
  return QStringLiteral("TyCellExit.") + QString::fromLatin1(names.at(std::size_t(exit)));
}

}  // namespace vellumo::kits
