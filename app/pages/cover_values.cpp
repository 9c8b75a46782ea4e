/*
 * Reads and writes prefixed cover values and computes how a picture is framed. For framing, fit
 * gives the starting pan, sourceRect turns a pan into a part of the picture, and outputSize sizes
 * that part. The calls belong to one view and need the same positive frame width.
 */
#include "pages/cover_values.h"

#include <algorithm>
#include <cmath>

#include "editor/view/annotation_colors.h"
#include "kits/fenwyk/fw_color.h"

namespace vellumo {
namespace {

// The value must carry the prefix: substr throws when the start lies past the end, so callers test
// isColor first.
std::string_view afterColorPrefix(std::string_view value) { return value.substr(ColorRef::kPrefix.size()); }

}  // namespace

std::optional<QColor> ColorRef::parseHex(std::string_view value) {
  // Names are turned away before resolving, so the brightness flag can be a fixed value.
  if (!isColor(value) || AnnotationColors::isNamed(afterColorPrefix(value))) return std::nullopt;
  return AnnotationColors::resolve(afterColorPrefix(value), false);
}

std::optional<AnnotationColor> ColorRef::annotationColor(std::string_view value) {
  if (!isColor(value)) return std::nullopt;
  return AnnotationColor::parse(afterColorPrefix(value));
}

std::optional<QColor> ColorRef::resolve(std::string_view value, bool dark) {
  if (!isColor(value)) return std::nullopt;
  return AnnotationColors::resolve(afterColorPrefix(value), dark);
}

std::string ColorRef::ofName(AnnotationColor color) { return std::string(kPrefix) + std::string(color.name()); }

std::string ColorRef::ofColor(const QColor& color) {
  return std::string(kPrefix) + kits::FwColor::fromArgb32(color.rgba()).toHex().toStdString();
}

std::optional<std::string> CoverValue::attachmentUid(std::string_view value) {
  // The prefix with nothing after it gives none, so a returned uid is never empty.
  if (!value.starts_with(kAttachmentPrefix) || value.size() == kAttachmentPrefix.size()) return std::nullopt;
  return std::string(value.substr(kAttachmentPrefix.size()));
}

double CoverFraming::coverScale(QSizeF image, double frameWidth) {
  if (image.width() <= 0 || image.height() <= 0) return 1;
  // The larger ratio fills both directions: an 800 × 400 picture in a 400 wide frame takes
  // max(0.5, 0.4) = 0.5 and shows at 400 × 200.
  return std::max(frameWidth / image.width(), kFrameHeight / image.height());
}

CoverFraming::Pan CoverFraming::fit(QSizeF image, double frameWidth) {
  const double c = coverScale(image, frameWidth);
  // For that picture dx is 0 and dy is 100 + (160 - 200) / 2 = 80, so 20 units overhang above and
  // below.
  return {1, (frameWidth - image.width() * c) / 2, kMargin + (kFrameHeight - image.height() * c) / 2};
}

QRectF CoverFraming::sourceRect(QSizeF image, double frameWidth, const Pan& pan) {
  // Undoes the pan and then the scale, so pan.scale must not be zero. The example's starting pan
  // gives y = (100 - 80) / 0.5 = 40 and a part of 800 × 320.
  const double s = pan.scale * coverScale(image, frameWidth);
  const QRectF frame((0 - pan.dx) / s, (kMargin - pan.dy) / s, frameWidth / s, kFrameHeight / s);
  return frame.intersected(QRectF(QPointF(0, 0), image));
}

QSize CoverFraming::outputSize(const QRectF& source, double frameWidth) {
  const double width = std::clamp(source.width(), 1.0, double(kMaxOutputWidth));
  // The height follows the clamped width: with a 400 wide frame, a part 4000 wide becomes 1600 ×
  // 640.
  const double height = std::max(1.0, kFrameHeight * width / frameWidth);
  return {int(std::lround(width)), int(std::lround(height))};
}

}  // namespace vellumo
