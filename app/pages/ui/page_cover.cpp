/*
 * Draws a page's cover and fades its row of buttons in and out. The value decides what is painted:
 * a colour fills the area, an attachment shows the picture that setImage brings, and the
 * placeholder stands in otherwise. Hover, button focus and editability meet in updateControls,
 * which turns them into one target opacity for the fade.
 */
#include "pages/ui/page_cover.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>

#include "kits/fenwyk/fw_motion.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_kit_time.h"
#include "pages/cover_values.h"

namespace vellumo {

PageCover::PageCover(PageCoverTexts texts, PageCoverActions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), fade_(kits::TyKitTime::clock(), kits::TyKitTime::timers()) {
  setObjectName(QStringLiteral("page-cover"));
  setAccessibleName(texts.changeCover);
  setFixedHeight(kHeight);
  controls_ = new QWidget(this);
  auto* row = new QHBoxLayout(controls_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  const auto addButton = [&](const QString& key, const QString& label) {
    auto* button = new kits::TyButton(label, kits::TyButtonKind::secondary, controls_);
    button->setObjectName(key);
    // Focus events go to the buttons and not to the cover, so eventFilter listens for them there.
    button->installEventFilter(this);
    row->addWidget(button);
    return button;
  };
  reposition_ = addButton(QStringLiteral("page-cover-reposition"), texts.reposition);
  reposition_->setOnPressed([this] { if (actions_.reposition) actions_.reposition(); });
  kits::TyButton* replace = addButton(QStringLiteral("page-cover-replace"), texts.replace);
  replace->setOnPressed([this, replace] { if (actions_.replace) actions_.replace(replace); });
  addButton(QStringLiteral("page-cover-remove"), texts.remove)->setOnPressed([this] {
    if (actions_.remove) actions_.remove();
  });
  opacity_ = new QGraphicsOpacityEffect(controls_);
  // Transparent, not hidden: a hidden button could not take the focus that brings the row into
  // view.
  opacity_->setOpacity(0);
  controls_->setGraphicsEffect(opacity_);
  // For a fade from 0.6 to 0, t = 0.5 sets 0.3.
  fade_.setOnTick([this](double t) { opacity_->setOpacity(fadeFrom_ + (fadeTo_ - fadeFrom_) * t); });
  setMouseTracking(true);
}

void PageCover::setValue(const std::string& value) {
  if (value == value_) return;
  value_ = value;
  // A value that is no attachment drops the picture at once; from one attachment to another the
  // old picture stays until setImage replaces it.
  if (!CoverValue::attachmentUid(value_)) image_ = {};
  reposition_->setVisible(CoverValue::attachmentUid(value_).has_value());
  // Showing or hiding Reposition changes the row's width, and the row is aligned by its right
  // edge.
  placeControls();
  update();
}

void PageCover::setImage(QImage image) {
  image_ = std::move(image);
  update();
}

void PageCover::setTheme(bool dark, const QColor& placeholder) {
  dark_ = dark;
  placeholder_ = placeholder;
  update();
}

void PageCover::setEditable(bool editable) {
  editable_ = editable;
  controls_->setVisible(editable);
  updateControls();
}

QColor PageCover::fillColor() const {
  // A colour that cannot be resolved falls back to the placeholder too.
  if (ColorRef::isColor(value_)) return ColorRef::resolve(value_, dark_).value_or(placeholder_);
  return placeholder_;
}

void PageCover::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (CoverValue::attachmentUid(value_) && !image_.isNull()) {
    // Scaled to cover the area, centred, the overflow cut off.
    const QSizeF shown = QSizeF(image_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
    // A 1000 x 500 picture over an 800 x 200 cover is scaled to 800 x 400 and starts at y = -100,
    // losing 100 px above and below.
    const QRectF target((width() - shown.width()) / 2, (height() - shown.height()) / 2, shown.width(), shown.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image_);
    return;
  }
  painter.fillRect(rect(), fillColor());
}

void PageCover::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeControls();
}

void PageCover::placeControls() {
  controls_->adjustSize();
  // No layout holds the row, so it is placed by hand: 240 x 32 controls on an 800 px wide cover go
  // to x = 548, y = 156.
  controls_->move(width() - kControlsInset - controls_->width(), height() - kControlsInset - controls_->height());
}

void PageCover::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  hovered_ = true;
  updateControls();
}

// Moving the pointer on to one of the buttons sends no Leave here, because they are children of
// the cover.
void PageCover::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  hovered_ = false;
  updateControls();
}

bool PageCover::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
    // Qt updates the focus widget before it sends FocusOut, so going from one button to the next
    // keeps this true and the row does not flicker.
    focused_ = controls_->isAncestorOf(QApplication::focusWidget());
    updateControls();
  }
  return QWidget::eventFilter(watched, event);
}

double PageCover::controlsOpacity() const { return controls_->isHidden() ? 0.0 : opacity_->opacity(); }

void PageCover::updateControls() {
  const double target = editable_ && controlsShown() ? 1.0 : 0.0;
  // Nothing to do when a fade to this target is under way or the target is reached; a restart
  // would begin the 120 ms again.
  if (target == fadeTo_ && (fade_.isRunning() || opacity_->opacity() == target)) return;
  fade_.stop();
  // Starting from the opacity shown avoids a jump when the pointer leaves in the middle of a fade.
  fadeFrom_ = opacity_->opacity();
  fadeTo_ = target;
  fade_.start(std::chrono::milliseconds(kFadeMs), kits::CubicBezier::linear(),
              reducedMotion_ || kits::FwMotion::isReduced(this));
}

}  // namespace vellumo
