// TySettingsNavigation: the settings layout's navigation rules — one Tab stop
// for the list of sections (the roving row), the arrow keys that move focus
// among the enabled sections, and the settings dialog's size on a screen.
#pragma once
#include <optional>
#include <vector>

#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>

#include "kits/fenwyk/fw_icons.h"

namespace vellumo::kits {

struct TySettingsSection {
  QString id;
  QString title;
  std::optional<FwIcons> icon;
  bool enabled = true;
};

enum class TySettingsKey { up, down, home, end };

struct TySettingsNavigation {
  static constexpr double kScreenMargin = 48;

  // Indexes (into `sections`) of the enabled sections, in order.
  static std::vector<int> navigable(const std::vector<TySettingsSection>& sections);
  // The one row Tab stops at: the selected section when it is navigable,
  // else the first navigable one, else none.
  static std::optional<QString> rovingId(const std::vector<TySettingsSection>& sections, const QString& selectedId);
  // The position among `count` navigable rows that `key` moves to from
  // `focused` (-1 when none of them has focus); none when there are no rows.
  static std::optional<int> move(TySettingsKey key, int focused, int count);
  // The dialog's content size on a screen of `screen`.
  static QSizeF dialogSize(QSizeF maxSize, QSizeF screen);
  // The order in which Tab visits `boxes` (indexes into it): by lines from
  // the top, each line from left to right.
  static std::vector<std::size_t> readingOrder(const std::vector<QRectF>& boxes);
};

}  // namespace vellumo::kits
