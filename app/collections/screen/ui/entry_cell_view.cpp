/*
 * Turns one cell's look into paint, and turns entries, groups and counts into the words shown for
 * them. paintEntryCell works from left to right on a shrinking box: chevron, icon, then either the
 * checkbox or the text with its count badge. EntryCellView is a thin widget around it that keeps a
 * look and the measured text between paints. A caller that paints cells itself must keep one
 * EntryCellElision per cell, because the painting reads and refills it.
 */
#include "collections/screen/ui/entry_cell_view.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QStaticText>
#include <QtGui/QTextLayout>

#include "collections/screen/number_input.h"
#include "kits/fenwyk/fw_icon_picture.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/ty_colors.h"
#include "kits/tessary/ty_text.h"
#include "pages/ui/page_row_icon.h"

namespace vellumo {

using kits::FwTheme;

// Asks for the keys held at this moment, not those recorded with the last event handled. Both
// modifiers are tested because Qt on macOS reports the Command key as Control and the Control key
// as Meta.
bool isMetaOrControlPressed() {
  const auto mods = QGuiApplication::queryKeyboardModifiers();
  return (mods & Qt::ControlModifier) || (mods & Qt::MetaModifier);
}

QString cappedCount(int count) { return count >= 1000 ? QStringLiteral("999+") : QString::number(count); }

// A title that isn't blank is returned as stored, without trimming.
QString entryDisplayTitle(const ViewEntry& entry, const QString& untitled) {
  return isBlankText(entry.title) ? untitled : QString::fromStdString(entry.title);
}

// The grouping property decides how the key is read. For a checkbox the key "true" gives the
// checked word and every other key, the empty one included, gives the unchecked word. Otherwise
// the key is taken as an option's uid.
QString groupLabel(const CollectionSchema& schema, const CollectionViewConfig& config, const std::string& key,
                   const ValueWords& words, const QString& noValue) {
  const PropertyDef* grouping = config.group ? schema.propertyByUid(config.group->property) : nullptr;
  if (grouping && grouping->propertyType() == PropertyType::checkbox) {
    return QString::fromStdString(key == "true" ? words.checked : words.unchecked);
  }
  // The uid is looked up in the whole schema, not just in the grouping property, and a key that
  // names no option ends at `noValue`.
  if (const PropertyOption* option = schema.optionByUid(key)) return QString::fromStdString(option->name);
  return noValue;
}

// Mouse events pass through to the widget underneath, so the cell's surroundings handle the
// clicks.
EntryCellView::EntryCellView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

void EntryCellView::setLook(EntryCellLook look) {
  // An equal look ends here, so setting the same look again costs no repaint.
  if (look == look_) return;
  look_ = std::move(look);
  setAccessibleName(look_.accessibleName);
  setCursor(look_.link ? Qt::PointingHandCursor : Qt::ArrowCursor);
  update();
}

namespace {

// The 16-point checkbox of a cell, drawn once per look and pixel ratio: a
// table paints hundreds of them on every scroll step.
QPixmap checkboxPicture(bool on, const FwTheme& theme, double ratio) {
  const QColor edge = (on ? theme.accent : theme.textSecondary).toQColor();
  const QColor mark = theme.onAccent.toQColor();
  // The last two pictures drawn, one per state, found without a text key.
  struct Drawn {
    QRgb edge = 0, mark = 0;
    double ratio = 0;
    QPixmap picture;
  };
  // One slot for the unticked and one for the ticked picture, shared by all cells. A change of
  // colour or pixel ratio redraws a slot the next time it is asked for, and a null picture marks a
  // slot not yet filled.
  static Drawn drawn[2];
  Drawn& last = drawn[on ? 1 : 0];
  if (!last.picture.isNull() && last.edge == edge.rgba() && last.mark == mark.rgba() && last.ratio == ratio) {
    return last.picture;
  }
  // At a ratio of 1.5 the pixmap has 24 by 24 pixels. Setting the ratio before the painter opens
  // lets the drawing below keep to 16-point coordinates.
  QPixmap picture(QSize(16, 16) * ratio);
  picture.setDevicePixelRatio(ratio);
  // A new pixmap's pixels are undefined until filled.
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF square(0, 0, 16, 16);
  p.setPen(QPen(edge, 1.5));
  p.setBrush(on ? edge : Qt::transparent);
  // The inset of 1 leaves room for the pen: half of its 1.5 width reaches outwards, so the stroke
  // ends 0.25 inside the picture.
  p.drawRoundedRect(square.adjusted(1, 1, -1, -1), 3, 3);
  if (on) {
    p.setPen(QPen(mark, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QList<QPointF>{QPointF(4, 8), QPointF(7, 11), QPointF(12, 5)});
  }
  // Painting ends before the pixmap is copied into the slot, since copying one that is still being
  // painted on forces a deep copy.
  p.end();
  last = Drawn{edge.rgba(), mark.rgba(), ratio, picture};
  return picture;
}

}  // namespace

void EntryCellView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintEntryCell(p, QRectF(rect()), look_, this, FwTheme::of(this), kits::TyText::body(this).font(), elision_);
}

// Neither saves nor restores the painter's state: the font, pen and brush stay as the last cell
// left them, which is why each cell compares them with its own needs first.
void paintEntryCell(QPainter& p, const QRectF& rect, const EntryCellLook& look_, const QWidget* widget,
                    const FwTheme& theme, const QFont& body, EntryCellElision& elision) {
  // The painter's state changes only where a cell needs another one: a
  // table paints a thousand cells with the same hints, font and pen.
  if (!p.testRenderHint(QPainter::Antialiasing)) p.setRenderHint(QPainter::Antialiasing);
  if (look_.header) {
    p.fillRect(rect, theme.background.toQColor());
    p.fillRect(rect, kits::TyColors::hoverOverlay(theme).toQColor());
  }
  QRectF box = rect.adjusted(8, 0, -8, 0);
  const double mid = box.center().y();
  // Draws at the box's left edge and then moves that edge past the icon, so the order of the calls
  // is the order on screen.
  const auto drawIcon = [&](kits::FwIcons icon, double size, kits::FwColor color) {
    auto picture = kits::FwIconPicture::picture(widget, icon);
    picture.color = color;
    picture.paint(p, QRectF(box.left(), mid - size / 2, size, size), size);
    box.setLeft(box.left() + size);
  };
  if (look_.chevronCollapsed) {
    drawIcon(*look_.chevronCollapsed ? kits::FwIcons::chevronRight : kits::FwIcons::chevronDown, 16, theme.icon);
    box.setLeft(box.left() + 4);
  }
  if (!look_.pageIcon.isEmpty() || look_.icon) {
    if (look_.icon && look_.pageIcon.isEmpty()) {
      drawIcon(*look_.icon, 16, theme.icon);
    } else {
      // PageRowIcon paints from a Page, so an otherwise empty one carries the icon value.
      Page page;
      page.icon = look_.pageIcon.toStdString();
      PageRowIcon::paint(p, QRectF(box.left(), mid - 8, 16, 16), page, theme.icon.toQColor());
      box.setLeft(box.left() + 16);
    }
    box.setLeft(box.left() + 8);
  }
  // A checkbox ends the cell: text and count are not drawn after it.
  if (look_.checkbox) {
    p.drawPixmap(QPointF(box.left(), mid - 8), checkboxPicture(*look_.checkbox, theme, widget->devicePixelRatioF()));
    return;
  }
  QFont font = body;
  if (look_.link) font.setUnderline(true);
  if (p.font() != font) p.setFont(font);
  const QColor ink = (look_.secondary ? theme.textSecondary : theme.text).toQColor();
  // The style is compared too, because a Qt::NoPen pen can have the right colour and still draw
  // nothing.
  if (p.pen().color() != ink || p.pen().style() != Qt::SolidLine) p.setPen(ink);
  const QFontMetricsF metrics(font);
  QString text = look_.text;
  double textWidth = box.width();
  QString badge;
  if (look_.count) {
    badge = cappedCount(*look_.count);
    // Keeps room for the badge: with digits 20 wide the text gives up 44, of which the 8 gap and
    // the pill of 32 take 40.
    textWidth -= metrics.horizontalAdvance(badge) + 8 + 16;
  }
  if (look_.maxLines <= 1) {
    // Done before the comparison below, so the kept source is the text with its line breaks
    // already replaced.
    if (text.contains(QLatin1Char('\n'))) text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // A cell keeps its row while the table scrolls: measure its text again
    // only when the text, the font or the width changed.
    if (text != elision.source || textWidth != elision.width || font != elision.font) {
      elision.source = text;
      elision.width = textWidth;
      elision.font = font;
      elision.elided = metrics.elidedText(text, Qt::ElideRight, textWidth);
      elision.advance = metrics.horizontalAdvance(elision.elided);
      elision.laidOut = QStaticText(elision.elided);
      // Without this, QStaticText would guess the format, and a title containing tags could be
      // shown as rich text.
      elision.laidOut.setTextFormat(Qt::PlainText);
      elision.laidOut.setPerformanceHint(QStaticText::AggressiveCaching);
    }
    // Drawn at its measured place from its kept layout: no shaping of the
    // text on every paint.
    double x = box.left();
    // For a text 60 wide in a width of 100, right alignment shifts it by 40 and centring by 20.
    if (look_.alignment & Qt::AlignRight) x = box.left() + textWidth - elision.advance;
    else if (look_.alignment & Qt::AlignHCenter) x = box.left() + (textWidth - elision.advance) / 2;
    // Centres ascent plus descent on the middle line: with 12, 4 and a middle of 20 the top is 12
    // and the baseline 24. drawText takes the baseline, drawStaticText the top.
    const double top = mid - (metrics.ascent() + metrics.descent()) / 2;
    // A kept layout draws its underline where it was first laid out, not
    // where the cell is now: an address is drawn afresh.
    if (font.underline()) p.drawText(QPointF(x, top + metrics.ascent()), elision.elided);
    else p.drawStaticText(QPointF(x, top), elision.laidOut);
    if (look_.count) {
      // The badge follows the end of the text rather than the cell's right edge.
      const double used = std::min(elision.advance, textWidth);
      const double badgeWidth = metrics.horizontalAdvance(badge) + 12;
      const QRectF pill(box.left() + used + 8, mid - 9, badgeWidth, 18);
      p.setPen(Qt::NoPen);
      p.setBrush(theme.tagBackground.toQColor());
      p.drawRoundedRect(pill, 9, 9);
      QFont small = kits::TyText::caption(widget).font();
      p.setFont(small);
      p.setPen(theme.tagText.toQColor());
      p.drawText(pill, Qt::AlignCenter, badge);
    }
    return;
  }
  // Up to maxLines wrapped lines, the last one cut with an ellipsis.
  QTextLayout layout(text, font);
  layout.beginLayout();
  QList<QTextLine> lines;
  // Stops at maxLines or when the text runs out, whichever comes first.
  while (lines.size() < look_.maxLines) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(textWidth);
    lines.append(line);
  }
  layout.endLayout();
  const double lineHeight = metrics.lineSpacing();
  // Centres the block of lines: two lines of 20 around a middle of 40 start at 20.
  double y = mid - lineHeight * lines.size() / 2;
  for (int i = 0; i < lines.size(); ++i) {
    QString part = text.mid(lines[i].textStart(), lines[i].textLength()).trimmed();
    // Only a last line that stops short of the text's end is cut. It is elided from all the
    // remaining text, not just its own part, so that the ellipsis appears.
    if (i == lines.size() - 1 && lines[i].textStart() + lines[i].textLength() < text.size()) {
      part = metrics.elidedText(text.mid(lines[i].textStart()).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                                Qt::ElideRight, textWidth);
    }
    p.drawText(QRectF(box.left(), y, textWidth, lineHeight), int(look_.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, part);
    y += lineHeight;
  }
}

}  // namespace vellumo
