// BlockGeometry: the room each node takes around its text on the page.
//
// The margins of a node follow only from what the node is (its kind, its
// "blockType" and its depth), so they are set together with those and travel
// with them through undo and copied fragments. The painted layer of the view
// reads the same constants to place bullets, boxes and frames in that room.
// The line height is a proportion of the font, so it holds at every text
// size. Fonts and colours are not here: they are chosen at layout time.
#pragma once

#include <QTextBlock>
#include <QTextBlockFormat>

namespace vellumo {

struct BlockGeometry {
  static constexpr qreal kPagePadding = 20;   // left and right of every block
  static constexpr qreal kBlockTop = 4;       // above every block
  static constexpr qreal kHeadingTop = 12;    // above headings instead
  static constexpr qreal kIndentStep = 24;    // per depth level
  static constexpr qreal kMarkerWidth = 24;   // bullet or ordinal column
  static constexpr qreal kCheckArea = 48;     // height of a to-do's click area
  static constexpr qreal kCheckGap = 12;      // between the box and the text
  static constexpr qreal kLargestBox = 20;    // the check column fits the largest box
  static constexpr qreal kChevronSize = 22;
  static constexpr qreal kChevronGap = 6;
  static constexpr qreal kCalloutInset = 12;  // inner space of a callout box
  static constexpr qreal kCalloutIcon = 20;
  static constexpr qreal kCalloutGap = 8;
  static constexpr qreal kQuoteBar = 3;
  static constexpr qreal kQuoteGap = 13;
  static constexpr qreal kCodeInset = 12;
  // The text line a to-do centres against: 16 px at line height 1.5.
  static constexpr qreal kBaseLine = 24;
  // The stylesheet's text sizes at the normal text size, which the line
  // heights are measured against (a proportion holds at every text size).
  static constexpr qreal kBodySize = 16;
  static constexpr qreal kHeading1Size = 24;
  static constexpr qreal kHeading2Size = 20;
  static constexpr qreal kHeading3Size = 18;
  static constexpr qreal kCodeSize = 14;

  // Sets the margins of a node's block format from its own properties.
  static void apply(QTextBlockFormat& format);
  // The left edge of the block's marker column (bullet, box, chevron, bar or
  // callout frame) relative to the document's left edge.
  static qreal markerLeft(const QTextBlock& block);
};

}  // namespace vellumo
