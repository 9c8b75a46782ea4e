/*
 * Paints the marks around block text in two passes that share one walk over the visible blocks.
 * paintUnder fills flashes, code backgrounds and callout boxes, and paintOver adds markers and the
 * placeholder. Positions come from the laid-out lines through firstLine and lastLine, with the
 * block's bounding box standing in when it has no lines. Nothing is kept between paints: types and
 * properties are read anew from the block formats, and the numbers of ordered items are cached for
 * one pass only.
 */
#include "editor/ui/block_decorations.h"

#include <algorithm>

#include <QAbstractTextDocumentLayout>
#include <QHash>
#include <QPainterPath>
#include <QTextLayout>
#include <nlohmann/json.hpp>

#include "editor/document/block_geometry.h"
#include "editor/document/document_nodes.h"
#include "editor/ui/layout_pacer.h"
#include "editor/ui/page_icon_painter.h"
#include "editor/view/annotation_colors.h"
#include "json/stored_json.h"
#include "kits/fenwyk/fw_icon_picture.h"
#include "kits/fenwyk/fw_icons.h"

namespace vellumo {
namespace {

using G = BlockGeometry;

QString typeOf(const QTextBlock& block) { return block.blockFormat().stringProperty(NodeFormat::kBlockType); }

// Callers use contains() and value() on the result. value() throws on JSON that is not an object,
// so anything else becomes an empty object here.
nlohmann::ordered_json propsOf(const QTextBlock& block) {
  auto props =
      StoredJson::read(block.blockFormat().stringProperty(NodeFormat::kProps).toStdString());
  return props.is_object() ? props : nlohmann::ordered_json::object();
}

QRectF lastLine(const QTextBlock& block) {
  const QTextLayout* layout = block.layout();
  if (layout == nullptr || layout->lineCount() == 0) return BlockDecorations::firstLine(block);
  // Line rectangles are relative to the block's layout, and its position turns them into document
  // coordinates.
  return layout->lineAt(layout->lineCount() - 1).rect().translated(layout->position());
}

// An invalid block counts as unframed, so insetTowards can pass on the missing neighbour of the
// first or last block.
bool isFramed(const QTextBlock& block) {
  if (!block.isValid() || DocumentNodes::kindOf(block) != NodeKind::paragraph) return false;
  const QString type = typeOf(block);
  return type == QLatin1String("code") || type == QLatin1String("callout");
}

// Skips hidden blocks, so the frames on both sides of a collapsed part are measured against each
// other. The result is invalid when no visible block is left in that direction.
QTextBlock visibleNeighbour(QTextBlock block, bool after) {
  do {
    block = after ? block.next() : block.previous();
  } while (block.isValid() && !block.isVisible());
  return block;
}

// The inset of a frame towards a neighbour that has a frame too: the layout
// gives two blocks the larger of their margins, not both, so two frames
// share that room and keep a block's gap between them.
qreal insetTowards(const QTextBlock& block, bool after, qreal inset) {
  const QTextBlock neighbour = visibleNeighbour(block, after);
  if (!isFramed(neighbour)) return inset;
  const qreal room = after ? BlockDecorations::firstLine(neighbour).top() - lastLine(block).bottom()
                           : BlockDecorations::firstLine(block).top() - lastLine(neighbour).bottom();
  // Each frame gets half of the room beyond the block gap. With 20 between the lines, a gap of 4
  // and an inset of 12, that is (20 - 4) / 2 = 8. Room smaller than the gap gives 0, and plenty of
  // room gives no more than the full inset.
  return std::clamp((room - G::kBlockTop) / 2, 0.0, inset);
}

// The box behind a callout or code block: from the marker column to the
// page's right padding, the inset around its lines.
QRectF frameOf(const QTextBlock& block, const QTextDocument& document, qreal inset) {
  const qreal left = G::markerLeft(block);
  const qreal right = document.textWidth() - G::kPagePadding;
  return QRectF(QPointF(left, BlockDecorations::firstLine(block).top() - insetTowards(block, false, inset)),
                QPointF(right, lastLine(block).bottom() + insetTowards(block, true, inset)));
}

template <typename Visit>
void forVisibleBlocks(const QTextDocument& document, const QRectF& visible, Visit visit) {
  auto* layout = document.documentLayout();
  for (QTextBlock block = LayoutPacer::firstBlockReaching(document, visible.top()); block.isValid();
       block = block.next()) {
    if (!block.isVisible()) continue;
    const QRectF box = layout->blockBoundingRect(block);
    // Blocks come in document order, so once one starts below the visible part no later one can be
    // inside it.
    if (box.top() > visible.bottom()) break;
    visit(block);
    // The block that reaches the bottom is the last one asked for.
    if (box.bottom() >= visible.bottom()) break;
  }
}

void paintCheckBox(QPainter& painter, const QRectF& area, double boxSize, bool complete, const PageStylesheet& sheet) {
  // The box is centred on the height of the click area but starts at its left edge, which leaves
  // the rest of the area's width as a gap before the text.
  const QRectF box(area.left(), area.center().y() - boxSize / 2, boxSize, boxSize);
  const QColor text = sheet.textColor();
  if (complete) {
    QPainterPath path;
    path.addRoundedRect(box, BlockDecorations::kBoxRadius, BlockDecorations::kBoxRadius);
    painter.fillPath(path, text);
    // The tick grows with the box but never gets thinner than 1.5: a box of 20 gives a pen of 2,
    // with the corners at (5, 10.4), (8.6, 14) and (15.2, 6.4) inside the box.
    QPen tick(sheet.backgroundColor(), std::max(1.5, boxSize / 10));
    tick.setCapStyle(Qt::RoundCap);
    tick.setJoinStyle(Qt::RoundJoin);
    painter.setPen(tick);
    const QPointF a(box.left() + boxSize * 0.25, box.top() + boxSize * 0.52);
    const QPointF b(box.left() + boxSize * 0.43, box.top() + boxSize * 0.70);
    const QPointF c(box.left() + boxSize * 0.76, box.top() + boxSize * 0.32);
    painter.drawPolyline(std::array<QPointF, 3>{a, b, c}.data(), 3);
  } else {
    painter.setPen(QPen(text, 1.5));
    painter.setBrush(Qt::NoBrush);
    // A stroke is centred on its path, so moving the path in by half of the 1.5 pen keeps the
    // outline within the box.
    painter.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), BlockDecorations::kBoxRadius,
                            BlockDecorations::kBoxRadius);
  }
}

