/*
 * Builds a dialog with a filter field above a list of painted rows, and refills that list whenever
 * the filter text changes. The groups are kept whole, and rebuild() filters them anew each time,
 * so clearing or editing the text never works from an already reduced set. shown_ is filled
 * alongside the widgets and mirrors their titles and labels in order.
 */
#include "kits/tessary/ui/ty_shortcuts_dialog.h"

#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>

#include <cmath>
#include <functional>

#include "kits/fenwyk/fw_theme.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/tessary/tessary_texts.h"
#include "kits/tessary/ty_platform.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_paint.h"
#include "kits/tessary/ui/ty_text_field.h"

namespace vellumo::kits {
namespace {

class ShortcutRow final : public QWidget {
 public:
  // The row paints its text itself, so the label and keys are also given to accessibility as one
  // string.
  ShortcutRow(QString label, QString keys, QWidget* parent) : QWidget(parent), label_(std::move(label)), keys_(std::move(keys)) {
    setFixedHeight(28);
    setAccessibleRole(this, QAccessible::StaticText);
    setAccessibleLabel(this, label_ + QStringLiteral(", ") + keys_);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const FwTheme t = FwTheme::of(this);
    const FwTextStyle cap = TyText::caption(this).withColor(t.text);
    const double capW = TyPaint::textWidth(keys_, cap) + 12;
    const double capH = QFontMetricsF(cap.font()).height() + 4;
    // The cap is sized from its text and set 8 from the right edge. In a row 300 wide, keys 38
    // wide give a cap of 50 that starts at 242.
    const QRectF capBox(width() - 8 - capW, (height() - capH) / 2, capW, capH);
    TyPaint::roundedFill(p, capBox, 4, t.buttonBackground);
    TyPaint::text(p, capBox, keys_, cap.withEllipsis(false), Qt::AlignCenter);
    // Starts at 8 and ends 8 before the cap: with the cap at 242 the width is 226, so the label
    // stops at 234.
    TyPaint::text(p, QRectF(8, 0, capBox.left() - 16, height()), label_, TyText::style(this, 14));
  }

 private:
  QString label_, keys_;
};

// One line of text in a style read from the theme when painted, so that it
// follows the theme of the window the dialog opens over.
class StyledLine final : public QWidget {
 public:
  StyledLine(QString text, std::function<FwTextStyle(const QWidget*)> style, double top, double bottom, Qt::Alignment align,
             QWidget* parent)
      : QWidget(parent), text_(std::move(text)), style_(std::move(style)), top_(top), align_(align) {
    // The height is fixed here from the style at construction; painting reads the style again but
    // does not change the height. Rounding up keeps a fractional line height from being cut.
    setFixedHeight(int(std::ceil(top + bottom + TyPaint::lineHeight(style_(this)))));
    setAccessibleLabel(this, text_);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const FwTextStyle style = style_(this);
    TyPaint::text(p, QRectF(0, top_, width(), TyPaint::lineHeight(style)), text_, style, align_ | Qt::AlignVCenter);
  }

 private:
  QString text_;
  std::function<FwTextStyle(const QWidget*)> style_;
  double top_;
  Qt::Alignment align_;
};

}  // namespace

// Texts are looked up through the opener, since the dialog itself does not exist yet when the base
// class needs its title.
TyShortcutsDialog::TyShortcutsDialog(std::vector<TyShortcutGroup> groups, QWidget* opener)
    : TyDialog(TessaryTexts::of(opener).keyboardShortcuts(), TyDialogSize::medium), groups_(std::move(groups)) {
  setShowClose(true);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  field_ = new TySearchField(TessaryTexts::of(opener).filterShortcuts(), content);
  column->addWidget(field_);
  list_ = new QWidget(content);
  // rebuild() casts this layout to QVBoxLayout, so the type here and the cast there must agree.
  new QVBoxLayout(list_);
  list_->layout()->setContentsMargins(0, 0, 0, 0);
  list_->layout()->setSpacing(0);
  column->addWidget(list_);
  setContent(content);
  setInitialFocus(field_->editor());
  field_->setOnChanged([this](const QString&) { rebuild(); });
  // The first fill comes last, because rebuild() reads field_ and writes into list_ and its
  // layout.
  rebuild();
}

TyShortcutsDialog* TyShortcutsDialog::open(QWidget* opener, std::vector<TyShortcutGroup> groups) {
  auto* d = new TyShortcutsDialog(std::move(groups), opener);
  TyDialog::open(opener, d);
  return d;
}

void TyShortcutsDialog::rebuild() {
  auto* layout = static_cast<QVBoxLayout*>(list_->layout());
  // takeAt() hands over ownership of the item but not of its widget, so the two are disposed of
  // separately. Widgets are hidden at once because deleteLater() leaves them alive until the event
  // loop runs; spacers have no widget and only the item is deleted.
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  shown_.clear();
  const auto kept = TyShortcutGroup::filter(groups_, field_->editor()->text());
  // With no match, one padded line stands in for the groups, the loop below adds nothing, and
  // relayout() still runs for the new height.
  if (kept.empty()) {
    const QString text = TessaryTexts::of(this).nothingFound();
    layout->addWidget(new StyledLine(
        text, [](const QWidget* w) { return TyText::body(w).withColor(FwTheme::of(w).textSecondary); }, 24, 24,
        Qt::AlignHCenter, list_));
    shown_ << text;
  }
  const FwTargetPlatform platform = TyPlatform::of(this);
  for (const auto& g : kept) {
    auto* title = new StyledLine(g.title, [](const QWidget* w) { return TyText::bodyStrongSecondary(w); }, 0, 0,
                                 Qt::AlignLeft, list_);
    setAccessibleRole(title, QAccessible::Heading);
    layout->addWidget(title);
    shown_ << g.title;
    for (const auto& e : g.entries) {
      layout->addWidget(new ShortcutRow(e.label, TyShortcutLabel::format(e.shortcut, platform), list_));
      shown_ << e.label;
    }
    layout->addSpacing(8);
  }
  relayout();
}

}  // namespace vellumo::kits
