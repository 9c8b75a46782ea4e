/*
 * Draws a card with a fixed header over scrolling content, and uses it to ask a yes/no question.
 * FwConfirmSheet::show builds the buttons, wraps them in a FwBottomSheet, puts that in a
 * SheetRoute and pushes the route on the overlay host. The two buttons, the close button, the
 * barrier and Escape end in host->pop with a bool, and the callback given to push turns that
 * result into the answer. The route handles placement and dismissal; the sheet knows only its
 * layout and its close callback.
 */
#include "kits/fenwyk/ui/fw_bottom_sheet.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fenwyk_texts.h"
#include "kits/fenwyk/fw_text.h"
#include "kits/fenwyk/ui/fw_button.h"
#include "kits/fenwyk/ui/fw_icon_button.h"
#include "kits/fenwyk/ui/fw_paint.h"
#include "kits/fenwyk/ui/fw_text_block.h"
#include "kits/runtime/ui/overlay_host.h"
#include "kits/runtime/ui/view_key.h"

namespace vellumo::kits {
namespace {

// The grip bar, 60 by 4 and centred: 8 above it and 8 below add up to the fixed height of 20.
class SheetHandle final : public QWidget {
 public:
  explicit SheetHandle(QWidget* parent) : QWidget(parent) { setFixedHeight(20); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    fwFillRounded(p, QRectF((width() - 60) / 2.0, 8, 60, 4), 2, FwTheme::of(this).sheetHandle);
  }
};

// The route that holds a sheet at the bottom of the window over a dimmed
// barrier; a press on the barrier or Escape closes it without an answer.
class SheetRoute final : public QWidget {
 public:
  explicit SheetRoute(QWidget* sheet) : sheet_(sheet) {
    // Reparenting makes the route the sheet's owner, so the sheet is deleted with it.
    sheet_->setParent(this);
    setFocusPolicy(Qt::StrongFocus);
  }
  void dismiss() {
    // pop isn't told which route to close, so the check keeps a late press here from closing
    // another route that has become current.
    if (auto* host = OverlayHost::of(this); host && host->isCurrent(this)) host->pop(false);
  }

 protected:
  void resizeEvent(QResizeEvent*) override {
    const int maxHeight = FwBottomSheet::maximumHeightIn(height());
    // A window 1000 by 700 gives a sheet 640 wide at x 180 and at most 668 high; a window narrower
    // than 640 is filled from side to side.
    const int w = std::min(width(), 640);
    const int h = std::min(maxHeight, sheet_->sizeHint().height());
    sheet_->setGeometry((width() - w) / 2, height() - h, w, h);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 80));
  }
  void mousePressEvent(QMouseEvent*) override { dismiss(); }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape) dismiss();
    else QWidget::keyPressEvent(event);
  }

 private:
  QWidget* sheet_;
};

}  // namespace

FwBottomSheet::FwBottomSheet(const QString& title, const QString& message, std::function<void()> onClose,
                             QWidget* content, QWidget* parent)
    : QWidget(parent), content_(content) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* header = new QVBoxLayout;
  header->setContentsMargins(16, 12, 16, 16);
  header->setSpacing(0);
  header->addWidget(new SheetHandle(this));
  header->addSpacing(16);
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(8);
  texts->addWidget(new FwTitleText(title, true, this));
  texts->addWidget(new FwTextBlock(message, std::nullopt, this));
  row->addLayout(texts, 1);
  auto* close = new FwIconButton(FwIcons::close, FenwykTexts::of(this).close(), std::move(onClose),
                                 FwButtonSizeType::xxs, false, this);
  row->addWidget(close, 0, Qt::AlignTop);
  header->addLayout(row);
  column->addLayout(header);
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* padded = new QWidget;
  padded->setAutoFillBackground(false);
  auto* inner = new QVBoxLayout(padded);
  inner->setContentsMargins(16, 0, 16, 36);
  inner->addWidget(content_);
  scroll->setWidget(padded);
  // Neither the viewport nor the padded widget fills itself, so the rounded background painted by
  // the sheet shows through.
  scroll->viewport()->setAutoFillBackground(false);
  // Only the scroll area stretches, so when height runs short the content scrolls and the header
  // stays put.
  column->addWidget(scroll, 1);
  KitScope<AppTheme>::watch(this, this, [this](const AppTheme&) { update(); });
}

void FwBottomSheet::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  fwFillRounded(p, rect(), 10, FwTheme::of(this).sheetBackground);
}

void FwConfirmSheet::show(QWidget* opener, const QString& title, const QString& message, const QString& keepLabel,
                          const QString& confirmLabel, std::function<void(bool)> answer) {
  OverlayHost* host = OverlayHost::of(opener);
  auto* buttons = new QWidget;
  auto* column = new QVBoxLayout(buttons);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  // close(x) closes nothing yet: it returns the callback that pops with x when it is run.
  auto close = [host](bool result) {
    return [host, result] { host->pop(result); };
  };
  auto* keep = new FwButton(keepLabel, std::nullopt, close(false), true, buttons);
  setViewKey(keep, QStringLiteral("app-confirm-bottom-sheet-keep"));
  auto* confirm = new FwButton(confirmLabel, std::nullopt, close(true), false, buttons);
  setViewKey(confirm, QStringLiteral("app-confirm-bottom-sheet-confirm"));
  column->addWidget(keep);
  column->addWidget(confirm);
  auto* sheet = new FwBottomSheet(title, message, close(false), buttons);
  host->push(opener, new SheetRoute(sheet), [answer = std::move(answer)](const QVariant& result) {
    // An invalid result, from a route closed without one, counts as no.
    if (answer) answer(result.isValid() && result.toBool());
  });
}

}  // namespace vellumo::kits
