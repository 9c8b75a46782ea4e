/*
 * Derives a page's fonts and colours from one key. The constructor builds the fonts once,
 * blockStyle picks among them by a block's kind and type, and runFormat lays a run's marks, link
 * and highlight over that style. styleKeyOf condenses what blockStyle reads into a string under
 * which PageStyler keeps finished formats, so the two must change together.
 */
#include "editor/view/page_stylesheet.h"

#include <cmath>

#include "model/blocks/text_mark.h"
#include "editor/view/annotation_colors.h"
#include "kits/fenwyk/fw_fonts.h"

namespace vellumo {

// Members are initialised in declaration order: key_, family_ and mono_ must be declared before
// the fonts, because fontOf reads the scale from key_, and base_ before quote_, which copies it.
PageStylesheet::PageStylesheet(PageStylesheetKey key)
    : key_(std::move(key)),
      family_(kits::FwFonts::styleFor(key_.fontFamily).family),
      mono_(kits::FwFonts::monoFamilyName()),
      base_(fontOf(family_, kBaseSize, QFont::Normal)),
      heading1_(fontOf(family_, kHeading1Size, kHeadingWeight)),
      heading2_(fontOf(family_, kHeading2Size, kHeadingWeight)),
      heading3_(fontOf(family_, kHeading3Size, kHeadingWeight)),
      quote_(base_),
      code_(fontOf(mono_, kCodeSize, QFont::Normal)) {
  quote_.setItalic(true);
}

QFont PageStylesheet::fontOf(const QString& family, double size, int weight) const {
  QFont font(family);
  // Rounded to whole pixels, so 10 at a scale of 1.25 gives 13. The floor of 1 matters because
  // QFont refuses a pixel size of zero or less.
  font.setPixelSize(std::max(1, int(std::lround(size * key_.textScale))));
  font.setWeight(QFont::Weight(weight));
  return font;
}

QColor PageStylesheet::selectionColor() const {
  QColor color = textColor();
  color.setAlphaF(float(kSelectionOpacity));
  return color;
}

namespace {

// A block without the kind property counts as a paragraph; intProperty alone would return 0 for
// it, whatever kind that is.
NodeKind styledKindOf(const QTextBlockFormat& format) {
  return format.hasProperty(NodeFormat::kKind) ? NodeKind(format.intProperty(NodeFormat::kKind)) : NodeKind::paragraph;
}

}  // namespace

BlockStyle PageStylesheet::blockStyle(const QTextBlock& block) const {
  const QTextBlockFormat format = block.blockFormat();
  const NodeKind kind = styledKindOf(format);
  return blockStyleFor(kind, format.stringProperty(NodeFormat::kBlockType),
                       kind == NodeKind::task && format.boolProperty(NodeFormat::kComplete));
}

// A task's key is its kind number with x when complete or o when open; a paragraph's is the
// number, a bar and the block type. Blocks that blockStyle treats differently must never share a
// key, or one would be drawn with the other's cached formats.
QString PageStylesheet::styleKeyOf(const QTextBlock& block) {
  const QTextBlockFormat format = block.blockFormat();
  const NodeKind kind = styledKindOf(format);
  QString key = QString::number(int(kind));
  if (kind == NodeKind::task) key += format.boolProperty(NodeFormat::kComplete) ? u'x' : u'o';
  if (kind == NodeKind::paragraph) key += u'|' + format.stringProperty(NodeFormat::kBlockType);
  return key;
}

BlockStyle PageStylesheet::blockStyleFor(NodeKind kind, const QString& blockType, bool complete) const {
  BlockStyle style{.font = base_, .color = textColor(), .struck = complete};
  // Other kinds keep the base font, and so does a paragraph whose type matches no branch below.
  if (kind != NodeKind::paragraph) return style;
  if (blockType == QLatin1String("header1")) {
    style.font = heading1_;
  } else if (blockType == QLatin1String("header2")) {
    style.font = heading2_;
  } else if (blockType == QLatin1String("header3")) {
    style.font = heading3_;
  } else if (blockType == QLatin1String("blockquote")) {
    style.font = quote_;
  } else if (blockType == QLatin1String("code")) {
    style.font = code_;
    style.background = mutedSurface();
    style.monospace = true;
  }
  return style;
}

QTextCharFormat PageStylesheet::runFormat(const QTextCharFormat& stored, const BlockStyle& block) const {
  QTextCharFormat format;
  QFont font = block.font;
  const int marks = stored.intProperty(NodeFormat::kMarks);
  // Each mark is the bit at its value: a mark of value 2 is tested with the mask 4.
  const auto has = [marks](TextMark mark) { return (marks & (1 << mark.value())) != 0; };
  if (has(TextMark::bold)) font.setWeight(QFont::Weight(kBoldWeight));
  if (has(TextMark::italic)) font.setItalic(true);
  bool code = has(TextMark::code);
  if (code) font.setFamily(mono_);
  // The monospaced family at the block's size, bold or not; a bold run
  // elsewhere keeps the kit family at weight 700.
  format.setFont(font, QTextCharFormat::FontPropertiesAll);
  format.setForeground(block.color);
  // These lines come after setFont, which writes every font property and would switch them off
  // again.
  if (has(TextMark::underline)) format.setFontUnderline(true);
  if (has(TextMark::strike) || block.struck) format.setFontStrikeOut(true);

  bool custom = false;
  std::optional<QColor> background;
  if (stored.hasProperty(NodeFormat::kHighlight)) {
    const std::string name = stored.stringProperty(NodeFormat::kHighlight).toStdString();
    background = AnnotationColors::resolve(name, key_.dark);
    custom = background && !AnnotationColors::isNamed(name);
  }
  // Code's surface replaces a highlight's colour, but custom stays as set, so a readable text
  // colour is then chosen against the muted surface.
  if (code) background = mutedSurface();
  // Comes after the block's colour, which a link replaces, and before the background step, whose
  // readable colour must win over the link's.
  if (stored.isAnchor()) {
    format.setForeground(textColor());
    format.setFontUnderline(true);
    format.setUnderlineColor(textColor());
  }
  if (background) {
    format.setBackground(*background);
    if (custom) {
      // A colour the user picked may be dark: draw the text in whichever of
      // the theme's text and background colours reads better on it.
      const QColor readable = kits::FwTheme::readableOn(
          kits::FwColor::fromArgb32(background->rgba()), key_.theme).toQColor();
      format.setForeground(readable);
      // Without this a link's underline would keep the theme's text colour set above while its
      // text changes.
      if (format.fontUnderline() || format.fontStrikeOut()) format.setUnderlineColor(readable);
    }
  }
  return format;
}

}  // namespace vellumo
