/*
 * Draws theme variants as small preview cards and reports the one pressed. The chooser makes one
 * swatch for each variant in the list for its brightness and passes presses to the caller's
 * callback. A swatch paints in two layers: a cached pixmap in the variant's own colours, then the
 * border, mark and label that depend on its state. Nothing here moves the selection after
 * construction: a press only calls back.
 */
#include "settings/ui/variant_chooser.h"

#include <cmath>

#include <QEvent>
#include <QPainter>
#include <QPixmapCache>

#include "kits/fenwyk/fw_icons.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/fenwyk/ui/fw_wrap_layout.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_paint.h"
#include "settings/ui/variant_themes.h"

namespace vellumo {
namespace {

using kits::FwBrightness;
using kits::FwTheme;

const char* brightnessName(FwBrightness brightness) { return brightness == FwBrightness::dark ? "dark" : "light"; }

// The preview of a variant's theme (the box with its bars and blocks) is the
// same wherever it shows, so it is drawn once per process and scale.
// With `outlined`, the box also has the outline it shows at rest.
QPixmap previewOf(FwBrightness brightness, kits::FwThemeVariant variant, qreal scale, bool outlined) {
  // Everything that changes the picture must be in the key, or one preview would be returned for
  // another. The scale is part of it because a pixmap made for 1 would be blurred at 2.
  const QString key = QStringLiteral("vellumo-variant-preview-%1-%2-%3-%4")
                          .arg(QLatin1String(brightnessName(brightness)), textForm(variant))
                          .arg(scale)
                          .arg(outlined ? 1 : 0);
  QPixmap made;
  if (QPixmapCache::find(key, &made)) return made;
  constexpr double kWidth = VariantSwatch::kWidth, kHeight = VariantSwatch::kBoxHeight;
  constexpr double kMargin = VariantSwatch::kMargin, kRadius = VariantSwatch::kRadius;
  // Rounded up so that no edge is cut off: a side of 101 at scale 1.5 needs 151.5 pixels and gets
  // 152. The pixel ratio set next lets the drawing go on in unscaled units.
  made = QPixmap(QSize(int(std::ceil(kWidth * scale)), int(std::ceil(kHeight * scale))));
  made.setDevicePixelRatio(scale);
  made.fill(Qt::transparent);
  const FwTheme& v = VariantThemes::themeFor(brightness, variant);
  QPainter p(&made);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box(0, 0, kWidth, kHeight);
  kits::TyPaint::roundedFill(p, box, kRadius, v.background);
  const QRectF inner = box.adjusted(kMargin, kMargin, -kMargin, -kMargin);
  kits::TyPaint::roundedFill(p, QRectF(inner.left(), inner.top(), 52, 8), 2, v.text);
  kits::TyPaint::roundedFill(p, QRectF(inner.left(), inner.top() + 12, 72, 6), 2, v.textSecondary);
  const QRectF accent(inner.left(), inner.bottom() - 12, 28, 12);
  kits::TyPaint::roundedFill(p, accent, 4, v.accent);
  // The accent block is 28 wide, so this one starts 32 from the inner left edge and ends at 52,
  // level with the end of the text bar above.
  const QRectF surface(accent.right() + 4, accent.top(), 20, 12);
  kits::TyPaint::roundedFill(p, surface, 4, v.surface);
  kits::TyPaint::roundedStroke(p, surface, 4, v.swatchOutline, 1);
  if (outlined) kits::TyPaint::roundedStroke(p, box.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, v.swatchOutline, 1);
  // The painter must let go of the pixmap before it is copied into the cache.
  p.end();
  QPixmapCache::insert(key, made);
  return made;
}

}  // namespace

VariantSwatch::VariantSwatch(FwBrightness brightness, kits::FwThemeVariant variant, bool selected, QWidget* parent)
    : TyInteractive(parent), brightness_(brightness), variant_(variant), selected_(selected) {
  // Only the part after the first dot of the text form goes into the name: a form of "a.b" would
  // give "b".
  setObjectName(QStringLiteral("variant-%1-%2")
                    .arg(QLatin1String(brightnessName(brightness)))
                    .arg(textForm(variant).section(QLatin1Char('.'), 1)));
  setSelected(selected);
  setIsButton(true);
  setPainter([this](QPainter& p, const QRectF& box, const kits::TyInteractionStates& s) { draw(p, box, s); });
  label_ = VariantThemes::label(variant_, this);
  setSemanticLabel(label_);
}

QSize VariantSwatch::sizeHint() const {
  const double label = kits::TyPaint::lineHeight(kits::TyText::bodyStrong(this));
  // Adding 0.5 before the cut to int rounds to the nearest: 90.6 becomes 91.
  return {int(kWidth), int(kBoxHeight + kLabelGap + label + 0.5)};
}

void VariantSwatch::changeEvent(QEvent* event) {
  TyInteractive::changeEvent(event);
  if (event->type() != QEvent::LanguageChange && event->type() != QEvent::ParentChange) return;
  label_ = VariantThemes::label(variant_, this);
  setSemanticLabel(label_);
  update();
}

void VariantSwatch::draw(QPainter& p, const QRectF& area, const kits::TyInteractionStates& s) const {
  // The variant's own theme; brightness only matters for standard, which
  // previews the default of the chooser's brightness.
  const FwTheme& v = VariantThemes::themeFor(brightness_, variant_);
  const FwTheme app = FwTheme::of(this);
  p.setRenderHint(QPainter::Antialiasing);

  const QRectF box(area.left(), area.top(), kWidth, kBoxHeight);
  // The resting outline is part of the cached pixmap, so it is asked for only when no other border
  // will be drawn over it. Selection and focus win over hover below.
  const bool atRest = !selected_ && !s.focused && !s.hovered;
  p.drawPixmap(box.topLeft(), previewOf(brightness_, variant_, devicePixelRatioF(), atRest));
  if (selected_ || s.focused) {
    kits::TyPaint::roundedStroke(p, box.adjusted(1, 1, -1, -1), kRadius, app.accent, 2);
  } else if (!atRest) {
    kits::TyPaint::roundedStroke(p, box.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, v.textSecondary, 1);
  }
  if (selected_) {
    kits::TyPaint::icon(p, this, kits::FwIcons::success, QRectF(box.right() - kMargin - 16, box.top() + kMargin, 16, 16),
                        v.accent);
  }
  const auto style = selected_ ? kits::TyText::bodyStrong(this) : kits::TyText::body(this);
  const QRectF label(box.left(), box.bottom() + kLabelGap, kWidth, area.bottom() - box.bottom() - kLabelGap);
  kits::TyPaint::text(p, label, label_, style.withEllipsis(true), Qt::AlignHCenter | Qt::AlignVCenter);
}

VariantChooser::VariantChooser(FwBrightness brightness, kits::FwThemeVariant current,
                               std::function<void(kits::FwThemeVariant)> onChosen, QWidget* parent)
    : QWidget(parent) {
  auto* row = new kits::FwWrapLayout(this, kSpacing, kSpacing);
  row->setContentsMargins(0, 0, 0, 0);
  const auto& list = brightness == FwBrightness::dark ? VariantThemes::darkList() : VariantThemes::lightList();
  for (const kits::FwThemeVariant variant : list) {
    auto* swatch = new VariantSwatch(brightness, variant, variant == current, this);
    // Both are captured by value, since the press comes after the constructor's parameters and the
    // loop variable are gone.
    swatch->setOnPressed([onChosen, variant] {
      if (onChosen) onChosen(variant);
    });
    row->addWidget(swatch);
  }
}

}  // namespace vellumo
