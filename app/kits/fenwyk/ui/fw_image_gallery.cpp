/*
 * Shows a row of pictures over a dark backdrop and turns pointer, wheel, gesture and key input
 * into zooming, paging and dismissal. Each viewer owns its picture's transform and sorts a drag
 * into pan, vertical or horizontal, passing the last two to the gallery by callback. The gallery
 * turns them into a fractional page position and a dismiss offset, and layoutPages() places
 * viewers and bar from those two. Animators drive the same values, so a new drag must stop the
 * running one first. A zoomed viewer locks paging through zoomed_.
 */
#include "kits/fenwyk/ui/fw_image_gallery.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QLinearGradient>
#include <QtGui/QMouseEvent>
#include <QtGui/QNativeGestureEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>

#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fenwyk_texts.h"
#include "kits/fenwyk/fw_icon_picture.h"
#include "kits/fenwyk/fw_motion.h"
#include "kits/fenwyk/fw_text.h"
#include "kits/fenwyk/ui/fw_icon_button.h"
#include "kits/fenwyk/ui/fw_paint.h"
#include "kits/runtime/frame_scheduler.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/runtime/ui/overlay_host.h"

namespace vellumo::kits {
namespace {

const QColor kBackdrop(0x22, 0x22, 0x22);
// Distance in points a press must move along one axis before it counts as a drag and not a tap.
constexpr double kSlop = 6;
constexpr std::chrono::milliseconds kPageMs{300};

}  // namespace

FwImageViewer::FwImageViewer(FwImageSource source, const QString& semanticLabel, Callbacks callbacks, QWidget* parent)
    : QWidget(parent), source_(std::move(source)), callbacks_(std::move(callbacks)), zoom_(this) {
  setAccessibleRole(this, QAccessible::Graphic);
  setAccessibleLabel(this, semanticLabel);
  setAttribute(Qt::WA_AcceptTouchEvents);
  grabGesture(Qt::PinchGesture);
  zoom_.onTick = [this](double t) { setTransformation(fwLerpTransform(animFrom_, animTo_, t)); };
}

void FwImageViewer::ensureLoaded() {
  if (loaded_) return;
  // Set before reading, so a file that fails to load is not tried again on each paint. Until the
  // first load, loadFailed() still answers false.
  loaded_ = true;
  // An image already in memory wins over the path.
  if (source_.image.isNull() && !source_.path.isEmpty()) source_.image = QImage(source_.path);
  failed_ = source_.image.isNull();
}

QRectF FwImageViewer::fittedRect() const {
  // Loading is lazy even for this const query, because the fit depends on the picture's size.
  const_cast<FwImageViewer*>(this)->ensureLoaded();
  if (failed_) return {};
  // A 400 x 200 picture in a 200 x 200 view becomes 200 x 100, placed at (0, 50).
  const QSizeF fitted = QSizeF(source_.image.size()).scaled(size(), Qt::KeepAspectRatio);
  return {(width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted.width(), fitted.height()};
}

// The one place that writes transform_, so the zoomed state and its callback cannot fall behind
// the picture.
void FwImageViewer::setTransformation(const QTransform& t) {
  transform_ = t;
  transformChanged();
  update();
}

void FwImageViewer::transformChanged() {
  const bool now = fwIsZoomed(transform_);
  // Animation and panning come through here on each step; the callback runs only when the state
  // flips.
  if (now == zoomed_) return;
  zoomed_ = now;
  if (callbacks_.onZoomChanged) callbacks_.onZoomChanged(now);
}

void FwImageViewer::animateTo(const QTransform& target) {
  zoom_.stop();
  if (FwMotion::isReduced(this)) return setTransformation(target);
  // Starts from the transform now showing, so interrupting a running zoom causes no jump.
  animFrom_ = transform_;
  animTo_ = target;
  zoom_.start(std::chrono::milliseconds(FwGalleryConstants::kZoomMs), CubicBezier::easeOut());
}

void FwImageViewer::doubleTap(std::optional<QPointF> pos) {
  // A call without a position reuses the last remembered point, if there is one.
  if (pos) lastDoubleTap_ = pos;
  animateTo(fwDoubleTapTarget(zoomed_, lastDoubleTap_, size()));
}

void FwImageViewer::zoomBy(double factor, QPointF anchor) {
  zoom_.stop();
  // Scales in widget coordinates after the current transform, keeping the anchor still: factor 2
  // at x = 100 adds an offset of -100, and 100 * 2 - 100 is 100 again.
  QTransform t = transform_ * QTransform(factor, 0, 0, factor, anchor.x() * (1 - factor), anchor.y() * (1 - factor));
  t = fwClampZoom(t, anchor);
  // Back at normal size any leftover offset is dropped, so the picture returns to its fitted
  // place.
  if (t.m11() <= 1.0) t = QTransform();
  setTransformation(t);
}

void FwImageViewer::paintEvent(QPaintEvent*) {
  QPainter p(this);
  ensureLoaded();
  if (failed_) {
    FwIconPicture icon = FwIconPicture::picture(this, FwIcons::image);
    icon.color = FwTheme::of(this).textSecondary;
    icon.paint(p, QRectF((width() - 48) / 2.0, (height() - 48) / 2.0, 48, 48), 48);
    return;
  }
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setTransform(transform_);
  p.drawImage(fittedRect(), source_.image);
}

bool FwImageViewer::event(QEvent* event) {
  if (event->type() == QEvent::NativeGesture) {
    auto* g = static_cast<QNativeGestureEvent*>(event);
    if (g->gestureType() == Qt::ZoomNativeGesture) {
      // A pinch can begin during a vertical drag. Ending that drag at speed 0 lets the gallery
      // settle it, and clearing drag_ makes later moves ignored until the next press.
      if (drag_ == Drag::vertical && callbacks_.onVerticalDragEnd) callbacks_.onVerticalDragEnd(0);
      drag_ = Drag::none;
      // The gesture reports a change, not a scale: a value of 0.1 means a factor of 1.1.
      zoomBy(1 + g->value(), g->position());
      return true;
    }
    if (g->gestureType() == Qt::SmartZoomNativeGesture) {
      doubleTap(g->position());
      return true;
    }
  }
  return QWidget::event(event);
}

void FwImageViewer::wheelEvent(QWheelEvent* event) {
  // A usual wheel notch is 120 units: two notches up zoom by 1.2 squared, 1.44, and one down
  // divides by 1.2. Purely horizontal scrolling is ignored so a parent may take it.
  const double steps = event->angleDelta().y() / 120.0;
  if (steps == 0) return event->ignore();
  zoomBy(std::pow(1.2, steps), event->position());
}

void FwImageViewer::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  zoom_.stop();
  pressAt_ = lastPos_ = event->position();
  lastTime_ = qint64(event->timestamp());
  speed_ = 0;
  drag_ = zoomed_ ? Drag::pan : Drag::undecided;
}

void FwImageViewer::mouseMoveEvent(QMouseEvent* event) {
  if (drag_ == Drag::none) return;
  const QPointF pos = event->position();
  const QPointF delta = pos - lastPos_;
  const qint64 now = qint64(event->timestamp());
  if (drag_ == Drag::undecided) {
    const QPointF moved = pos - pressAt_;
    // Returns without moving lastPos_, so the first reported delta covers the whole way from the
    // press: with moves to 4 and then 8 points, the second reports 8. On a tie the drag counts as
    // horizontal.
    if (std::max(std::abs(moved.x()), std::abs(moved.y())) < kSlop) return;
    drag_ = std::abs(moved.y()) > std::abs(moved.x()) ? Drag::vertical : Drag::horizontal;
  }
  // Events with the same timestamp keep the earlier speed instead of dividing by zero. Times are
  // in milliseconds: 10 points in 20 ms give 500 points per second.
  if (now > lastTime_) {
    const double dt = (now - lastTime_) / 1000.0;
    speed_ = (drag_ == Drag::horizontal ? delta.x() : delta.y()) / dt;
  }
  lastPos_ = pos;
  lastTime_ = now;
  switch (drag_) {
    case Drag::vertical:
      if (callbacks_.onVerticalDragUpdate) callbacks_.onVerticalDragUpdate(delta.y());
      break;
    case Drag::horizontal:
      if (callbacks_.onHorizontalDragUpdate) callbacks_.onHorizontalDragUpdate(delta.x());
      break;
    case Drag::pan:
      // The translation is applied after the zoom, so the picture follows the pointer one to one
      // at any scale.
      setTransformation(transform_ * QTransform::fromTranslate(delta.x(), delta.y()));
      break;
    default:
      break;
  }
}

void FwImageViewer::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Cleared before the callbacks run, so they find no drag in progress. A drag still undecided
  // never passed the slop and is reported as a tap.
  const Drag drag = std::exchange(drag_, Drag::none);
  // A pause before release means the pointer was let go at rest.
  if (qint64(event->timestamp()) - lastTime_ > 100) speed_ = 0;
  if (drag == Drag::vertical && callbacks_.onVerticalDragEnd) callbacks_.onVerticalDragEnd(speed_);
  if (drag == Drag::horizontal && callbacks_.onHorizontalDragEnd) callbacks_.onHorizontalDragEnd(speed_);
  if (drag == Drag::undecided && callbacks_.onTap) callbacks_.onTap();
}