// Draws the mark that belongs to the block's kind. The ordinals map holds the numbers painted so
// far in this pass, keyed by block number, so a long run of items is not walked back again for
// each of them. It relies on blocks being visited from top to bottom.
void paintMarker(QPainter& painter, const QTextBlock& block, const DecorationState& state, QHash<int, int>& ordinals) {
  const PageStylesheet& sheet = state.sheet;
  const QRectF line = BlockDecorations::firstLine(block);
  const qreal left = G::markerLeft(block);
  const QColor text = sheet.textColor();
  switch (DocumentNodes::kindOf(block)) {
    case NodeKind::listItem: {
      const QRectF column(left, line.top(), G::kMarkerWidth, line.height());
      if (block.blockFormat().boolProperty(NodeFormat::kOrdered)) {
        // Only the block directly before can hand its number on, and only as an ordered item of
        // the same depth: after a painted 7 this one is 8. Before the first block there is no
        // valid block, whose number -1 is never in the map.
        const auto known = ordinals.constFind(block.previous().blockNumber());
        int ordinal = 1;
        if (known != ordinals.constEnd() && DocumentNodes::depthOf(block.previous()) == DocumentNodes::depthOf(block) &&
            DocumentNodes::kindOf(block.previous()) == NodeKind::listItem &&
            block.previous().blockFormat().boolProperty(NodeFormat::kOrdered)) {
          ordinal = *known + 1;
        } else {
          // The full count is needed for the first ordered item in view, and also when a hidden
          // block, a deeper block or one of another kind stands directly before this one.
          ordinal = BlockDecorations::ordinalOf(block);
        }
        ordinals.insert(block.blockNumber(), ordinal);
        painter.setFont(sheet.blockStyle(block).font);
        painter.setPen(text);
        painter.drawText(column.adjusted(0, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(ordinal) + QLatin1Char('.'));
      } else {
        const qreal size = BlockDecorations::kBulletSize;
        painter.setPen(Qt::NoPen);
        painter.setBrush(text);
        const int depth = DocumentNodes::depthOf(block);
        const QRectF dot(column.center().x() - size / 2 - 3, column.center().y() - size / 2, size, size);
        // Bullets alternate filled disc, ring and square with depth.
        if (depth % 3 == 0) {
          painter.drawEllipse(dot);
        } else if (depth % 3 == 1) {
          painter.setBrush(Qt::NoBrush);
          painter.setPen(QPen(text, 1.2));
          // Moved in by half of the 1.2 pen, so the ring is no larger than the filled disc.
          painter.drawEllipse(dot.adjusted(0.6, 0.6, -0.6, -0.6));
        } else {
          painter.drawRect(dot.adjusted(0.5, 0.5, -0.5, -0.5));
        }
      }
      break;
    }
    case NodeKind::task:
      paintCheckBox(painter, BlockDecorations::checkArea(block, state.boxSize), state.boxSize,
                    block.blockFormat().boolProperty(NodeFormat::kComplete), sheet);
      break;
    case NodeKind::paragraph: {
      const QString type = typeOf(block);
      if (type == QLatin1String("toggle")) {
        // The comparison is with the JSON value true. A missing key, a number or a string leaves
        // the toggle open.
        const bool collapsed = propsOf(block).value("collapsed", nlohmann::ordered_json(false)) == true;
        kits::FwIconPicture{.icon = collapsed ? kits::FwIcons::chevronRight : kits::FwIcons::chevronDown,
                            .width = G::kChevronSize,
                            .height = G::kChevronSize,
                            .color = kits::FwColor::fromArgb32(text.rgba())}
            .paint(painter, BlockDecorations::chevronRect(block));
      } else if (type == QLatin1String("blockquote")) {
        // The bar runs from the top of the first line to the bottom of the last, so it covers a
        // quote that wraps.
        painter.fillRect(QRectF(left, line.top(), G::kQuoteBar, lastLine(block).bottom() - line.top()), text);
      } else if (type == QLatin1String("callout")) {
        const auto props = propsOf(block);
        // The key is tested before it is read, since operator[] on a const JSON object must not be
        // given a missing key.
        const QString icon = props.contains("icon") && props["icon"].is_string()
                                 ? QString::fromStdString(props["icon"].get<std::string>())
                                 : QStringLiteral("emoji:\U0001F4A1");
        // Centred on the first line and then set 2 px lower.
        const QRectF square(left + G::kCalloutInset, line.top() + (line.height() - G::kCalloutIcon) / 2 + 2,
                            G::kCalloutIcon, G::kCalloutIcon);
        PageIconPainter::paint(painter, square, icon, std::nullopt, text);
      }
      break;
    }
    case NodeKind::embed:
    case NodeKind::horizontalRule:
      break;
  }
}

}  // namespace

