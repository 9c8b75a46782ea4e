/*
 * Paints the colour surfaces and turns mouse and key input on them into callbacks. The saturation
 * and brightness area and the hue slider never change their own value: they work out a new one
 * with FwColorSurfaces, report it, and move their handle only when the owner calls setColor() or
 * setHue(). The palette follows the same pattern, with swatches that are made anew for each list
 * of entries. Geometry, picking and key steps come from FwColorSurfaces, so painting and hit
 * testing rely on the same source.
 */
#include "kits/fenwyk/ui/fw_color_surfaces_view.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QLinearGradient>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>

#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_color_surfaces.h"
#include "kits/fenwyk/fw_feedback.h"
#include "kits/fenwyk/fw_icon_picture.h"
#include "kits/fenwyk/fw_text.h"
#include "kits/fenwyk/ui/fw_icon_button.h"
#include "kits/fenwyk/ui/fw_paint.h"
#include "kits/fenwyk/ui/fw_wrap_layout.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/runtime/ui/view_key.h"

namespace vellumo::kits {

// Draws the round handle shared by the area and the slider: shadow, white disc, then the colour
// inset by 3 points, which leaves a white ring. The painter's state is saved and restored for the
// caller.
void fwPaintColorHandle(QPainter& p, QPointF topLeft, const FwColor& fill) {
  const QRectF box(topLeft, QSizeF(FwColorSurfaces::kHandle, FwColorSurfaces::kHandle));
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // The shadow: black at a third, one point down, softened over 4 points.
  for (int i = 4; i >= 1; --i) {
    // Four discs, grown by 2, 1.5, 1 and 0.5 points a side, each with alpha int(85.0 / 4) = 21.
    // Where all four overlap they add up to about 0.29 opacity; outwards fewer overlap, which
    // gives the soft edge.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, int(85.0 / 4)));
    p.drawEllipse(box.translated(0, 1).adjusted(-i / 2.0, -i / 2.0, i / 2.0, i / 2.0));
  }
  p.setBrush(Qt::white);
  p.drawEllipse(box);
  // The colour's own alpha is replaced, so the handle looks the same however transparent the
  // picked colour is.
  p.setBrush(fill.withAlpha(1).toQColor());
  p.drawEllipse(box.adjusted(3, 3, -3, -3));
  p.restore();
}

FwSaturationBrightnessArea::FwSaturationBrightnessArea(std::function<void(const FwHsvColor&)> onChanged,
                                                       QWidget* parent)
    : QWidget(parent), onChanged_(std::move(onChanged)) {
  setFixedHeight(int(FwColorSurfaces::kAreaHeight));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::CrossCursor);
  setAccessibleRole(this, QAccessible::Slider);
  setViewKey(this, QStringLiteral("fw-color-picker-area"));
}

void FwSaturationBrightnessArea::setColor(const FwHsvColor& color) {
  color_ = color;
  update();
}

void FwSaturationBrightnessArea::setTexts(const QString& label, const QString& value) {
  setAccessibleLabel(this, label);
  setAccessibleDescription(value);
}

// Returns the picture behind the handle, painted again only when the pixel size or the hue differs
// from the cached one. Dragging within the area changes only saturation and brightness, so it
// reuses the cache.
const QImage& FwSaturationBrightnessArea::gradient() {
  const qreal dpr = devicePixelRatioF();
  const QSize pixels = (QSizeF(size()) * dpr).toSize();
  if (cache_.size() == pixels && cachedHue_ == color_.hue) return cache_;
  cache_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
  // With the ratio set, the painter works in widget coordinates: at ratio 2 a width of 300 is
  // drawn as 300 and stored in 600 pixels.
  cache_.setDevicePixelRatio(dpr);
  cache_.fill(Qt::transparent);
  QPainter p(&cache_);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r(0, 0, width(), height());
  QPainterPath clip;
  clip.addRoundedRect(r, 12, 12);
  p.setClipPath(clip);
  // The pure hue goes down first, then white fading out to the right for saturation, then black
  // fading in downwards for brightness. The black must come last to darken the white too. For red,
  // the centre gets half white, about (255, 128, 128), then half black, about (128, 64, 64):
  // saturation 0.5, brightness 0.5.
  p.fillRect(r, FwHsvColor{1, color_.hue, 1, 1}.toColor().toQColor());
  QLinearGradient white(r.topLeft(), r.topRight());
  white.setColorAt(0, QColor(255, 255, 255, 255));
  white.setColorAt(1, QColor(255, 255, 255, 0));
  p.fillRect(r, white);
  QLinearGradient black(r.topLeft(), r.bottomLeft());
  black.setColorAt(0, QColor(0, 0, 0, 0));
  black.setColorAt(1, QColor(0, 0, 0, 255));
  p.fillRect(r, black);
  cachedHue_ = color_.hue;
  return cache_;
}