// No drag starts here, so the release that follows a double click reports no second tap.
void FwImageViewer::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) doubleTap(event->position());
}

FwGalleryBar::FwGalleryBar(std::function<void()> onClose, QWidget* parent) : QWidget(parent) {
  close_ = new FwIconButton(FwIcons::close, FenwykTexts::of(parent).close(), std::move(onClose), FwButtonSizeType::m,
                            false, this);
  close_->move(16, 8);
  setFixedHeight(8 + 48 + 16);
}

void FwGalleryBar::setCounter(const QString& text) {
  counter_ = text;
  update();
}

void FwGalleryBar::setOpacity(double opacity) {
  opacity_ = opacity;
  close_->setVisible(opacity > 0);
  // Once the bar starts to fade, it and its close button let the mouse through to what lies
  // beneath.
  setAttribute(Qt::WA_TransparentForMouseEvents, opacity < 1);
  update();
}

void FwGalleryBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setOpacity(opacity_);
  QLinearGradient shade(0, 0, 0, height());
  shade.setColorAt(0, QColor(0x22, 0x22, 0x22, int(std::lround(0.72 * 255))));
  shade.setColorAt(1, QColor(0x22, 0x22, 0x22, 0));
  p.fillRect(rect(), shade);
  if (!counter_.isEmpty()) {
    const FwTextStyle style = FwText::body(this).withWeight(600);
    fwDrawText(p, QRectF(16, 8, width() - 32, 48), counter_, style);
  }
}

