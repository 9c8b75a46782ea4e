/*
 * Stateless rules for keyboard focus, dialog size and Tab order. navigable() lists the enabled
 * sections and rovingId() picks the Tab stop from that list. move() works with positions in the
 * same list, not with section indexes, so a result has to be mapped back through navigable().
 */
#include "kits/tessary/workspace/ty_settings_navigation.h"

#include <algorithm>

namespace vellumo::kits {

std::vector<int> TySettingsNavigation::navigable(const std::vector<TySettingsSection>& sections) {
  std::vector<int> out;
  for (int i = 0; i < int(sections.size()); ++i) {
    if (sections[std::size_t(i)].enabled) out.push_back(i);
  }
  return out;
}

std::optional<QString> TySettingsNavigation::rovingId(const std::vector<TySettingsSection>& sections,
                                                      const QString& selectedId) {
  const std::vector<int> rows = navigable(sections);
  if (rows.empty()) return std::nullopt;
  for (int i : rows) {
    if (sections[std::size_t(i)].id == selectedId) return selectedId;
  }
  return sections[std::size_t(rows.front())].id;
}

std::optional<int> TySettingsNavigation::move(TySettingsKey key, int focused, int count) {
  if (count <= 0) return std::nullopt;
  switch (key) {
    // Focus stops at the ends and does not wrap: with 3 rows, down from 2 stays at 2. Without
    // focus, down enters at the first row and up at the last.
    case TySettingsKey::down: return focused >= 0 ? std::clamp(focused + 1, 0, count - 1) : 0;
    case TySettingsKey::up: return focused < 0 ? count - 1 : std::clamp(focused - 1, 0, count - 1);
    case TySettingsKey::home: return 0;
    case TySettingsKey::end: return count - 1;
  }
  return std::nullopt;
}

QSizeF TySettingsNavigation::dialogSize(QSizeF maxSize, QSizeF screen) {
  // The inner max keeps a screen smaller than the margin from giving a negative size. For a
  // maximum width of 800, a screen of 600 gives 552 and one of 1000 gives 800.
  return {std::min(maxSize.width(), std::max(screen.width() - kScreenMargin, 0.0)),
          std::min(maxSize.height(), std::max(screen.height() - kScreenMargin, 0.0))};
}

std::vector<std::size_t> TySettingsNavigation::readingOrder(const std::vector<QRectF>& boxes) {
  std::vector<std::size_t> left(boxes.size());
  for (std::size_t i = 0; i < boxes.size(); ++i) left[i] = i;
  std::vector<std::size_t> order;
  order.reserve(boxes.size());
  while (!left.empty()) {
    // The top-left-most box starts a line; every box that shares some of
    // its height belongs to that line, read from left to right.
    const auto first = *std::min_element(left.begin(), left.end(), [&](std::size_t a, std::size_t b) {
      const QRectF &ra = boxes[a], &rb = boxes[b];
      return ra.top() != rb.top() ? ra.top() < rb.top() : ra.left() < rb.left();
    });
    const QRectF& line = boxes[first];
    std::vector<std::size_t> inLine;
    std::erase_if(left, [&](std::size_t i) {
      const QRectF& r = boxes[i];
      // The first box is always taken, even with no height, so each round shrinks the list and the
      // loop ends. Others are compared with that box alone: after 0 to 20, a box at 15 to 40 joins
      // the line, but one at 30 to 50 does not.
      const bool shares = i == first || (r.top() < line.bottom() && r.bottom() > line.top());
      if (shares) inLine.push_back(i);
      return shares;
    });
    std::stable_sort(inLine.begin(), inLine.end(), [&](std::size_t a, std::size_t b) { return boxes[a].left() < boxes[b].left(); });
    order.insert(order.end(), inLine.begin(), inLine.end());
  }
  return order;
}

}  // namespace vellumo::kits
