/*
 * Builds the parts of a row as pieces made of two closures, one that measures and one that paints.
 * The closures capture copies of the texts and icons they draw and a QPointer to the widget, so
 * they can run after the caller's page or result is gone. Theme colours in the pieces are looked
 * up while painting, whereas title runs get their highlight colour once, when they are built. The
 * detail lines pass through one layout routine for measuring and for painting, which keeps the
 * reserved height and the drawn height in step.
 */
#include "search/ui/search_result_pieces.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

#include <cmath>

#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_icons.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_paint.h"

namespace vellumo::SearchPieces {
namespace {

using namespace kits;

constexpr double kIconSize = 20;
constexpr int kSnippetLines = 2;
constexpr double kBadgePadX = 6, kBadgeHeight = 18, kBadgeRadius = 4;

// Without an app theme around the widget this answers false, so the light highlight is used.
bool isDark(const QWidget* context) {
  const AppTheme* theme = AppTheme::maybeOf(context);
  return theme && theme->brightness == FwBrightness::dark;
}

// The kit icon named by an icon text with the "fw:" prefix: "fw:star" is looked up as "star".
// pageIcon draws a set icon for which this gives none as text.
std::optional<FwIcons> ownIcon(const Page& page) {
  if (!page.icon) return std::nullopt;
  const QString name = QString::fromStdString(*page.icon);
  if (!name.startsWith(QLatin1String("fw:"))) return std::nullopt;
  return FwIconSet::fromName(name.mid(3));
}

// The snippet laid out in at most two lines; the last line is cut with an
// ellipsis when the text goes on.
struct SnippetLayout {
  QString text;
  // Positions count from the start of the whole text, not of a line; paint shifts them for the
  // elided tail.
  QList<QTextLayout::FormatRange> formats;
  QFont font;

