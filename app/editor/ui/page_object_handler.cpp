/*
 * Gives the text layout a size for each mention and embed object, then draws the object into the
 * box the layout made from that size. The two steps are separate calls that share only constants,
 * fonts and type names, so the branches of embedSize and drawEmbed have to stay in step. Page
 * titles are asked for through the callbacks at each call, not stored with the text. Chip sizes
 * and drawn titles are cached for one stylesheet, and each cache is emptied when it is next used
 * under another.
 */
#include "editor/ui/page_object_handler.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <nlohmann/json.hpp>

#include "editor/document/node_format.h"
#include "editor/ui/page_icon_painter.h"
#include "json/stored_json.h"
#include "kits/fenwyk/fw_icons.h"

namespace vellumo {
namespace {

QString embedTypeOf(const QTextBlock& block) { return block.blockFormat().stringProperty(NodeFormat::kEmbedType); }

// Used for both measuring and drawing a chip, so the text fits the width reserved for it.
QFont chipFont(const PageStylesheet& sheet, const QTextBlock& block) {
  QFont font = sheet.blockStyle(block).font;
  font.setWeight(QFont::Medium);
  return font;
}

}  // namespace

PageObjectHandler::PageObjectHandler(const PageStyler& styler, const PageEditorCallbacks& callbacks,
                                     const PageEditorTexts& texts)
    : styler_(styler), callbacks_(callbacks), texts_(texts) {}

// Handlers are held by the document's layout, not by the document: if the document is given
// another layout, this has to be called again.
void PageObjectHandler::registerWith(QTextDocument& document) {
  auto* layout = document.documentLayout();
  for (int type : {NodeFormat::kMentionObject, NodeFormat::kEmbedObject}) layout->registerHandler(type, this);
}

// The checks run in this order because the JSON value is const: indexing a missing key is not
// allowed there, and indexing something that is not an object throws.
std::optional<std::string> PageObjectHandler::linkedPageOf(const QTextBlock& block) {
  if (embedTypeOf(block) != QLatin1String("pageLink")) return std::nullopt;
  const auto props =
      StoredJson::read(block.blockFormat().stringProperty(NodeFormat::kProps).toStdString());
  if (!props.is_object() || !props.contains("page") || !props["page"].is_string()) return std::nullopt;
  return props["page"].get<std::string>();
}

// No readable link, no title callback and no title for the uid all end as the deleted-page text
// with false. An empty title still means that the page exists, and shows as untitled.
std::pair<QString, bool> PageObjectHandler::pageLinkText(const QTextBlock& block) const {
  const auto uid = linkedPageOf(block);
  const std::optional<std::string> title = uid && callbacks_.titleOf ? callbacks_.titleOf(*uid) : std::nullopt;
  if (!title) return {texts_.spoken.deletedPage, false};
  return {title->empty() ? texts_.spoken.untitled : QString::fromStdString(*title), true};
}

QString PageObjectHandler::mentionTitle(const QTextFormat& format) const {
  const std::string uid = format.stringProperty(NodeFormat::kMentionUid).toStdString();
  return BlockSpokenText::mentionTitle(callbacks_.titleOf ? callbacks_.titleOf(uid) : std::nullopt, texts_.spoken);
}

// A mention is as wide as its title plus the padding on both sides, so a title of 50 gives a chip
// of 58. Its height is the ascent alone, since the object stands on the baseline. An embed takes
// the full width left between its block's margins.
QSizeF PageObjectHandler::intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) {
  const QTextBlock block = document->findBlock(position);
  if (format.objectType() == NodeFormat::kMentionObject) {
    const PageStylesheet& sheet = styler_.stylesheet();
    // The entries' own key names the block's look and the title but not the stylesheet, so sizes
    // from another stylesheet have to go before the lookup.
    if (!chipSizesFor_ || !(*chipSizesFor_ == sheet.key())) {
      chipSizes_.clear();
      chipSizesFor_ = sheet.key();
    }
    const QString title = mentionTitle(format);
    // With the title in the key, a renamed page is measured afresh; the entry for its old title
    // stays until the stylesheet changes.
    const QString key = PageStylesheet::styleKeyOf(block) + QChar(u'\n') + title;
    if (const auto known = chipSizes_.constFind(key); known != chipSizes_.constEnd()) return known.value();
    const QFontMetricsF metrics(chipFont(sheet, block));
    const QSizeF size(metrics.horizontalAdvance(title) + 2 * kChipPadding, metrics.ascent());
    chipSizes_.insert(key, size);
    return size;
  }
  const QTextBlockFormat blockFormat = block.blockFormat();
  // A text width of 600 with margins of 24 and 0 gives 576. A document without a set width reports
  // -1, which the lower bound turns into 1.
  const qreal width = std::max<qreal>(document->textWidth() - blockFormat.leftMargin() - blockFormat.rightMargin(), 1);
  return embedSize(block, width);
}

