/*
 * Paints a row by hand from a ValueEditorRowLook, inside the painter callback handed to
 * TyInteractive. Drawing goes from left to right: each leading part moves the inner box's left
 * edge past itself, the parts at the end pull the right edge in, and the text is elided into what
 * remains. After construction the look changes in its highlight alone, so other changes need a new
 * row.
 */
#include "collections/editors/ui/value_editor_row.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

#include "collections/editors/ui/row_backdrop.h"
#include "editor/ui/page_icon_painter.h"
#include "editor/view/annotation_colors.h"
#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_icon_picture.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/ty_colors.h"
#include "kits/tessary/ty_text.h"

namespace vellumo {
namespace {

// Resolved at each paint, so the chip follows the theme. Without an AppTheme for the row it counts
// as light, and a missing or unresolved colour name falls back to the tag background.
QColor chipColor(const ValueEditorChip& chip, const QWidget* row, const kits::FwTheme& theme) {
  const auto* app = kits::AppTheme::maybeOf(row);
  const bool dark = app && app->brightness == kits::FwBrightness::dark;
  if (chip.color) {
    if (auto color = AnnotationColors::resolve(*chip.color, dark)) return *color;
  }
  return theme.tagBackground.toQColor();
}

}  // namespace

ValueEditorRow::ValueEditorRow(ValueEditorRowLook look, QWidget* parent)
    : kits::TyInteractive(parent), look_(std::move(look)) {
  setPainter([this](QPainter& p, const QRectF& box, const kits::TyInteractionStates& s) { draw(p, box, s); });
  setMouseCursorOverride(Qt::PointingHandCursor);
  setIsButton(true);
  setSemanticLabel(look_.text);
  // Either mark reports the row as selected: the tick of a single choice or a ticked check box.
  setSelected(look_.selectedMark || look_.check.value_or(false));
  setMinimumHeight(kMinHeight);
}

void ValueEditorRow::setHighlighted(bool highlighted) {
  // An unchanged state returns early and saves a repaint.
  if (look_.highlighted == highlighted) return;
  look_.highlighted = highlighted;
  update();
}

QSize ValueEditorRow::sizeHint() const { return {200, kMinHeight}; }

// Call this at most once per row, since a widget holds one layout. The stretch pushes the control
// to the right; the 8 px margin is the backdrop's 4 px side inset plus 4 px inside it.
void ValueEditorRow::setTrailing(QWidget* control) {
  trailing_ = control;
  control->setParent(this);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 4 + 4, 0);
  row->addStretch(1);
  row->addWidget(control, 0, Qt::AlignVCenter);
}

void ValueEditorRow::enterEvent(QEnterEvent* event) {
  kits::TyInteractive::enterEvent(event);
  if (onHover_) onHover_();
}

