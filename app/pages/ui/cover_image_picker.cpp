/*
 * Lets the user place a picture behind a fixed frame and saves the framed part as a PNG.
 * CoverFramingArea holds the picture with its pan and zoom, paints it and changes them on mouse
 * input. CoverImagePicker loads pictures into the area, keeps buttons and texts in step through
 * refresh, and starts its coroutines on scope_. Decoding and writing run in the background on
 * copied values, and done_ receives the path only after the write succeeded.
 */
#include "pages/ui/cover_image_picker.h"

#include <QBuffer>
#include <QFile>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "log/diagnostic_log.h"
#include "kits/fenwyk/fw_text.h"
#include "kits/fenwyk/fw_theme.h"
#include "pages/ui/hint_text.h"
#include "kits/tessary/ui/ty_button.h"
#include "platform/clock.h"
#include "attachments/image_files.h"
#include "platform/cross_thread_call.h"

namespace vellumo {
namespace {

constexpr const char* kCoverImageArea = "cover_image";

QImage decodePicture(const std::filesystem::path& path) {
  QImageReader reader(QString::fromStdString(path.string()));
  // Applies the orientation stored in the file, such as a camera's EXIF rotation, so that framing
  // works on the upright picture.
  reader.setAutoTransform(true);
  // Decoding a header that claims too many pixels would fail after holding
  // the worker for seconds: it is unreadable at once.
  if (const QSize claimed = reader.size(); claimed.isValid() && ImageFiles::claimsTooMany(claimed)) return {};
  return reader.read();
}

// The part of `image` inside the frame as PNG bytes; empty when nothing
// comes out.
QByteArray framedPng(const QImage& image, QRectF source, QSize output) {
  QImage framed(output, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has uninitialised pixels; clearing them also keeps transparent parts of the
  // picture transparent.
  framed.fill(Qt::transparent);
  {
    // The painter has its own block so that painting has ended before the image is encoded.
    QPainter painter(&framed);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(output)), image, source);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!framed.save(&buffer, "PNG")) return {};
  return bytes;
}

// Empty when the file was written and flushed, else what went wrong.
std::string writeFramed(const QImage& image, QRectF source, QSize output, const std::filesystem::path& path) {
  const QByteArray png = framedPng(image, source, output);
  if (png.isEmpty()) return "no PNG bytes came out of the framed cover";
  QFile file(QString::fromStdString(path.string()));
  // A short write counts as a failure, and flush brings out errors that buffering could otherwise
  // hold back until the file closes.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(png) != png.size() || !file.flush()) {
    return "the framed cover could not be written";
  }
  return {};
}

}  // namespace

CoverFramingArea::CoverFramingArea(const CoverPickerTexts& texts, QWidget* parent)
    : QWidget(parent), noImageYet_(texts.noImageYet), unreadableText_(texts.unreadable) {
  setObjectName(QStringLiteral("cover-image-area"));
  setAccessibleName(texts.framingLabel);
  setFixedHeight(int(CoverFraming::kAreaHeight));
  setMinimumWidth(240);
  setCursor(Qt::OpenHandCursor);
}

QRectF CoverFramingArea::frameRect() const {
  return {0, CoverFraming::kMargin, double(width()), CoverFraming::kFrameHeight};
}

void CoverFramingArea::setImage(QImage image) {
  image_ = std::move(image);
  fitIfNeeded();
  update();
}

void CoverFramingArea::setUnreadable(bool unreadable) {
  unreadable_ = unreadable;
  update();
}

void CoverFramingArea::setPan(const CoverFraming::Pan& pan) {
  pan_ = pan;
  update();
}

void CoverFramingArea::fitIfNeeded() {
  // A pending fit waits until there is both a picture and a width, whichever comes last, which is
  // why setImage and resizeEvent both call this. Once done it is cleared, so later resizes leave
  // the user's pan and zoom alone.
  if (!fit_ || image_.isNull() || width() <= 0) return;
  fit_ = false;
  pan_ = CoverFraming::fit(QSizeF(image_.size()), width());
  update();
}

void CoverFramingArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitIfNeeded();
}

