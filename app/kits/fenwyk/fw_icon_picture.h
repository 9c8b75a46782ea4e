// FwIconPicture: drawing a kit icon, tinted with one colour.
//
// A picture is an icon with an optional width and height, a colour and the
// configuration it is drawn under. Drawing picks the asset (the small drawing
// at 16 points and below when adaptive icons are on and one exists), fits it
// into the box keeping its aspect ratio, centred and clipped, and replaces
// its colour by source-in blending. `vector` renders the SVG on every draw;
// `raster` draws a cached image per (asset, pixel size, colour).
// Needs a QGuiApplication; UI thread only.
#pragma once
#include <QtCore/QRectF>
#include <QtGui/QImage>
#include <optional>

#include "kits/fenwyk/fw_color.h"
#include "kits/fenwyk/fw_config.h"
#include "kits/fenwyk/fw_icons.h"

class QPainter;

namespace vellumo::kits {

struct FwIconPicture {
  FwIcons icon = FwIcons::close;
  std::optional<double> width, height;
  FwColor color;
  bool adaptiveIcons = false;
  FwIconRendering rendering = FwIconRendering::raster;

  // The theme icon colour and the configuration of `context`, no size.
  static FwIconPicture picture(const QObject* context, FwIcons icon);
  // The same picture (asset, width, height) in another colour and setup.
  static FwIconPicture recolor(FwColor color, const FwIconPicture& picture, bool adaptiveIcons,
                               FwIconRendering rendering);

  // The size used to choose the drawing: the explicit size, else the larger
  // of width and height, else whichever is known; absent when neither is.
  std::optional<double> choiceSize(std::optional<double> explicitSize = std::nullopt) const;
  // The asset path drawn for that size ("assets/icons16/..." or "assets/icons/...").
  QString assetPath(std::optional<double> explicitSize = std::nullopt) const;

  // Paints into `box` (logical pixels); `explicitSize` as for choiceSize.
  void paint(QPainter& painter, const QRectF& box, std::optional<double> explicitSize = std::nullopt) const;
  // The tinted image of this picture at `pixelSize` (device pixels).
  QImage render(QSize pixelSize, std::optional<double> explicitSize = std::nullopt) const;

  // Empties the raster cache (theme switches recolour everything anyway).
  static void clearCache();

  friend bool operator==(const FwIconPicture&, const FwIconPicture&) = default;
};

// The image one control last drew of its picture, drawn again as it was
// while the picture, its box's pixel size and the explicit size stay the
// same: a control drawn again unchanged (an icon button beside a line of
// text, drawn with every key typed on that line) renders nothing anew.
class FwIconMemo {
 public:
  // As FwIconPicture::paint.
  void paint(QPainter& painter, const FwIconPicture& picture, const QRectF& box,
             std::optional<double> explicitSize = std::nullopt);

 private:
  struct Drawn {
    FwIconPicture picture;
    QSize pixels;
    std::optional<double> explicitSize;
    friend bool operator==(const Drawn&, const Drawn&) = default;
  };
  std::optional<Drawn> drawn_;
  QImage image_;
};

}  // namespace vellumo::kits