void ValueEditorRow::draw(QPainter& p, const QRectF& whole, const kits::TyInteractionStates& states) {
  const kits::FwTheme theme = kits::FwTheme::of(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = whole.adjusted(4, 0, -4, 0);
  paintRowBackdrop(p, box, theme,
                   look_.highlighted ? std::optional(kits::TyColors::accentOverlay(theme).toQColor()) : std::nullopt,
                   states.focused);
  // In a row 320 wide and 32 high the backdrop spans x 4 to 316 and the content x 12 to 308 and y
  // 4 to 28, with mid at 16.
  QRectF inner = box.adjusted(8, 4, -8, -4);
  const double mid = inner.center().y();
  const auto icon = [&](kits::FwIcons name, QRectF at, kits::FwColor color) {
    auto picture = kits::FwIconPicture::picture(this, name);
    picture.color = color;
    picture.paint(p, at, at.width());
  };
  if (look_.check) {
    const QRectF square(inner.left() + 1, mid - 8, 16, 16);
    const QColor edge = (*look_.check ? theme.accent : theme.textSecondary).toQColor();
    p.setPen(QPen(edge, 1.5));
    p.setBrush(*look_.check ? edge : QColor(Qt::transparent));
    // The path is inset by half the 1.5 px pen, so the outline stays within the 16 px square.
    p.drawRoundedRect(square.adjusted(0.75, 0.75, -0.75, -0.75), 3, 3);
    if (*look_.check) {
      p.setPen(QPen(theme.onAccent.toQColor(), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPolyline(QList<QPointF>{square.topLeft() + QPointF(4, 8), square.topLeft() + QPointF(7, 11),
                                    square.topLeft() + QPointF(12, 5)});
    }
    // The box takes 18 px with 1 px on each side, then comes an 8 px gap: the left edge moves from
    // 12 to 38, and an icon after it moves it on to 62.
    inner.setLeft(inner.left() + 18 + 8);
  }
  if (look_.icon) {
    icon(*look_.icon, QRectF(inner.left(), mid - 8, 16, 16), theme.icon);
    inner.setLeft(inner.left() + 16 + 8);
  }
  if (look_.pageIcon) {
    PageIconPainter::paint(p, QRectF(inner.left(), mid - 8, 16, 16), *look_.pageIcon, kits::FwIcons::fileText,
                           theme.icon.toQColor());
    inner.setLeft(inner.left() + 16 + 8);
  }
  double right = inner.right();
  // The layout places the control, so the tick and the text end 4 px before wherever it stands.
  if (trailing_ != nullptr) right = trailing_->geometry().left() - 4;
  if (look_.selectedMark) {
    icon(kits::FwIcons::success, QRectF(right - 16, mid - 8, 16, 16), theme.accent);
    right -= 16 + 4;
  }
  const auto style = kits::TyText::body(this);
  p.setFont(style.font());
  const QFontMetricsF metrics(style.font());
  // A chip gives up 16 px of the room for its own padding, 8 px a side, so the padded chip still
  // ends by the right edge. The clamp keeps a very narrow row from a negative width.
  const double room = std::max(0.0, right - inner.left() - (look_.chip ? 16 : 0));
  const QString text = metrics.elidedText(look_.text, Qt::ElideRight, room);
  if (look_.chip) {
    const double width = metrics.horizontalAdvance(text) + 16;
    const QRectF chip(inner.left(), mid - 11, width, 22);
    p.setPen(Qt::NoPen);
    p.setBrush(chipColor(*look_.chip, this, theme));
    p.drawRoundedRect(chip, 6, 6);
    p.setPen(theme.text.toQColor());
    p.drawText(chip, Qt::AlignCenter | Qt::TextSingleLine, text);
    // A chip row ends here, so a caption set along with a chip is not painted.
    return;
  }
  // The caption keeps its room; the text gives way to it.
  const auto captionStyle = kits::TyText::captionSecondary(this);
  const QFontMetricsF captionMetrics(captionStyle.font());
  const double captionWidth = look_.caption.isEmpty() ? 0 : captionMetrics.horizontalAdvance(look_.caption) + 8;
  // With 200 px of room and a 60 px caption, the caption takes 68 px with its gap and the text is
  // elided to 132 px.
  const QString shown = metrics.elidedText(look_.text, Qt::ElideRight, std::max(0.0, room - captionWidth));
  p.setPen((look_.textSecondary ? theme.textSecondary : theme.text).toQColor());
  p.drawText(QRectF(inner.left(), inner.top(), room, inner.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
             shown);
  if (!look_.caption.isEmpty()) {
    // Measured from the elided text, so the caption follows a short text closely instead of
    // sitting at the right edge.
    const double at = inner.left() + metrics.horizontalAdvance(shown) + 8;
    p.setFont(captionStyle.font());
    p.setPen(captionStyle.color.toQColor());
    p.drawText(QRectF(at, inner.top(), std::max(0.0, right - at), inner.height()),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, look_.caption);
  }
}

}  // namespace vellumo
