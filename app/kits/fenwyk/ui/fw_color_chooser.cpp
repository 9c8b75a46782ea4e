/*
 * Builds a small colour control from the current colour and the two colour lists its owner hands
 * in. Each build discards the previous content, asks FwColorChooserLayout what to show, and makes
 * either one button or a column of titled sections with wrapped tiles. Taps change no state here:
 * they go to the callbacks given to that build, so a new selection shows only once the owner
 * builds again.
 */
#include "kits/fenwyk/ui/fw_color_chooser.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QVBoxLayout>

#include "kits/fenwyk/fenwyk_texts.h"
#include "kits/fenwyk/fw_color_chooser_layout.h"
#include "kits/fenwyk/fw_feedback.h"
#include "kits/fenwyk/fw_icon_picture.h"
#include "kits/fenwyk/fw_text.h"
#include "kits/fenwyk/ui/fw_button.h"
#include "kits/fenwyk/ui/fw_color_surfaces_view.h"
#include "kits/fenwyk/ui/fw_paint.h"
#include "kits/fenwyk/ui/fw_text_block.h"
#include "kits/fenwyk/ui/fw_wrap_layout.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/runtime/ui/view_key.h"
#include "kits/fenwyk/ui/fw_discard.h"

namespace vellumo::kits {
namespace {

// The none swatch and the more-colours tile: outlined 36-point boxes.
class ChooserTile final : public QWidget {
 public:
  ChooserTile(bool isNone, bool selected, std::function<void()> onTap, const QString& label, QWidget* parent)
      : QWidget(parent), none_(isNone), selected_(selected), onTap_(std::move(onTap)) {
    setFixedSize(36, 36);
    setCursor(Qt::PointingHandCursor);
    setAccessibleRole(this, QAccessible::Button);
    setAccessibleLabel(this, label);
    setAccessibleFlags(this, {.selected = selected});
    setToolTip(label);
  }

 protected:
  // The outline is common to three looks: a plus for the more tile, a check for the selected none
  // tile, a diagonal for the unselected one. Both icons are centred in the 36-point box: 8 + 20 +
  // 8 for the plus, 7 + 22 + 7 for the check.
  void paintEvent(QPaintEvent*) override {
    const FwTheme theme = FwTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    fwStrokeRounded(p, rect(), 9, 1, theme.swatchOutline);
    if (!none_) {
      FwIconPicture plus = FwIconPicture::picture(this, FwIcons::plus);
      plus.paint(p, QRectF(8, 8, 20, 20), 20);
    } else if (selected_) {
      FwIconPicture check = FwIconPicture::picture(this, FwIcons::success);
      check.color = theme.icon;
      check.paint(p, QRectF(7, 7, 22, 22), 22);
    } else {
      // No colour: one diagonal stroke across the box, clipped to its corners.
      QPainterPath clip;
      // One point in from the box and with radius 8 instead of 9, so the clip follows the inner
      // edge of the outline and the stroke cannot spill over its round corners.
      clip.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
      p.setClipPath(clip);
      p.setPen(QPen(theme.swatchOutline.toQColor(), 1.5));
      p.drawLine(QPointF(width() - 1, 1), QPointF(1, height() - 1));
    }
  }
  // The tap counts on release and only inside the tile, so dragging off it before letting go
  // cancels.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    // The more tile stays silent; colour swatches give their own feedback in FwColorSwatch::tap().
    if (none_) FwFeedback::selectionClick();
    if (onTap_) onTap_();
  }

 private:
  bool none_, selected_;
  std::function<void()> onTap_;
};

}  // namespace

FwColorChooser::FwColorChooser(QWidget* parent) : QWidget(parent), column_(new QVBoxLayout(this)) {
  column_->setContentsMargins(0, 0, 0, 0);
}

void FwColorChooser::build(std::optional<FwColor> color, const std::vector<FwColor>& recentColors,
                           const std::vector<FwColor>& favoriteColors, std::function<void(const FwColor&)> onColorSelected,
                           std::function<void()> onChooseMore, std::function<void()> onNoColor) {
  // Both branches below store what they make in content_, so this one call removes the result of
  // the last build, whichever kind it was.
  fwDiscard(content_);
  const FenwykTexts& texts = FenwykTexts::of(this);
  const FwColorChooserLayout layout = FwColorChooserLayout::of(color, recentColors, favoriteColors);
  if (layout.chooseButtonOnly()) {
    auto* button = new FwButton(texts.chooseColor(), FwIcons::palette, onChooseMore, false, this);
    setViewKey(button, QStringLiteral("fw-color-chooser-choose"));
    content_ = button;
    column_->addWidget(button, 0, Qt::AlignLeft | Qt::AlignTop);
    return;
  }
  content_ = new QWidget(this);
  auto* sections = new QVBoxLayout(content_);
  sections->setContentsMargins(0, 0, 0, 0);
  sections->setSpacing(0);
  for (const FwChooserSection& section : layout.sections) {
    if (section.gapAbove > 0) sections->addSpacing(int(section.gapAbove));
    const QString title =
        section.title == FwChooserSection::Title::recentlyUsed ? texts.recentlyUsed() : texts.favorites();
    sections->addWidget(new FwTextBlock(title, FwText::caption(this).withEllipsis(false), content_));
    sections->addSpacing(4);
    auto* row = new QWidget(content_);
    auto* wrap = new FwWrapLayout(row);
    for (const FwChooserItem& item : section.items) {
      QWidget* tile = nullptr;
      switch (item.kind) {
        case FwChooserItem::Kind::none:
          tile = new ChooserTile(true, item.selected, onNoColor, texts.noColor(), row);
          break;
        case FwChooserItem::Kind::more:
          tile = new ChooserTile(false, false, onChooseMore, texts.moreColors(), row);
          break;
        case FwChooserItem::Kind::color:
          // The hex code serves as both id and label. The colour is copied into the handler
          // because item belongs to the local layout, which is gone when build returns. With the
          // empty long-press handler, the swatch takes a held press as a tap.
          tile = new FwColorSwatch({item.color.toHex(), item.color, item.color.toHex()}, item.selected,
                                   [onColorSelected, c = item.color] { if (onColorSelected) onColorSelected(c); }, {}, row);
          break;
      }
      setViewKey(tile, item.key);
      wrap->addWidget(tile);
    }
    sections->addWidget(row);
  }
  column_->addWidget(content_);
}

}  // namespace vellumo::kits
