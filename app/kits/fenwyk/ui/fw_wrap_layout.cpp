/*
 * Places items in rows at their size hints and answers how tall those rows get for a given width.
 * arrange() does both jobs: setGeometry() has it move the items, while heightForWidth() only
 * measures, so the two agree on where lines break. The layout owns its items but not the widgets
 * in them.
 */
#include "kits/fenwyk/ui/fw_wrap_layout.h"

#include <QtWidgets/QWidget>

#include "kits/fenwyk/ui/fw_discard.h"

namespace vellumo::kits {

FwWrapLayout::FwWrapLayout(QWidget* parent, int spacing, int lineSpacing)
    : QLayout(parent), spacing_(spacing), lineSpacing_(lineSpacing) {
  setContentsMargins(0, 0, 0, 0);
}

FwWrapLayout::~FwWrapLayout() {
  for (QLayoutItem* item : items_) delete item;
}

QLayoutItem* FwWrapLayout::itemAt(int index) const {
  return index >= 0 && index < count() ? items_[std::size_t(index)] : nullptr;
}

QLayoutItem* FwWrapLayout::takeAt(int index) {
  if (index < 0 || index >= count()) return nullptr;
  QLayoutItem* item = items_[std::size_t(index)];
  items_.erase(items_.begin() + index);
  return item;
}

void FwWrapLayout::clear() {
  while (QLayoutItem* item = takeAt(0)) {
    // Deferred: the clear may run inside one of these widgets' own events.
    fwDiscard(item->widget());
    delete item;
  }
}

void FwWrapLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

QSize FwWrapLayout::sizeHint() const {
  int width = 0, height = 0;
  for (QLayoutItem* item : items_) {
    // The hint is for a single unwrapped line: widths 50 and 30 with a gap of 8 give 88.
    width += item->sizeHint().width() + (width ? spacing_ : 0);
    height = std::max(height, item->sizeHint().height());
  }
  return {width, height};
}

QSize FwWrapLayout::minimumSize() const {
  QSize size;
  // Wrapping can give each item its own line, so the largest single item sets the minimum.
  for (QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
  return size;
}

int FwWrapLayout::arrange(const QRect& rect, bool apply) const {
  int x = rect.x(), y = rect.y(), lineHeight = 0;
  for (QLayoutItem* item : items_) {
    const QSize hint = item->sizeHint();
    // QRect::right() is one less than the true edge, hence the + 1. The first item on a line stays
    // there even if it is too wide. In a width of 100 with gaps of 8, items of 60 and 30 end at
    // 98, and a third of 20 wraps.
    if (x > rect.x() && x + hint.width() > rect.right() + 1) {
      x = rect.x();
      y += lineHeight + lineSpacing_;
      lineHeight = 0;
    }
    if (apply) item->setGeometry(QRect(QPoint(x, y), hint));
    x += hint.width() + spacing_;
    lineHeight = std::max(lineHeight, hint.height());
  }
  return y + lineHeight - rect.y();
}

}  // namespace vellumo::kits
