/*
 * Shows a set of icons as pressable tiles, and separately draws a caption with flag pictures
 * between its text pieces. The picker holds no selection: build() replaces the tiles, giving each
 * its selected state and a callback that reports its id. The wrap layout is the sole record of the
 * tiles, so tiles() reads them back from it. The caption splits and measures its text the same way
 * in sizeHint() and paintEvent(), and the two must stay in step for it to be centred.
 */
#include "kits/fenwyk/ui/fw_icon_picker.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_feedback.h"
#include "kits/fenwyk/fw_flag_text_pieces.h"
#include "kits/fenwyk/fw_icon_picture.h"
#include "kits/fenwyk/fw_text.h"
#include "kits/fenwyk/ui/fw_paint.h"
#include "kits/fenwyk/ui/fw_wrap_layout.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/runtime/ui/view_key.h"

namespace vellumo::kits {

FwIconTile::FwIconTile(const FwIconChoice& choice, bool selected, std::function<void()> onPressed, QWidget* parent)
    : QWidget(parent), choice_(choice), selected_(selected), onPressed_(std::move(onPressed)) {
  setFixedSize(44, 44);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleRole(this, QAccessible::Button);
  setAccessibleLabel(this, choice.label);
  setAccessibleFlags(this, {.selected = selected});
  setToolTip(choice.label);
  setViewKey(this, choice.id);
}

void FwIconTile::press() {
  FwFeedback::selectionClick();
  if (onPressed_) {
    // The callback may lead the owner to rebuild the picker and destroy this tile. Running a copy
    // keeps the captured values alive until the call returns.
    auto callback = onPressed_;
    callback();
  }
}

void FwIconTile::paintEvent(QPaintEvent*) {
  const FwTheme theme = FwTheme::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  fwFillRounded(p, rect(), 12, selected_ ? theme.iconButtonSelectedBackground : theme.iconButtonBackground);
  FwIconPicture icon = FwIconPicture::picture(this, choice_.icon);
  icon.color = selected_ ? theme.iconButtonSelectedForeground : theme.iconButtonForeground;
  // The 24-point icon is centred in the 44-point tile: (44 - 24) / 2 = 10.
  icon.paint(p, QRectF(10, 10, 24, 24), 24);
  if (fwShowsFocusRing(this)) fwStrokeRounded(p, rect(), 12, 2, theme.accent);
}

void FwIconTile::mouseReleaseEvent(QMouseEvent* event) {
  // Sliding off the tile before letting go cancels the press.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) press();
}

void FwIconTile::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) press();
  else QWidget::keyPressEvent(event);
}

FwIconPicker::FwIconPicker(QWidget* parent) : QWidget(parent) {
  // The layout belongs to the picker from here on. build() casts layout() back to this type
  // without a check, so the two must change together.
  new FwWrapLayout(this);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void FwIconPicker::build(const std::vector<FwIconChoice>& choices, std::optional<QString> selectedId,
                         std::function<void(const QString&)> onSelected, FwIconPickerSize) {
  auto* wrap = static_cast<FwWrapLayout*>(layout());
  wrap->clear();
  for (const FwIconChoice& c : choices) {
    // The id is copied into the lambda because c refers to the caller's vector, which may be gone
    // when the tile is pressed. With no selectedId the comparison is false for each tile; tiles
    // with equal ids would be selected together.
    wrap->addWidget(new FwIconTile(c, selectedId == c.id, [onSelected, id = c.id] { if (onSelected) onSelected(id); }, this));
  }
  updateGeometry();
}

std::vector<FwIconTile*> FwIconPicker::tiles() const {
  std::vector<FwIconTile*> out;
  // The cast holds because build() puts nothing but FwIconTile widgets into the layout.
  for (int i = 0; i < layout()->count(); ++i) out.push_back(static_cast<FwIconTile*>(layout()->itemAt(i)->widget()));
  return out;
}

int FwIconPicker::heightForWidth(int width) const { return layout()->heightForWidth(width); }

namespace {
QSvgRenderer& flagPicture() {
  // Loaded on first use, then shared by all captions, so the SVG is parsed once.
  static QSvgRenderer renderer(QStringLiteral(":/assets/images/brazil_flag.svg"));
  return renderer;
}
}  // namespace

FwFlagText::FwFlagText(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
  setAccessibleRole(this, QAccessible::StaticText);
  setAccessibleLabel(this, text);
  KitScope<AppTheme>::watch(this, this, [this](const AppTheme&) { update(); });
}

QSize FwFlagText::sizeHint() const {
  const FwTextStyle style = FwText::caption(this);
  const QFontMetricsF m(style.font());
  const QStringList pieces = fwFlagTextPieces(text_);
  double w = 0;
  for (const QString& piece : pieces) w += m.horizontalAdvance(piece);
  // Flags stand only between pieces: two pieces have one flag between them, three have two.
  w += (pieces.size() - 1) * fwFlagPictureSize(style.size).width();
  return {int(std::ceil(w)), int(std::ceil(std::max(m.height(), fwFlagPictureSize(style.size).height())))};
}

void FwFlagText::paintEvent(QPaintEvent*) {
  const FwTextStyle style = FwText::caption(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setFont(style.font());
  p.setPen(style.color.toQColor());
  const QFontMetricsF m(style.font());
  const QSizeF flag = fwFlagPictureSize(style.size);
  // Centres the line by its hinted width; x then moves on by the same advances that sizeHint()
  // summed.
  double x = (width() - sizeHint().width()) / 2.0;
  const double mid = height() / 2.0;
  const QStringList pieces = fwFlagTextPieces(text_);
  for (int i = 0; i < pieces.size(); ++i) {
    // drawText() takes the baseline, not the top. With ascent 12, descent 4 and mid 10 the
    // baseline is 14, so the text spans 2 to 18, centred on 10.
    p.drawText(QPointF(x, mid + (m.ascent() - m.descent()) / 2), pieces[i]);
    x += m.horizontalAdvance(pieces[i]);
    if (i + 1 < pieces.size()) {
      // Fit the picture into its box without distortion, centred on the line.
      QSizeF drawn = flagPicture().defaultSize().scaled(flag.toSize(), Qt::KeepAspectRatio);
      flagPicture().render(&p, QRectF(x + (flag.width() - drawn.width()) / 2, mid - drawn.height() / 2, drawn.width(),
                                      drawn.height()));
      x += flag.width();
    }
  }
}

}  // namespace vellumo::kits