  // Returns the height used. With a null painter it only measures, and the height is the same
  // whether or not the text is later cut.
  double paint(QPainter* p, QPointF at, double width, const QColor& color) const {
    QTextLayout layout(text, font);
    layout.setFormats(formats);
    QTextOption option;
    // A word wider than the row is broken inside, so it cannot run past the width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    int lines = 0;
    while (lines < kSnippetLines) {
      QTextLine line = layout.createLine();
      if (!line.isValid()) break;
      line.setLineWidth(width);
      line.setPosition(QPointF(0, y));
      y += line.height();
      ++lines;
    }
    layout.endLayout();
    if (!p) return y;
    p->setPen(color);
    // The end of the text that fitted. If the second line starts at 50 and holds 48 characters, 98
    // are shown; a text of 98 is drawn whole, one of 120 takes the cut path below.
    const int shown = lines == 0 ? 0 : layout.lineAt(lines - 1).textStart() + layout.lineAt(lines - 1).textLength();
    if (shown >= int(text.size())) {
      layout.draw(p, at);
      return y;
    }
    // Cut: every line but the last as laid out, the last one elided.
    for (int i = 0; i + 1 < lines; ++i) layout.lineAt(i).draw(p, at);
    const QTextLine last = layout.lineAt(lines - 1);
    const QFontMetricsF fm(font);
    // Everything from the last line's start, not just that line's own text: the line by itself
    // would fit the width and get no ellipsis.
    const QString rest = text.mid(last.textStart());
    QTextLayout tail(fm.elidedText(rest, Qt::ElideRight, width), font);
    QList<QTextLayout::FormatRange> moved;
    for (const auto& f : formats) {
      // Moves a highlight from text positions to tail positions. With the last line starting at
      // 50, a range from 45 of length 10 becomes 0 to 5; one from 10 of length 5 would end at -35
      // and is dropped.
      const int start = std::max(0, f.start - last.textStart());
      const int end = f.start + f.length - last.textStart();
      if (end > start) moved.push_back({start, end - start, f.format});
    }
    tail.setFormats(moved);
    tail.beginLayout();
    QTextLine line = tail.createLine();
    line.setLineWidth(width);
    tail.endLayout();
    // The tail has its own layout starting at zero, so it is moved down to the row of the line it
    // replaces.
    tail.draw(p, at + QPointF(0, last.y()));
    return y;
  }
};

SnippetLayout snippetLayout(const std::vector<SearchTextRun>& runs, const QWidget* context) {
  SnippetLayout out;
  out.font = TyText::caption(context).font();
  QTextCharFormat strong;
  strong.setFontWeight(600);
  strong.setBackground(highlightColor(context));
  for (const SearchTextRun& run : runs) {
    // Must come before the append, while the text's size is still this run's start: after "ab", a
    // highlighted "cd" gets start 2 and length 2.
    if (run.highlighted) out.formats.push_back({int(out.text.size()), int(run.text.size()), strong});
    out.text += run.text;
  }
  return out;
}

}  // namespace

QColor highlightColor(const QWidget* context) { return isDark(context) ? QColor(0x5A5120) : QColor(0xFFF3A6); }

TyStyledText titleRuns(const std::vector<SearchTextRun>& runs, const QWidget* context) {
  TyStyledText out;
  for (const SearchTextRun& run : runs) {
    TyTextRun styled{run.text, run.highlighted, std::nullopt};
    if (run.highlighted) styled.background = highlightColor(context);
    out.push_back(std::move(styled));
  }
  return out;
}

TyCommandPiece pageIcon(const Page& page, QPointer<QWidget> context) {
  const std::optional<FwIcons> own = ownIcon(page);
  const FwIcons fallback = page.isCollection() ? FwIcons::collection : FwIcons::fileText;
  // An icon that is no kit icon is a character (an emoji).
  const QString glyph = page.icon && !own ? QString::fromStdString(*page.icon) : QString();
  TyCommandPiece piece;
  piece.measure = [](double) { return QSizeF(kIconSize, kIconSize); };
  piece.paint = [context, icon = own.value_or(fallback), glyph](QPainter& p, const QRectF& box, bool disabled) {
    if (!context) return;
    const FwTheme t = FwTheme::of(context);
    // The box may be larger than the icon: in a 40 by 48 box at the origin the square starts at
    // (10, 14).
    const QRectF square(box.center().x() - kIconSize / 2, box.center().y() - kIconSize / 2, kIconSize, kIconSize);
    if (!glyph.isEmpty()) {
      FwTextStyle style = TyText::style(context, 16);
      TyPaint::text(p, square, glyph, style, Qt::AlignCenter);
      return;
    }
    // The disabled state dims a kit icon; the character branch above does not look at it.
    TyPaint::icon(p, context, icon, square, disabled ? t.textSecondary : t.icon);
  };
  return piece;
}

TyCommandPiece badge(const QString& text, QPointer<QWidget> context) {
  TyCommandPiece piece;
  piece.measure = [text, context](double) {
    if (!context) return QSizeF();
    // Rounded up so that a fractional width is not cut: a text 41.3 wide gives 42 + 12 = 54, and
    // painting takes the same 6 off each side.
    return QSizeF(std::ceil(TyPaint::textWidth(text, TyText::caption(context))) + 2 * kBadgePadX, kBadgeHeight);
  };
  piece.paint = [text, context](QPainter& p, const QRectF& box, bool) {
    if (!context) return;
    const FwTheme t = FwTheme::of(context);
    TyPaint::roundedFill(p, box, kBadgeRadius, t.tagBackground);
    TyPaint::text(p, box.adjusted(kBadgePadX, 0, -kBadgePadX, 0), text, TyText::caption(context).withColor(t.tagText),
                  Qt::AlignCenter);
  };
  return piece;
}

TyCommandPiece details(const SearchResultTexts& texts, QPointer<QWidget> context) {
  if (!texts.mentions && texts.snippet.empty() && !texts.moreHits) return {};
  // Copied out of `texts`, a reference that may no longer be valid when the closures run.
  const std::optional<QString> mentions = texts.mentions;
  const std::vector<SearchTextRun> snippet = texts.snippet;
  const std::optional<QString> more = texts.moreHits;
  // Stacks the lines that are present from the top of the box and returns their total height; the
  // box's own height is not used. It needs a live context, which both closures check before
  // calling it.
  auto layOut = [context, mentions, snippet, more](QPainter* p, const QRectF& box) {
    double y = box.top();
    FwTextStyle secondary = TyText::captionSecondary(context);
    if (mentions) {
      FwTextStyle italic = secondary;
      italic.italic = true;
      const double h = TyPaint::lineHeight(italic);
      if (p) TyPaint::text(*p, QRectF(box.left(), y, box.width(), h), *mentions, italic);
      y += h;
    }
    if (!snippet.empty()) {
      const SnippetLayout layout = snippetLayout(snippet, context);
      y += layout.paint(p, QPointF(box.left(), y), box.width(), FwTheme::of(context).text.toQColor());
    }
    if (more) {
      const double h = TyPaint::lineHeight(secondary);
      if (p) TyPaint::text(*p, QRectF(box.left(), y, box.width(), h), *more, secondary);
      y += h;
    }
    return y - box.top();
  };
  TyCommandPiece piece;
  piece.measure = [context, layOut](double maxWidth) {
    if (!context) return QSizeF();
    // The full width is claimed because the snippet wraps to whatever width it is given.
    return QSizeF(maxWidth, std::ceil(layOut(nullptr, QRectF(0, 0, maxWidth, 0))));
  };
  piece.paint = [context, layOut](QPainter& p, const QRectF& box, bool) {
    if (!context) return;
    // The snippet sets the painter's pen, which must not carry over to what is drawn next.
    p.save();
    layOut(&p, box);
    p.restore();
  };
  return piece;
}

}  // namespace vellumo::SearchPieces
