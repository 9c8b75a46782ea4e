// BlockDecorations: what the page paints around the text of its blocks.
//
// Under the text: code block backgrounds, callout boxes and the flash of a
// revealed block. Over it: bullets, ordinals, to-do boxes, toggle chevrons,
// quote bars and callout icons, and the placeholder of an empty page. Only
// the blocks inside the visible rectangle are visited; hidden blocks (under
// a collapsed toggle) are skipped. All rectangles are document coordinates.
#pragma once

#include <optional>

#include <QPainter>
#include <QRectF>
#include <QTextBlock>
#include <QTextDocument>

#include "editor/view/page_stylesheet.h"

namespace vellumo {

struct DecorationState {
  const PageStylesheet& sheet;
  double boxSize = 20;
  std::optional<QString> flashedNode;  // whole-block flash
  double flashOpacity = 0;             // 0..1 while it fades
  QString placeholder;                 // drawn when the page is one empty paragraph
};

struct BlockDecorations {
  static constexpr qreal kBulletSize = 6;
  static constexpr qreal kCalloutRadius = 8;
  static constexpr qreal kCalloutBorder = 1.5;
  static constexpr qreal kFlashRadius = 4;
  static constexpr qreal kBoxRadius = 4;

  static void paintUnder(QPainter& painter, const QTextDocument& document, const QRectF& visible,
                         const DecorationState& state);
  static void paintOver(QPainter& painter, const QTextDocument& document, const QRectF& visible,
                        const DecorationState& state);

  // The first text line of a block, or its laid-out box when it has none.
  static QRectF firstLine(const QTextBlock& block);
  // The box drawn behind a callout or code block (empty for other blocks),
  // in document coordinates.
  static QRectF frameOf(const QTextBlock& block);
  // The 48 px high area a click in toggles a to-do.
  static QRectF checkArea(const QTextBlock& block, double boxSize);
  static QRectF chevronRect(const QTextBlock& block);
  // The number a numbered item shows: one more than the previous numbered
  // item at its depth, counting across deeper blocks, else 1.
  static int ordinalOf(const QTextBlock& block);
  static bool isPlaceholderShown(const QTextDocument& document);
};

}  // namespace vellumo