void CoverFramingArea::paintEvent(QPaintEvent*) {
  const kits::FwTheme theme = kits::FwTheme::of(this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // The theme's placeholder colour veils what lies outside the frame.
  QColor veil = theme.placeholder.toQColor();
  if (image_.isNull()) {
    veil.setAlphaF(0.25f);
    painter.fillRect(rect(), veil);
    painter.setFont(kits::FwText::body(this).font());
    painter.setPen(theme.textSecondary.toQColor());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, unreadable_ ? unreadableText_ : noImageYet_);
  } else {
    // pan_.scale is relative to the cover scale: at 1.5 with a cover scale of 0.4, a picture 1000
    // pixels wide is drawn 600 wide.
    const double s = pan_.scale * CoverFraming::coverScale(QSizeF(image_.size()), width());
    painter.drawImage(QRectF(pan_.dx, pan_.dy, image_.width() * s, image_.height() * s), image_);
    veil.setAlphaF(float(kVeilOpacity));
    const QRectF frame = frameRect();
    // The frame spans the full width, so the bands above and below it are all that lies outside.
    painter.fillRect(QRectF(0, 0, width(), frame.top()), veil);
    painter.fillRect(QRectF(0, frame.bottom(), width(), height() - frame.bottom()), veil);
  }
  painter.setPen(QPen(theme.text.toQColor(), 1));
  painter.setBrush(Qt::NoBrush);
  // The half-pixel inset puts the 1-pixel pen on whole pixels, inside the frame's edge.
  painter.drawRect(frameRect().adjusted(0.5, 0.5, -0.5, -0.5));
}

void CoverFramingArea::mousePressEvent(QMouseEvent* event) {
  // Without a picture dragFrom_ stays empty, which makes mouseMoveEvent ignore the movement.
  if (event->button() != Qt::LeftButton || image_.isNull()) return;
  dragFrom_ = event->position();
  setCursor(Qt::ClosedHandCursor);
}

void CoverFramingArea::mouseMoveEvent(QMouseEvent* event) {
  if (!dragFrom_) return;
  const QPointF delta = event->position() - *dragFrom_;
  // The start moves along, so each delta counts from the last event: at 10 and then 15 pixels from
  // the press, the pan grows by 10 and then 5.
  dragFrom_ = event->position();
  pan_.dx += delta.x();
  pan_.dy += delta.y();
  update();
}

void CoverFramingArea::mouseReleaseEvent(QMouseEvent*) {
  dragFrom_.reset();
  setCursor(Qt::OpenHandCursor);
}

void CoverFramingArea::wheelEvent(QWheelEvent* event) {
  if (image_.isNull()) return;
  // Zooms about the pointer: the picture's point under it stays put.
  const double factor = std::pow(1.0015, event->angleDelta().y());
  // A usual wheel notch of 120 gives a factor of about 1.2; the clamp keeps the total zoom between
  // 1 / kMaxZoom and kMaxZoom.
  const double next = std::clamp(pan_.scale * factor, 1.0 / kMaxZoom, kMaxZoom);
  // The ratio that is left after clamping. At the limit it is 1, so further turning does not shift
  // the picture.
  const double applied = next / pan_.scale;
  const QPointF at = event->position();
  // With the pointer at 100, dx at 20 and a ratio of 1.5, dx becomes 100 - 80 * 1.5 = -20: the
  // point 80 from the picture's edge is now 120 from it, still at 100.
  pan_.dx = at.x() - (at.x() - pan_.dx) * applied;
  pan_.dy = at.y() - (at.y() - pan_.dy) * applied;
  pan_.scale = next;
  update();
  event->accept();
}

