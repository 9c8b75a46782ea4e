// FwImageGallery: the full-screen, always-dark gallery of pictures, with
// paging, a counter and close button, and drag down to dismiss.
// FwImageViewer: one picture fitted into the view, zoomed by the wheel, a
// pinch or a double click around the point, panned while zoomed.
#pragma once
#include <QtGui/QImage>
#include <QtGui/QTransform>
#include <QtWidgets/QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "kits/fenwyk/fw_gallery_logic.h"
#include "kits/fenwyk/ui/fw_animator.h"

namespace vellumo::kits {

class FwIconButton;

// A picture to show: an image already in memory, or a file or resource
// path read on first show.
struct FwImageSource {
  QString path;
  QImage image;
  static FwImageSource fromImage(QImage image) { return {QString(), std::move(image)}; }
  static FwImageSource fromPath(QString path) { return {std::move(path), QImage()}; }
};

class FwImageViewer final : public QWidget {
 public:
  struct Callbacks {
    std::function<void()> onTap;
    std::function<void(bool)> onZoomChanged;
    std::function<void(double)> onVerticalDragUpdate;
    std::function<void(double)> onVerticalDragEnd;   // points per second
    std::function<void(double)> onHorizontalDragUpdate;
    std::function<void(double)> onHorizontalDragEnd;  // points per second
  };
  FwImageViewer(FwImageSource source, const QString& semanticLabel, Callbacks callbacks, QWidget* parent = nullptr);

  const QTransform& transformation() const { return transform_; }
  void setTransformation(const QTransform& t);
  bool isZoomed() const { return zoomed_; }
  bool loadFailed() const { return failed_; }
  // The double tap at `pos` (or none: the centre).
  void doubleTap(std::optional<QPointF> pos);
  // Scales by `factor` around `anchor`, within 1..4.
  void zoomBy(double factor, QPointF anchor);
  // Where the fitted picture lies before the transformation.
  QRectF fittedRect() const;

 protected:
  void paintEvent(QPaintEvent*) override;
  bool event(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void ensureLoaded();
  void transformChanged();
  void animateTo(const QTransform& target);
  FwImageSource source_;
  bool loaded_ = false, failed_ = false;
  Callbacks callbacks_;
  QTransform transform_, animFrom_, animTo_;
  FwAnimator zoom_;
  std::optional<QPointF> lastDoubleTap_;
  bool zoomed_ = false;
  enum class Drag { none, undecided, vertical, horizontal, pan } drag_ = Drag::none;
  QPointF pressAt_, lastPos_;
  qint64 lastTime_ = 0;
  double speed_ = 0;
};

class FwGalleryBar final : public QWidget {
 public:
  FwGalleryBar(std::function<void()> onClose, QWidget* parent);
  void setCounter(const QString& text);
  QString counter() const { return counter_; }
  FwIconButton* closeButton() const { return close_; }
  void setOpacity(double opacity);
  double opacity() const { return opacity_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString counter_;
  FwIconButton* close_;
  double opacity_ = 1;
};

class FwImageGallery final : public QWidget {
 public:
  FwImageGallery(std::vector<FwImageSource> images, int initialIndex, QWidget* parent = nullptr);
  // Opens a gallery as the route "/fw-photo-viewer" on the window of `opener`.
  static FwImageGallery* show(QWidget* opener, std::vector<FwImageSource> images, int initialIndex = 0);

  int currentIndex() const { return current_; }
  int count() const { return int(viewers_.size()); }
  FwImageViewer* viewer(int index) const { return viewers_.at(std::size_t(index)); }
  FwGalleryBar* bar() const { return bar_; }
  const FwGalleryDismiss& dismiss() const { return dismiss_; }
  bool isPagingLocked() const { return zoomed_; }
  void goToPage(int index);
  // The viewer callbacks, also for tests.
  void dragUpdate(double dy);
  void dragEnd(double v);
  // Closes the gallery's route, once.
  void close();

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void layoutPages();
  void pageChanged(int index);
  std::vector<FwImageViewer*> viewers_;
  FwGalleryBar* bar_;
  int current_ = 0;
  double pagePosition_ = 0, pageFrom_ = 0, pageTo_ = 0, pageDrag_ = 0;
  bool zoomed_ = false;
  FwGalleryDismiss dismiss_;
  FwAnimator snapBack_;
  FwAnimator paging_;
};

}  // namespace vellumo::kits