// The handle is painted over the cached image and not into it, so it can move without a new
// gradient.
void FwSaturationBrightnessArea::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(QPointF(0, 0), gradient());
  fwPaintColorHandle(p, FwColorSurfaces::areaHandle(color_, width()), color_.toColor());
}

// Qt keeps sending moves to the pressed widget during a drag, so pos can lie outside the area; it
// is passed to areaPick() as it is.
void FwSaturationBrightnessArea::pick(QPointF pos) {
  if (onChanged_) onChanged_(FwColorSurfaces::areaPick(color_, pos, width()));
}

void FwSaturationBrightnessArea::mousePressEvent(QMouseEvent* event) { pick(event->position()); }
void FwSaturationBrightnessArea::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) pick(event->position());
}

// Up and Down step by +1 and -1. Other keys go to the base class, which leaves them unhandled so
// that the parent can have them.
void FwSaturationBrightnessArea::keyPressEvent(QKeyEvent* event) {
  const int step = event->key() == Qt::Key_Up ? 1 : event->key() == Qt::Key_Down ? -1 : 0;
  if (step && onChanged_) onChanged_(FwColorSurfaces::areaStep(color_, step));
  else QWidget::keyPressEvent(event);
}

FwHueSlider::FwHueSlider(std::function<void(double)> onChanged, QWidget* parent)
    : QWidget(parent), onChanged_(std::move(onChanged)) {
  setFixedHeight(int(FwColorSurfaces::kSliderHeight));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleRole(this, QAccessible::Slider);
  setViewKey(this, QStringLiteral("fw-color-picker-hue"));
}

void FwHueSlider::setHue(double hue) {
  hue_ = hue;
  update();
}

void FwHueSlider::setTexts(const QString& label, const QString& value) {
  setAccessibleLabel(this, label);
  setAccessibleDescription(value);
}

void FwHueSlider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF track(0, 10, width(), 12);
  QLinearGradient g(track.topLeft(), track.topRight());
  // Seven stops 60 degrees apart, with red at both ends because the hue circle closes there.
  // Green, at index 2, sits at 2/6 of the track, which is 120 degrees. The values carry no alpha,
  // but QColor::fromRgb ignores it and gives opaque colours.
  const QRgb stops[] = {0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF, 0xFF00FF, 0xFF0000};
  for (int i = 0; i < 7; ++i) g.setColorAt(i / 6.0, QColor::fromRgb(stops[i]));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawRoundedRect(track, 6, 6);
  fwPaintColorHandle(p, QPointF(FwColorSurfaces::hueThumbLeft(hue_, width()), 3), FwHsvColor{1, hue_, 1, 1}.toColor());
}

void FwHueSlider::mousePressEvent(QMouseEvent* event) {
  if (onChanged_) onChanged_(FwColorSurfaces::huePick(event->position().x(), width()));
}
void FwHueSlider::mouseMoveEvent(QMouseEvent* event) {
  if ((event->buttons() & Qt::LeftButton) && onChanged_) onChanged_(FwColorSurfaces::huePick(event->position().x(), width()));
}

// Like the area's handler, but on Left and Right, and the step changes the hue.
void FwHueSlider::keyPressEvent(QKeyEvent* event) {
  const int step = event->key() == Qt::Key_Right ? 1 : event->key() == Qt::Key_Left ? -1 : 0;
  if (step && onChanged_) onChanged_(FwColorSurfaces::hueStep(hue_, step));
  else QWidget::keyPressEvent(event);
}

FwColorPreview::FwColorPreview(QWidget* parent) : QWidget(parent) {
  setFixedHeight(56);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAccessibleRole(this, QAccessible::Graphic);
  setViewKey(this, QStringLiteral("fw-color-picker-preview"));
}

void FwColorPreview::setColor(const FwColor& color, const QString& label) {
  color_ = color;
  setAccessibleLabel(this, label);
  update();
}

void FwColorPreview::paintEvent(QPaintEvent*) {
  const FwTheme theme = FwTheme::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  fwFillRounded(p, rect(), 12, color_);
  fwStrokeRounded(p, rect(), 12, 1, theme.swatchOutline);
  // The hex text lies on the colour itself, so its own colour is chosen from it and the theme.
  fwDrawText(p, rect(), color_.toHex(),
             FwText::headline(this).withColor(FwColorSurfaces::previewTextColor(color_, theme)));
}

