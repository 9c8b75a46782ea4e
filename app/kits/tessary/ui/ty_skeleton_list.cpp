/*
 * Lays out placeholder blocks by hand in an inner column, which is wrapped in a skeleton widget
 * that fills the list. The blocks are created once, two per row, and each resize of the column
 * gives them new positions and line widths.
 */
#include "kits/tessary/ui/ty_skeleton_list.h"

#include <QtWidgets/QBoxLayout>
#include <cmath>

#include "kits/fenwyk/ui/fw_skeleton.h"
#include "kits/tessary/tessary_texts.h"
#include "kits/tessary/ty_panel_chrome_rules.h"
#include "kits/tessary/ui/ty_kit_time.h"

namespace vellumo::kits {

using R = TySkeletonListRules;

// The rows, placed by hand: each line's width follows its area's.
class TySkeletonList::Column final : public QWidget {
 public:
  Column(TySkeletonList* list) : list_(list) {}

 protected:
  void resizeEvent(QResizeEvent*) override {
    const double total = R::kRowHeight * list_->rowCount_;
    // Centres the rows. Eight rows of 28 take 224, so a height of 280 leaves 28 above; when the
    // space is too short the rows start at 0 and run past the bottom.
    const double top = std::max(0.0, (height() - total) / 2);
    const double areaLeft = R::kPadding + R::kIconSize + R::kGap;
    const double areaWidth = std::max(0.0, width() - R::kPadding - areaLeft);
    for (int i = 0; i < list_->rowCount_; ++i) {
      const double rowTop = top + i * R::kRowHeight;
      FwSkeletonBlock* square = list_->square(i);
      const QSizeF s = square->sizeIn({{0, 0}, {R::kIconSize, R::kRowHeight}});
      square->setGeometry(int(R::kPadding), int(std::lround(rowTop + (R::kRowHeight - s.height()) / 2)),
                          int(s.width()), int(s.height()));
      FwSkeletonBlock* line = list_->line(i);
      line->setPreferredWidth(areaWidth * R::widthFactor(i));
      const QSizeF l = line->sizeIn({{0, 0}, {areaWidth, R::kRowHeight}});
      line->setGeometry(int(areaLeft), int(std::lround(rowTop + (R::kRowHeight - l.height()) / 2)),
                        int(std::lround(l.width())), int(l.height()));
    }
  }

 private:
  TySkeletonList* list_;
};

// A negative count becomes 0, which gives an empty list.
TySkeletonList::TySkeletonList(int rowCount, QWidget* parent) : QWidget(parent), rowCount_(std::max(0, rowCount)) {
  auto* column = new Column(this);
  for (int i = 0; i < rowCount_; ++i) {
    // Square and line alternate, since square() and line() find them at row * 2 and row * 2 + 1.
    blocks_.push_back(new FwSkeletonBlock(R::kIconSize, R::kIconSize, column));
    // The line's width follows its area's at each layout.
    blocks_.push_back(new FwSkeletonBlock(0.0, R::kLineHeight, column));
  }
  skeleton_ = new FwSkeleton(TyKitTime::clock(), TyKitTime::timers(), column, TessaryTexts::english().loading(), this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(skeleton_);
}

void TySkeletonList::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Replaces the English label set in the constructor with the text found from the widget's place
  // in the tree, looked up again at each show.
  skeleton_->setSemanticLabel(TessaryTexts::of(this).loading());
}

QSize TySkeletonList::sizeHint() const { return {240, int(R::kRowHeight * rowCount_)}; }

}  // namespace vellumo::kits
