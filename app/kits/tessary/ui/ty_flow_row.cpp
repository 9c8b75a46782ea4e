#include "kits/tessary/ui/ty_flow_row.h"

#include <algorithm>

namespace vellumo::kits {

TyFlowRow::TyFlowRow(int spacing, QMargins margins, QWidget* parent)
    : QWidget(parent), spacing_(spacing), margins_(margins) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void TyFlowRow::add(QWidget* item) {
  item->setParent(this);
  items_.push_back(item);
  item->show();
  updateGeometry();
  arrange(width(), true);
}

void TyFlowRow::clear() {
  for (auto* w : items_) {
    w->hide();
    w->deleteLater();  // it may be the sender of the press being handled
  }
  items_.clear();
  updateGeometry();
}

std::vector<QWidget*> TyFlowRow::items() const { return items_; }

int TyFlowRow::arrange(int width, bool apply) const {
  const int avail = std::max(1, width - margins_.left() - margins_.right());
  // Break into lines first, then place each line flush to the end, to the
  // start or centred.
  std::vector<std::vector<QWidget*>> lines(1);
  int lineW = 0;
  for (auto* w : items_) {
    const int iw = std::min(w->sizeHint().width(), avail);
    const int need = lines.back().empty() ? iw : lineW + spacing_ + iw;
    if (!lines.back().empty() && need > avail) {
      lines.emplace_back();
      lineW = iw;
    } else {
      lineW = need;
    }
    lines.back().push_back(w);
  }
  int y = margins_.top();
  for (const auto& line : lines) {
    int total = 0, lineH = 0;
    for (auto* w : line) {
      total += std::min(w->sizeHint().width(), avail) + (total ? spacing_ : 0);
      lineH = std::max(lineH, w->sizeHint().height());
    }
    int x = start_     ? margins_.left()
            : centred_ ? margins_.left() + (avail - total) / 2
                       : width - margins_.right() - total;
    for (auto* w : line) {
      const int iw = std::min(w->sizeHint().width(), avail);
      if (apply) w->setGeometry(x, y, iw, w->sizeHint().height());
      x += iw + spacing_;
    }
    y += lineH + spacing_;
  }
  return (items_.empty() ? y : y - spacing_) + margins_.bottom();
}

int TyFlowRow::heightForWidth(int width) const { return arrange(width, false); }

// The row's height is fixed by its policy, so the hint's height is the one
// it needs at the width it has (all on one line before it has any): a
// layout never gives it less than its lines.
QSize TyFlowRow::sizeHint() const {
  int w = margins_.left() + margins_.right();
  for (auto* i : items_) w += i->sizeHint().width() + spacing_;
  return {w, heightForWidth(width() > 0 ? width() : w)};
}

void TyFlowRow::resizeEvent(QResizeEvent*) {
  // A new width that changes the number of lines asks the layout again.
  if (arrange(width(), true) != height()) updateGeometry();
}

}  // namespace vellumo::kits
