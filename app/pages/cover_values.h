// Cover values: "att:" + an attachment uid (an image cover) or "color:" + a
// colour value (an annotation colour name or "#" and six hex digits).
//
// ColorRef reads and writes the "color:" form; CoverFraming is the
// arithmetic of framing a picture into the cover's proportions before it is
// stored as PNG.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QColor>
#include <QRectF>
#include <QSize>
#include <QString>

#include "model/blocks/annotation_color.h"

namespace vellumo {

struct ColorRef {
  static constexpr std::string_view kPrefix = "color:";

  static bool isColor(std::string_view value) { return value.starts_with(kPrefix); }
  // Only the hex reading, or only the annotation reading, of a reference.
  static std::optional<QColor> parseHex(std::string_view value);
  static std::optional<AnnotationColor> annotationColor(std::string_view value);
  // The colour to draw; values without the prefix give none.
  static std::optional<QColor> resolve(std::string_view value, bool dark);
  static std::string ofName(AnnotationColor color);
  // "color:" + "#" and six upper-case hex digits (alpha dropped).
  static std::string ofColor(const QColor& color);
};

struct CoverValue {
  static constexpr std::string_view kAttachmentPrefix = "att:";
  // The attachment uid of an image cover, none for any other value.
  static std::optional<std::string> attachmentUid(std::string_view value);
  static std::string ofAttachment(std::string_view uid) { return std::string(kAttachmentPrefix) + std::string(uid); }
};

// The framing view's numbers. The frame is the area's width × 160 with 100
// above and below it; the picture is first shown at its cover size, the
// smallest size that covers the frame, centred on it.
struct CoverFraming {
  static constexpr double kFrameHeight = 160;
  static constexpr double kMargin = 100;
  static constexpr double kAreaHeight = kMargin + kFrameHeight + kMargin;
  static constexpr int kMaxOutputWidth = 1600;

  struct Pan {
    double scale = 1;  // the view's zoom on top of the cover scale
    double dx = 0;
    double dy = 0;
  };

  static double coverScale(QSizeF image, double frameWidth);
  // The translation that centres the cover-sized picture on the frame.
  static Pan fit(QSizeF image, double frameWidth);
  // The part of the picture inside the frame, in its pixels, clipped to it.
  static QRectF sourceRect(QSizeF image, double frameWidth, const Pan& pan);
  // The PNG's size for that part: its width held to 1..1600, the height in
  // the frame's proportion, at least 1.
  static QSize outputSize(const QRectF& source, double frameWidth);
};

}  // namespace vellumo