// Heights here are the content plus 4 above and 4 below. A divider is 2 * 12 + 1 = 25, so 33 in
// all; a page link with a line spacing of 20 is 12 + 22 = 34, so 42, the icon being taller than
// the text.
QSizeF PageObjectHandler::embedSize(const QTextBlock& block, qreal width) const {
  const QString type = embedTypeOf(block);
  qreal inner = kAttachmentSlot;
  if (type == QLatin1String("divider")) {
    inner = 2 * kDividerSpace + 1;
  } else if (type == QLatin1String("pageLink")) {
    const QFontMetricsF metrics(styler_.stylesheet().baseFont());
    inner = 2 * kRowSpace + std::max(kRowIcon, metrics.lineSpacing());
  } else if (type == QLatin1String("image") || type == QLatin1String("file")) {
    // The attachment's height excludes the space around the embed, which is added below. Without a
    // height the slot is 32, so 40 in all.
    if (slotHeights_) inner = slotHeights_(block).value_or(inner);
  } else {
    const QFontMetricsF metrics(styler_.stylesheet().baseFont());
    inner = 2 * kBoxInset + std::max(kBoxIcon, metrics.height());
  }
  return {width, inner + 2 * kEmbedSpace};
}

void PageObjectHandler::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                                   const QTextFormat& format) {
  const QTextBlock block = document->findBlock(position);
  const PageStylesheet& sheet = styler_.stylesheet();
  // Kept apart from the check in intrinsicSize, because drawing and measuring are called
  // independently and each clears only its own cache.
  if (!titlesFor_ || !(*titlesFor_ == sheet.key())) {
    titles_.clear();
    titlesFor_ = sheet.key();
  }
  // The painter belongs to the layout, which goes on painting with it, so the pen, font and hints
  // set below must not leak out.
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  if (format.objectType() == NodeFormat::kMentionObject) {
    const std::string uid = format.stringProperty(NodeFormat::kMentionUid).toStdString();
    // Tests whether there is a title, not whether it has text: a page with an empty title is
    // underlined like any other, and only a missing one is struck out.
    const bool missing = !(callbacks_.titleOf && callbacks_.titleOf(uid));
    QFont font = chipFont(sheet, block);
    font.setStrikeOut(missing);
    font.setUnderline(!missing);
    painter->setPen(missing ? sheet.secondaryTextColor() : sheet.textColor());
    // The layout stands an object on the baseline: the chip's text sits
    // on the line's baseline, its descent below the object's box.
    titles_.draw(*painter, QPointF(rect.left() + kChipPadding, rect.bottom()), font, mentionTitle(format),
                 rect.width() - 2 * kChipPadding);
  } else {
    // Takes off the space that embedSize added, so drawEmbed sees the content height alone.
    drawEmbed(*painter, rect.adjusted(0, kEmbedSpace, 0, -kEmbedSpace), block);
  }
  painter->restore();
}

void PageObjectHandler::drawEmbed(QPainter& painter, const QRectF& rect, const QTextBlock& block) {
  const PageStylesheet& sheet = styler_.stylesheet();
  const QString type = embedTypeOf(block);
  if (type == QLatin1String("divider")) {
    // In the 25 high content box the line lies 12 down and is 1 thick, which leaves 12 below it.
    painter.fillRect(QRectF(rect.left(), rect.top() + kDividerSpace, rect.width(), 1), sheet.dividerColor());
  } else if (type == QLatin1String("pageLink")) {
    const auto [text, exists] = pageLinkText(block);
    const auto uid = linkedPageOf(block);
    const QString icon = uid && callbacks_.iconOf ? callbacks_.iconOf(*uid).value_or(QString()) : QString();
    const QRectF row = rect.adjusted(0, kRowSpace, 0, -kRowSpace);
    // Centred on the row: with a line spacing of 30 the row is 30 high and the icon of 22 starts 4
    // below its top.
    const QRectF square(row.left(), row.center().y() - kRowIcon / 2, kRowIcon, kRowIcon);
    PageIconPainter::paint(painter, square, icon, kits::FwIcons::fileText, sheet.textColor());
    QFont font = sheet.baseFont();
    font.setUnderline(exists);
    font.setStrikeOut(!exists);
    painter.setFont(font);
    painter.setPen(exists ? sheet.textColor() : sheet.secondaryTextColor());
    const QRectF textBox = row.adjusted(kRowIcon + kRowGap, 0, 0, 0);
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(font).elidedText(text, Qt::ElideRight, textBox.width()));
  } else if (type == QLatin1String("image") || type == QLatin1String("file")) {
    // The attachment view draws over this slot, a picture at its own size
    // with nothing around it; only a slot without one shows a quiet frame.
    if (slotHeights_ && slotHeights_(block)) return;
    painter.setPen(QPen(sheet.dividerColor(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), kBoxRadius, kBoxRadius);
  } else {
    QPainterPath box;
    box.addRoundedRect(rect, kBoxRadius, kBoxRadius);
    painter.fillPath(box, sheet.mutedSurface());
    const QRectF inner = rect.adjusted(kBoxInset, kBoxInset, -kBoxInset, -kBoxInset);
    const QRectF square(inner.left(), inner.center().y() - kBoxIcon / 2, kBoxIcon, kBoxIcon);
    PageIconPainter::paint(painter, square, QString(), kits::FwIcons::warning, sheet.secondaryTextColor());
    painter.setFont(sheet.baseFont());
    painter.setPen(sheet.textColor());
    painter.drawText(inner.adjusted(kBoxIcon + 8, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, texts_.unsupportedBlock);
  }
}

}  // namespace vellumo
