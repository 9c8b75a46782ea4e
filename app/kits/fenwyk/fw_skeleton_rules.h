// The loading skeleton's rules that need no window: how large a block is in
// the space it is offered, and where the shared highlight stands.
#pragma once
#include <QtCore/QSizeF>
#include <chrono>
#include <limits>
#include <optional>

#include "kits/fenwyk/fw_color.h"

namespace vellumo::kits {

// The space a parent offers a child: the smallest and largest sizes it
// accepts; an unbounded largest extent is infinity.
struct FwOfferedSize {
  QSizeF min, max;
  static constexpr double kUnbounded = std::numeric_limits<double>::infinity();
};

struct FwSkeletonRules {
  static constexpr std::chrono::milliseconds kPeriod{1500};
  static constexpr double kRadius = 4;
  // Both colours of a block outside any skeleton.
  static constexpr FwColor kOutsideColor = FwColor::rgb(0xE0E0E0);

  // The given width clamped to the offered widths; without one, the
  // largest offered width when it is finite, else the smallest. The height
  // clamped to the offered heights.
  static QSizeF blockSize(std::optional<double> width, double height, const FwOfferedSize& offered);

  // The highlight band across a skeleton box `boxWidth` wide at animation
  // value t (0..1): its centre and half-width in the box's coordinates. It
  // enters from beyond the left edge and leaves beyond the right one, so
  // each period starts and ends with the blocks in the base colour.
  struct Band {
    double centre, halfWidth;
  };
  static Band highlightBand(double t, double boxWidth);
};

}  // namespace vellumo::kits