FwImageGallery::FwImageGallery(std::vector<FwImageSource> images, int initialIndex, QWidget* parent)
    : QWidget(parent), snapBack_(this), paging_(this) {
  // Provided before the viewers and the bar are created, so they find the dark theme above them.
  AppTheme::provide(this, AppTheme::data(FwBrightness::dark, FwTheme::defaultDark()));
  setFocusPolicy(Qt::StrongFocus);
  const int count = int(images.size());
  current_ = fwGalleryStartPage(initialIndex, count);
  pagePosition_ = current_;
  const FenwykTexts& texts = FenwykTexts::of(parent);
  for (int i = 0; i < count; ++i) {
    FwImageViewer::Callbacks cb;
    cb.onZoomChanged = [this](bool zoomed) { zoomed_ = zoomed; };
    cb.onVerticalDragUpdate = [this](double dy) { dragUpdate(dy); };
    cb.onVerticalDragEnd = [this](double v) { dragEnd(v); };
    cb.onHorizontalDragUpdate = [this](double dx) {
      if (zoomed_ || width() == 0) return;
      paging_.stop();
      pageDrag_ += dx;
      // Dragging left moves forward: -100 points on page 1 of a 400-point view gives 1 + 0.25 =
      // 1.25. The clamp stops the row at the first and last page.
      pagePosition_ = std::clamp(current_ - pageDrag_ / width(), 0.0, double(this->count() - 1));
      layoutPages();
    };
    cb.onHorizontalDragEnd = [this](double v) {
      if (zoomed_) return;
      int target = int(std::lround(pagePosition_));
      // A fast flick turns the page even when the drag was too short to round to the next one: at
      // 1.25 with speed -600 the target goes from 1 to 2. goToPage() clamps a target past either
      // end.
      if (std::abs(v) >= 400 && target == current_) target = current_ + (v < 0 ? 1 : -1);
      pageDrag_ = 0;
      goToPage(target);
    };
    viewers_.push_back(new FwImageViewer(std::move(images[std::size_t(i)]), texts.photoOfCount(i + 1, count), cb, this));
  }
  bar_ = new FwGalleryBar([this] { close(); }, this);
  bar_->setCounter(count >= 2 ? texts.indexOfCount(current_ + 1, count) : QString());
  snapBack_.onTick = [this](double t) {
    dismiss_.snapBackTick(t);
    layoutPages();
  };
  paging_.onTick = [this](double t) {
    pagePosition_ = pageFrom_ + (pageTo_ - pageFrom_) * t;
    layoutPages();
  };
  if (count == 0) {
    QPointer<FwImageGallery> self(this);
    // An empty gallery cannot close from its constructor, as it is not yet on the overlay host.
    // The guarded pointer covers a gallery deleted before the callback runs.
    FrameScheduler::instance().addPostFrameCallback([self] {
      if (self) self->close();
    });
  }
}