QRectF BlockDecorations::frameOf(const QTextBlock& block) {
  if (!isFramed(block) || block.document() == nullptr) return {};
  const qreal inset = typeOf(block) == QLatin1String("code") ? G::kCodeInset : G::kCalloutInset;
  // The qualified name is needed: inside this class a plain frameOf finds the static member, not
  // the helper with three parameters.
  return vellumo::frameOf(block, *block.document(), inset);
}

QRectF BlockDecorations::firstLine(const QTextBlock& block) {
  const QTextLayout* layout = block.layout();
  // A block without laid-out lines has no line to measure. The block must belong to a document,
  // because the fallback asks the document's layout.
  if (layout == nullptr || layout->lineCount() == 0) {
    return block.document()->documentLayout()->blockBoundingRect(block);
  }
  return layout->lineAt(0).rect().translated(layout->position());
}

QRectF BlockDecorations::checkArea(const QTextBlock& block, double boxSize) {
  const QRectF line = firstLine(block);
  // The area is as wide as the box plus its gap and is centred on the first line, so in a task of
  // several lines the box stays beside the first one.
  return QRectF(G::markerLeft(block), line.center().y() - G::kCheckArea / 2, G::kCheckGap + boxSize, G::kCheckArea);
}

QRectF BlockDecorations::chevronRect(const QTextBlock& block) {
  const QRectF line = firstLine(block);
  return QRectF(G::markerLeft(block), line.center().y() - G::kChevronSize / 2, G::kChevronSize, G::kChevronSize);
}

