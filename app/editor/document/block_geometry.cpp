#include "editor/document/block_geometry.h"

#include "editor/document/node_format.h"

namespace vellumo {
namespace {

struct Room {
  int lineHeight = 150;  // percent of the font's line
  qreal marker = 0;  // the column left of the text
  qreal top = BlockGeometry::kBlockTop;
  qreal bottom = 0;
  qreal right = 0;   // beyond the page padding
};

Room roomOf(const QTextBlockFormat& format) {
  using G = BlockGeometry;
  Room room;
  const auto kind = NodeKind(format.intProperty(NodeFormat::kKind));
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
        room.lineHeight = 130;
      } else if (type == QLatin1String("callout")) {
        room.marker = G::kCalloutInset + G::kCalloutIcon + G::kCalloutGap;
        room.top += G::kCalloutInset;
        room.bottom = G::kCalloutInset;
        room.right = G::kCalloutInset;
      } else if (type == QLatin1String("toggle")) {
        room.marker = G::kChevronSize + G::kChevronGap;
      } else if (type == QLatin1String("blockquote")) {
        room.marker = G::kQuoteBar + G::kQuoteGap;
      } else if (type == QLatin1String("code")) {
        room.lineHeight = 145;
        room.marker = G::kCodeInset;
        room.top += G::kCodeInset;
        room.bottom = G::kCodeInset;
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
  format.setLeftMargin(kPagePadding + indentOf(format) + room.marker);
  format.setRightMargin(kPagePadding + room.right);
  format.setTopMargin(room.top);
  format.setBottomMargin(room.bottom);
  format.setLineHeight(room.lineHeight, QTextBlockFormat::ProportionalHeight);
}

qreal BlockGeometry::markerLeft(const QTextBlock& block) {
  return kPagePadding + indentOf(block.blockFormat());
}

}  // namespace vellumo
