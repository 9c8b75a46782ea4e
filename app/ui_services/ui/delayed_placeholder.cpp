/*
 * Waits out kDelay from the first show event, then builds the skeleton rows inside itself. Until
 * reveal() fills the column the size hint is zero; afterwards it comes from the layout.
 */
#include "ui_services/ui/delayed_placeholder.h"

#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>

#include "kits/tessary/ui/ty_skeleton_list.h"

namespace vellumo {

DelayedPlaceholder::DelayedPlaceholder(int rowCount, TimerSource& timers, QWidget* parent)
    : QWidget(parent), rowCount_(rowCount), timers_(timers) {
  setObjectName(QStringLiteral("delayed-placeholder"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
}

QSize DelayedPlaceholder::sizeHint() const { return rows_ ? QWidget::sizeHint() : QSize(0, 0); }

void DelayedPlaceholder::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A widget hidden and shown again gets another show event; timer_ is never cleared, so the delay
  // runs once and the rows are added once.
  if (timer_ || rows_) return;
  QPointer<DelayedPlaceholder> self = this;
  timer_ = timers_.start(kDelay, [self] {
    if (self) self->reveal();
  });
}

void DelayedPlaceholder::reveal() {
  auto* column = static_cast<QVBoxLayout*>(layout());
  column->addSpacing(kSpaceAbove);
  rows_ = new kits::TySkeletonList(rowCount_, this);
  column->addWidget(rows_);
  rows_->show();
  column->addStretch(1);
  updateGeometry();
}

}  // namespace vellumo