// Walks back until a shallower block, or one at the same depth that is not an ordered item, ends
// the list. For an ordered item, a deeper bullet and another ordered item, the last one passes
// over the bullet, counts the first item and gets 2. The cost grows with the length of the list,
// which is why paintMarker caches.
int BlockDecorations::ordinalOf(const QTextBlock& block) {
  const int depth = DocumentNodes::depthOf(block);
  int ordinal = 1;
  for (QTextBlock previous = block.previous(); previous.isValid(); previous = previous.previous()) {
    const int previousDepth = DocumentNodes::depthOf(previous);
    if (previousDepth > depth) continue;
    if (previousDepth < depth || DocumentNodes::kindOf(previous) != NodeKind::listItem ||
        !previous.blockFormat().boolProperty(NodeFormat::kOrdered)) {
      break;
    }
    ++ordinal;
  }
  return ordinal;
}

bool BlockDecorations::isPlaceholderShown(const QTextDocument& document) {
  if (document.blockCount() != 1) return false;
  const QTextBlock only = document.firstBlock();
  // A block's length includes its closing separator, so an empty paragraph has length 1.
  return DocumentNodes::kindOf(only) == NodeKind::paragraph && only.length() <= 1;
}

void BlockDecorations::paintUnder(QPainter& painter, const QTextDocument& document, const QRectF& visible,
                                  const DecorationState& state) {
  const PageStylesheet& sheet = state.sheet;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  forVisibleBlocks(document, visible, [&](const QTextBlock& block) {
    // The flash is painted before the kind is tested, so it works for list items, tasks and embeds
    // too, and it lies below a code or callout box.
    if (state.flashedNode && state.flashOpacity > 0 && DocumentNodes::idOf(block) == *state.flashedNode) {
      QColor flash = AnnotationColors::flash(sheet.key().dark);
      flash.setAlphaF(float(state.flashOpacity));
      QRectF box = document.documentLayout()->blockBoundingRect(block);
      // The flash spans from the marker column to the page's right padding, with 4 px more on each
      // side, whatever the width of the block's own box.
      box.setLeft(G::markerLeft(block) - 4);
      box.setRight(document.textWidth() - G::kPagePadding + 4);
      QPainterPath path;
      path.addRoundedRect(box, kFlashRadius, kFlashRadius);
      painter.fillPath(path, flash);
    }
    // Code and callout are types of paragraph, so other kinds have nothing more to paint here.
    if (DocumentNodes::kindOf(block) != NodeKind::paragraph) return;
    const QString type = typeOf(block);
    if (type == QLatin1String("code")) {
      QPainterPath path;
      path.addRoundedRect(BlockDecorations::frameOf(block), 6, 6);
      painter.fillPath(path, sheet.mutedSurface());
    } else if (type == QLatin1String("callout")) {
      const auto props = propsOf(block);
      const auto color = props.contains("color") && props["color"].is_string()
                             ? AnnotationColors::resolve(props["color"].get<std::string>(), sheet.key().dark)
                             : std::nullopt;
      // A color is present only when the property was a string, so the test before && also guards
      // the second read of it.
      const bool named = color && AnnotationColors::isNamed(props["color"].get<std::string>());
      QPainterPath path;
      const QRectF frame = BlockDecorations::frameOf(block);
      if (named) {
        path.addRoundedRect(frame, kCalloutRadius, kCalloutRadius);
        painter.fillPath(path, *color);
      } else {
        const qreal half = kCalloutBorder / 2;
        // The border is 1.5 wide and centred on its path; moving the path in by 0.75 keeps its
        // outer edge on the frame, where a filled callout ends as well.
        path.addRoundedRect(frame.adjusted(half, half, -half, -half), kCalloutRadius, kCalloutRadius);
        painter.strokePath(path, QPen(sheet.textColor(), kCalloutBorder));
      }
    }
  });
  painter.restore();
}

void BlockDecorations::paintOver(QPainter& painter, const QTextDocument& document, const QRectF& visible,
                                 const DecorationState& state) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // Starts empty for each paint, because an edit may have renumbered the items since the last one.
  QHash<int, int> ordinals;
  forVisibleBlocks(document, visible, [&](const QTextBlock& block) { paintMarker(painter, block, state, ordinals); });
  if (!state.placeholder.isEmpty() && isPlaceholderShown(document)) {
    const QTextBlock only = document.firstBlock();
    const QRectF line = firstLine(only);
    QFont font = state.sheet.baseFont();
    painter.setFont(font);
    painter.setPen(state.sheet.secondaryTextColor());
    // Begins at the block's left margin and uses the first line's height, so the hint stands where
    // typed text will appear.
    painter.drawText(QRectF(only.blockFormat().leftMargin(), line.top(), document.textWidth(), line.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, state.placeholder);
  }
  painter.restore();
}

}  // namespace vellumo