FwImageGallery* FwImageGallery::show(QWidget* opener, std::vector<FwImageSource> images, int initialIndex) {
  auto* gallery = new FwImageGallery(std::move(images), initialIndex);
  gallery->setObjectName(QStringLiteral("/fw-photo-viewer"));
  OverlayHost::of(opener)->push(opener, gallery);
  return gallery;
}

void FwImageGallery::goToPage(int index) {
  if (zoomed_ || count() == 0) return;
  index = std::clamp(index, 0, count() - 1);
  // Starts from the position now showing, so a released drag or an interrupted animation continues
  // smoothly. The same index still animates, which brings a short drag back to its page.
  pageFrom_ = pagePosition_;
  pageTo_ = index;
  // The current page and counter change as the animation starts, not when it ends.
  if (index != current_) pageChanged(index);
  paging_.start(kPageMs, CubicBezier::easeOut());
}

void FwImageGallery::pageChanged(int index) {
  current_ = index;
  zoomed_ = false;
  if (count() >= 2) bar_->setCounter(FenwykTexts::of(this).indexOfCount(current_ + 1, count()));
}

void FwImageGallery::dragUpdate(double dy) {
  // Without this a snap-back still running would pull the pages against the finger.
  snapBack_.stop();
  dismiss_.dragUpdate(dy);
  layoutPages();
}

void FwImageGallery::dragEnd(double v) {
  switch (dismiss_.dragEnd(v, FwMotion::isReduced(this))) {
    case FwGalleryDismiss::Release::close: close(); break;
    case FwGalleryDismiss::Release::snapBack:
      snapBack_.start(std::chrono::milliseconds(FwGalleryConstants::kSnapBackMs), CubicBezier::easeOut());
      break;
    case FwGalleryDismiss::Release::resetAtOnce:
    case FwGalleryDismiss::Release::nothing:
      break;
  }
  // Also needed after resetAtOnce, where no animation will apply the new offset.
  layoutPages();
}

void FwImageGallery::close() {
  OverlayHost* host = OverlayHost::of(this);
  if (!host || !host->isCurrent(this)) return;
  // Asked only after the host confirms this gallery is on top, so a request is not used up when no
  // pop can follow.
  if (!dismiss_.requestClose()) return;
  host->pop();
}

void FwImageGallery::layoutPages() {
  const int w = width(), h = height();
  for (int i = 0; i < count(); ++i)
    viewers_[std::size_t(i)]->setGeometry(int(std::lround((i - pagePosition_) * w)), int(dismiss_.offset()), w, h);
  bar_->setGeometry(0, 0, w, bar_->height());
  bar_->setOpacity(dismiss_.barOpacity());
  bar_->raise();
  update();
}

void FwImageGallery::resizeEvent(QResizeEvent*) { layoutPages(); }

void FwImageGallery::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), kBackdrop); }

void FwImageGallery::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    // Stepping past either end is harmless: -1 is clamped to 0 in goToPage(), which also ignores
    // the keys while zoomed.
    case Qt::Key_Left: goToPage(current_ - 1); break;
    case Qt::Key_Right: goToPage(current_ + 1); break;
    case Qt::Key_Escape: close(); break;
    default: QWidget::keyPressEvent(event);
  }
}

}  // namespace vellumo::kits
