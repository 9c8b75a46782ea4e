#include "editor/document/block_geometry.h"

#include <cmath>

#include "editor/document/node_format.h"

namespace vellumo {
namespace {

// Qt sets a proportional line height against the font's own line (what the
// font reaches above and below its baseline, rounded up to whole pixels);
// the stylesheet's heights are multiples of the text size. The kit's fonts
// (Noto Sans and Noto Sans Mono) reach 1.069 above and 0.293 below per
// pixel of size.
constexpr qreal kFontLine = 1.362;

// The proportion that spaces lines of `size` pixels `multiple` times their
// size apart.
qreal lineProportion(qreal size, qreal multiple) { return 100 * multiple * size / std::ceil(kFontLine * size); }

struct Room {
  qreal lineHeight = lineProportion(BlockGeometry::kBodySize, 1.5);  // percent of the font's line
  qreal marker = 0;  // the column left of the text
  qreal top = BlockGeometry::kBlockTop;
  qreal bottom = 0;
  qreal right = 0;   // beyond the page padding
};

Room roomOf(const QTextBlockFormat& format) {
  using G = BlockGeometry;
  Room room;
  const auto kind =
      format.hasProperty(NodeFormat::kKind) ? NodeKind(format.intProperty(NodeFormat::kKind)) : NodeKind::paragraph;
  const QString type = format.stringProperty(NodeFormat::kBlockType);
  switch (kind) {
    case NodeKind::listItem:
      room.marker = G::kMarkerWidth;
      break;
    case NodeKind::task:
      room.marker = G::kLargestBox + G::kCheckGap;
      // The text line sits in the middle of the 48 px check area.
      room.top += (G::kCheckArea - G::kBaseLine) / 2;
      room.bottom = (G::kCheckArea - G::kBaseLine) / 2;
      break;
    case NodeKind::paragraph:
      if (type.startsWith(QLatin1String("header"))) {
        room.top = G::kHeadingTop;
        const qreal size = type == QLatin1String("header1")   ? G::kHeading1Size
                           : type == QLatin1String("header2") ? G::kHeading2Size
                                                              : G::kHeading3Size;
        room.lineHeight = lineProportion(size, 1.3);
      } else if (type == QLatin1String("callout")) {
        room.marker = G::kCalloutInset + G::kCalloutIcon + G::kCalloutGap;
        room.top += G::kCalloutInset;
        // The frame's inset and a block's gap below it: the layout gives
        // the next block the larger of the two margins, not both.
        room.bottom = G::kCalloutInset + G::kBlockTop;
        room.right = G::kCalloutInset;
      } else if (type == QLatin1String("toggle")) {
        room.marker = G::kChevronSize + G::kChevronGap;
      } else if (type == QLatin1String("blockquote")) {
        room.marker = G::kQuoteBar + G::kQuoteGap;
      } else if (type == QLatin1String("code")) {
        room.lineHeight = lineProportion(G::kCodeSize, 1.45);
        room.marker = G::kCodeInset;
        room.top += G::kCodeInset;
        room.bottom = G::kCodeInset + G::kBlockTop;
        room.right = G::kCodeInset;
      }
      break;
    case NodeKind::embed:
    case NodeKind::horizontalRule:
      // The object's own height is the line: no extra leading.
      room.lineHeight = 100;
      break;
  }
  return room;
}

qreal indentOf(const QTextBlockFormat& format) {
  return BlockGeometry::kIndentStep * format.intProperty(NodeFormat::kIndent);
}

}  // namespace

void BlockGeometry::apply(QTextBlockFormat& format) {
  const Room room = roomOf(format);
  // Qt's layout reads these of every block it passes after an edit (the
  // line height several times a line) and finds a property by going through
  // them in the order they were set: they come first, the line height at
  // the front, and a margin of 0 is left out. The node's own properties
  // follow.
  QTextBlockFormat laid;
  laid.setProperty(QTextFormat::LineHeightType, int(QTextBlockFormat::ProportionalHeight));
  laid.setProperty(QTextFormat::LineHeight, room.lineHeight);
  laid.setTopMargin(room.top);
  laid.setLeftMargin(kPagePadding + indentOf(format) + room.marker);
  laid.setRightMargin(kPagePadding + room.right);
  if (room.bottom != 0) laid.setBottomMargin(room.bottom);
  const auto properties = format.properties();
  for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
    switch (it.key()) {
      case QTextFormat::LineHeightType:
      case QTextFormat::LineHeight:
      case QTextFormat::BlockTopMargin:
      case QTextFormat::BlockLeftMargin:
      case QTextFormat::BlockRightMargin:
      case QTextFormat::BlockBottomMargin:
        break;
      default:
        laid.setProperty(it.key(), it.value());
    }
  }
  format = laid;
}

qreal BlockGeometry::markerLeft(const QTextBlock& block) {
  return kPagePadding + indentOf(block.blockFormat());
}

}  // namespace vellumo