FwColorSwatch::FwColorSwatch(const FwColorPaletteEntry& entry, bool selected, std::function<void()> onTap,
                             std::function<void()> onLongPress, QWidget* parent)
    : QWidget(parent), entry_(entry), selected_(selected), onTap_(std::move(onTap)), onLongPress_(std::move(onLongPress)) {
  setFixedSize(36, 36);
  setCursor(Qt::PointingHandCursor);
  setAccessibleRole(this, QAccessible::Button);
  setAccessibleLabel(this, entry.label);
  setAccessibleFlags(this, {.selected = selected});
  setToolTip(entry.label);
}

void FwColorSwatch::tap() {
  FwFeedback::selectionClick();
  if (onTap_) onTap_();
}

void FwColorSwatch::longPress() {
  if (onLongPress_) onLongPress_();
}

void FwColorSwatch::paintEvent(QPaintEvent*) {
  const FwTheme theme = FwTheme::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  fwFillRounded(p, rect(), 9, entry_.color);
  fwStrokeRounded(p, rect(), 9, 1, theme.swatchOutline);
  if (selected_) {
    FwIconPicture check = FwIconPicture::picture(this, FwIcons::success);
    // The check takes a colour readable on the swatch's fill, as a fixed one would vanish on some
    // entries.
    check.color = FwTheme::readableOn(entry_.color, theme);
    check.paint(p, QRectF(7, 7, 22, 22), 22);
  }
}

void FwColorSwatch::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pressedAt_ = qint64(event->timestamp());
}

// Tap and long press are told apart at release, from the event timestamps in milliseconds: pressed
// at 1000 and released at 1600 is a long press, released at 1300 a tap. Without a long-press
// handler any duration is a tap. pressedAt_ goes back to -1, no press pending, before a handler
// runs.
void FwColorSwatch::mouseReleaseEvent(QMouseEvent* event) {
  if (pressedAt_ < 0 || !rect().contains(event->position().toPoint())) return;
  const bool held = qint64(event->timestamp()) - pressedAt_ >= 500 && onLongPress_;
  pressedAt_ = -1;
  if (held) longPress();
  else tap();
}

// A context menu request, such as a right click, is a second way to the long-press action, with no
// holding needed.
void FwColorSwatch::contextMenuEvent(QContextMenuEvent*) { longPress(); }

// The layout installs itself on this widget; setEntries() and swatches() rely on layout() being
// this FwWrapLayout.
FwColorPalette::FwColorPalette(QWidget* parent) : QWidget(parent) { new FwWrapLayout(this); }

// Rebuilds the swatches in the order of entries. An empty selectedId equals no id, so no swatch is
// marked as selected then.
void FwColorPalette::setEntries(const std::vector<FwColorPaletteEntry>& entries, std::optional<QString> selectedId,
                                std::function<void(const QString&)> onSelected,
                                std::function<void(const QString&)> onLongPress, const QString& longPressHint) {
  auto* wrap = static_cast<FwWrapLayout*>(layout());
  wrap->clear();
  for (const FwColorPaletteEntry& e : entries) {
    // Stays empty when no handler is given, so that the swatch treats a held press as a tap. The
    // id is copied into both handlers because the caller's entries may be gone by the time of a
    // tap.
    std::function<void()> longPress;
    if (onLongPress) longPress = [onLongPress, id = e.id] { onLongPress(id); };
    auto* swatch = new FwColorSwatch(e, selectedId == e.id, [onSelected, id = e.id] { if (onSelected) onSelected(id); },
                                     longPress, this);
    if (onLongPress) swatch->setAccessibleDescription(longPressHint);
    wrap->addWidget(swatch);
  }
  // The number of swatches decides how many rows they wrap into, so the parent layout has to ask
  // for the size again.
  updateGeometry();
}

std::vector<FwColorSwatch*> FwColorPalette::swatches() const {
  std::vector<FwColorSwatch*> out;
  // The cast holds because setEntries() puts nothing but swatches into this layout.
  for (int i = 0; i < layout()->count(); ++i) out.push_back(static_cast<FwColorSwatch*>(layout()->itemAt(i)->widget()));
  return out;
}

FwSectionHeader::FwSectionHeader(const QString& title, QWidget* action, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(24, 0, 24, 4);
  row->setSpacing(8);
  // The title's stretch of 1 takes the spare width and pushes the action, if there is one, to the
  // right edge.
  row->addWidget(new FwTitleText(title, false, this), 1, Qt::AlignVCenter);
  if (action) row->addWidget(action, 0, Qt::AlignVCenter);
}

}  // namespace vellumo::kits