CoverImagePicker::CoverImagePicker(std::optional<std::string> currentCover, CoverPickerSources sources,
                                   CoverPickerTexts texts, std::function<void(std::filesystem::path)> done,
                                   QWidget* parent)
    : QWidget(parent), sources_(std::move(sources)), texts_(std::move(texts)), done_(std::move(done)) {
  setObjectName(QStringLiteral("cover-image-picker"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(new HintText(texts_.hint, this));
  area_ = new CoverFramingArea(texts_, this);
  column->addWidget(area_);
  status_ = new HintText({}, this);
  status_->setObjectName(QStringLiteral("cover-image-status"));
  column->addWidget(status_);
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  row->addStretch(1);
  pick_ = new kits::TyButton(texts_.chooseImage, kits::TyButtonKind::secondary, this);
  pick_->setObjectName(QStringLiteral("cover-image-pick"));
  pick_->setIcon(kits::FwIcons::image);
  use_ = new kits::TyButton(texts_.useImage, kits::TyButtonKind::primary, this);
  use_->setObjectName(QStringLiteral("cover-image-use"));
  row->addWidget(pick_);
  row->addWidget(use_);
  column->addLayout(row);
  refresh();
  // No cover is looked up as an empty text; a load starts only when there is a uid and a source to
  // resolve it.
  if (const std::optional<std::string> uid = CoverValue::attachmentUid(currentCover.value_or(std::string()));
      uid && sources_.fileOf) {
    scope_.start(openCurrent(*uid), kCoverImageArea);
  }
}

// Derives the texts and button handlers from the picture, unreadable_ and busy_, so it has to run
// after a change to any of them. While busy_ is set, neither button has a handler.
void CoverImagePicker::refresh() {
  const bool shown = !area_->image().isNull();
  area_->setUnreadable(unreadable_);
  // With no picture the area itself paints the unreadable text, so this line shows it only beside
  // an earlier picture that is still there.
  status_->setText(shown && unreadable_ ? texts_.unreadable : texts_.tip);
  pick_->setLabel(shown ? texts_.replaceImage : texts_.chooseImage);
  if (busy_) {
    pick_->setOnPressed({});
  } else {
    pick_->setOnPressed([this] { pick(); });
  }
  if (shown && !busy_) {
    use_->setOnPressed([this] { use(); });
  } else {
    use_->setOnPressed({});
  }
}

QCoro::Task<void> CoverImagePicker::openCurrent(std::string uid) {
  const std::optional<std::filesystem::path> file = co_await scope_.await([&] { return sources_.fileOf(uid); });
  // A cover whose file is not here opens the picker empty.
  if (!file) co_return;
  auto showing = showFile(*file);
  co_await scope_.await(std::move(showing));
}

void CoverImagePicker::pick() {
  if (busy_ || !sources_.pickImageFile) return;
  scope_.start(pickFile(), kCoverImageArea);
}

QCoro::Task<void> CoverImagePicker::pickFile() {
  const std::optional<std::filesystem::path> file = co_await scope_.await([&] { return sources_.pickImageFile(); });
  if (!file) co_return;
  auto showing = showFile(*file);
  co_await scope_.await(std::move(showing));
}

QCoro::Task<void> CoverImagePicker::showFile(std::filesystem::path file) {
  // A picture decoded after the picker closed goes with the dropped frame.
  QImage image = co_await scope_.await([&] { return runInBackground([file] { return decodePicture(file); }); });
  // A failed decode leaves the earlier picture and its framing in the area, where it can still be
  // used.
  if (image.isNull()) {
    unreadable_ = true;
  } else {
    unreadable_ = false;
    // Requested first, because setImage fits the new picture at once when a fit is pending.
    area_->requestFit();
    area_->setImage(std::move(image));
  }
  refresh();
}

void CoverImagePicker::use() {
  if (busy_ || area_->image().isNull()) return;
  // Set before the coroutine starts, so a second press cannot begin another write.
  busy_ = true;
  refresh();
  scope_.start(useImage(), kCoverImageArea);
}

QCoro::Task<void> CoverImagePicker::useImage() {
  // Picture, pan and width are taken before the await, since the user can still pan or zoom while
  // the file is being written.
  const QImage image = area_->image();
  const double frameWidth = area_->width();
  const QRectF source = CoverFraming::sourceRect(QSizeF(image.size()), frameWidth, area_->pan());
  const QSize output = CoverFraming::outputSize(source, frameWidth);
  // Milliseconds times 1000: a clock at 5000 gives cover_5000000.png, and no clock gives
  // cover_0.png.
  const std::int64_t micros = sources_.clock != nullptr ? sources_.clock->nowMs() * 1000 : 0;
  const std::filesystem::path target = sources_.tempFolder / ("cover_" + std::to_string(micros) + ".png");
  std::optional<std::filesystem::path> written;
  try {
    // Thrown into the handler below so that an empty selection ends like a failed write, logged
    // and with the buttons working again.
    if (source.isEmpty()) throw std::runtime_error("the frame shows no part of the picture");
    const std::string failure = co_await scope_.await([&] {
      return runInBackground([image, source, output, target] { return writeFramed(image, source, output, target); });
    });
    if (!failure.empty()) throw std::runtime_error(failure);
    written = target;
  } catch (const std::exception&) {
    DiagnosticLog::record(kCoverImageArea, std::current_exception());
  }
  // Cleared on both paths before refresh, which would otherwise leave the buttons without
  // handlers.
  busy_ = false;
  if (!written) {
    unreadable_ = true;
    refresh();
    co_return;
  }
  refresh();
  // Comes last and touches no member afterwards, because in CoverDialog this callback finishes the
  // dialog that holds the picker.
  if (done_) done_(*written);
}

}  // namespace vellumo
