/*
 * Lays out a full-pane list under a header and swaps what its centred column holds. The
 * constructor builds the header, the scroll area and the column, then shows the loading
 * placeholder. After that showLoading() and showRows() each build a fresh widget and pass it to
 * replaceContent(), so content_ is set from construction on and the column shows one state at a
 * time. Rows carry their callbacks in and give them up to the row widgets. applyToolbar() looks
 * content_ up only when its timer fires, so focus lands in whatever is shown by then.
 */
#include "pages/ui/group_list_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "kits/fenwyk/fw_theme.h"
#include "kits/fenwyk/ui/fw_icon.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_empty_state.h"
#include "kits/tessary/ui/ty_header_bar.h"
#include "kits/tessary/ui/ty_list_row.h"
#include "kits/tessary/ui/ty_skeleton_list.h"
#include "pages/empty_hint.h"
#include "pages/ui/page_row_icon.h"
#include "ui_services/ui/styled_label.h"

namespace vellumo {

using namespace kits;

namespace {

constexpr int kLoadingRows = 4;
constexpr int kHintChipIcon = 14;

// A small rounded chip: an icon, and the action's word when there is one.
class HintChip final : public QWidget {
 public:
  // Made inside its themed parent, so its word takes the theme at once.
  HintChip(FwIcons icon, const QString& word, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(4);
    row->addWidget(new FwIcon(icon, kHintChipIcon, this));
    if (!word.isEmpty()) row->addWidget(new StyledLabel(word, [](const QObject* c) { return TyText::label(c); }, this));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(FwTheme::of(this).tagBackground.toQColor());
    p.drawRoundedRect(QRectF(rect()), 6, 6);
  }
};

// The empty state's hint with its chips, centred.
QWidget* hintRow(const GroupListLook& look, QWidget* parent) {
  // Text pieces become plain labels, the menu piece an icon without a word, and the word piece an
  // icon with the action's word. The stretches at both ends keep the pieces together in the
  // middle.
  auto* hint = new QWidget(parent);
  hint->setObjectName("empty-hint");
  auto* row = new QHBoxLayout(hint);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  row->addStretch(1);
  for (const EmptyHintPiece& piece : EmptyHint::split(look.emptyHint, look.emptyHintWord)) {
    switch (piece.part) {
      case EmptyHintPart::text:
        // Trimmed because the row's spacing of 4 already separates a text from the chip beside it.
        row->addWidget(
            new StyledLabel(piece.text.trimmed(), [](const QObject* c) { return TyText::captionSecondary(c); }, hint));
        break;
      case EmptyHintPart::menuChip: row->addWidget(new HintChip(FwIcons::verticalEllipses, {}, hint)); break;
      case EmptyHintPart::wordChip: row->addWidget(new HintChip(look.emptyHintIcon, piece.text, hint)); break;
    }
  }
  row->addStretch(1);
  return hint;
}

}  // namespace

// The look is moved into look_ first, so the body must read look_ and not the emptied parameter.
GroupListScreen::GroupListScreen(GroupListLook look, QWidget* parent) : QWidget(parent), look_(std::move(look)) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  header_ = new TyHeaderBar(look_.title, this);
  outer->addWidget(header_);
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->viewport()->setAutoFillBackground(false);
  auto* holder = new QWidget(scroll);
  holder->setAutoFillBackground(false);
  auto* centring = new QHBoxLayout(holder);
  centring->setContentsMargins(kMinSideMargin, 12, kMinSideMargin, 24);
  column_ = new QWidget(holder);
  column_->setMaximumWidth(kMaxColumnWidth);
  columnLayout_ = new QVBoxLayout(column_);
  columnLayout_->setContentsMargins(0, 0, 0, 0);
  columnLayout_->setSpacing(2);
  centring->addStretch(1);
  // The stretch of 100 against 1 on each side gives the column nearly all the width until it
  // reaches its maximum; what is left over is then shared equally by the two sides, which centres
  // it.
  centring->addWidget(column_, 100);
  centring->addStretch(1);
  scroll->setWidget(holder);
  outer->addWidget(scroll, 1);
  // Comes last, since replaceContent() needs column_ and columnLayout_.
  showLoading();
}

void GroupListScreen::setHeaderButtons(std::vector<QWidget*> buttons) { header_->setTrailing(std::move(buttons)); }

void GroupListScreen::applyToolbar(const PaneToolbar& toolbar, std::vector<QWidget*> ownButtons) {
  applyPaneToolbar(*header_, toolbar, std::move(ownButtons));
  if (!takeFocusRequest(seenFocusRequest_, toolbar, firstToolbar_)) return;
  // Runs on the next pass of the event loop, and not at all once the screen is gone. The first
  // child that accepts Tab focus gets it; with none, as in a list without focusable parts, the
  // content widget itself does.
  QTimer::singleShot(0, this, [screen = QPointer<GroupListScreen>(this)] {
    if (!screen || !screen->content_) return;
    QWidget* target = screen->content_;
    for (QWidget* child : screen->content_->findChildren<QWidget*>()) {
      if (child->focusPolicy() & Qt::TabFocus) {
        target = child;
        break;
      }
    }
    target->setFocus(Qt::OtherFocusReason);
  });
}

// Takes the new content into the column and retires the old one.
void GroupListScreen::replaceContent(QWidget* content) {
  if (content_) {
    // Hidden at once, so the layout stops giving it room, but deleted later: a row's callback may
    // lead here while its own button is still on the call stack.
    content_->hide();
    content_->deleteLater();
  }
  content_ = content;
  columnLayout_->addWidget(content_);
  content_->show();
}

void GroupListScreen::showLoading() { replaceContent(new TySkeletonList(kLoadingRows, column_)); }

// An empty vector gives the empty state; otherwise one list row is made per entry, in the order
// given.
void GroupListScreen::showRows(std::vector<GroupRow> rows) {
  if (rows.empty()) {
    auto* empty = new TyEmptyState(look_.emptyTitle, column_);
    empty->setObjectName(look_.emptyKey);
    empty->setIcon(look_.emptyIcon);
    empty->setMessage(look_.emptyBody);
    if (!look_.emptyHint.isEmpty()) empty->setActions({hintRow(look_, empty)});
    replaceContent(empty);
    return;
  }
  auto* list = new QWidget(column_);
  auto* layout = new QVBoxLayout(list);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  // Not const: the callbacks and the menu are moved out of each row.
  for (GroupRow& row : rows) {
    auto* view = new TyListRow(row.title, list);
    view->setObjectName(QString::fromStdString(row.uid));
    view->setSubtitle(row.subtitle);
    view->setLeading(new PageRowIcon(row.icon, row.collection));
    if (!row.actionLabel.isEmpty()) {
      auto* action = new TyButton(row.actionLabel, TyButtonKind::text);
      action->setOnPressed(std::move(row.onAction));
      view->setActions({action});
    }
    view->setOnTap(std::move(row.onOpen));
    view->setMenuItems(std::move(row.menu));
    layout->addWidget(view);
  }
  // Takes up spare height, so a short list keeps its rows at the top instead of spreading them.
  layout->addStretch(1);
  replaceContent(list);
}

void GroupListScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Keeps both side margins on a narrow pane: 600 wide gives 600 - 48 = 552, 1000 wide gives 952
  // and is capped at 720, and 40 wide gives 0 instead of a negative maximum.
  column_->setMaximumWidth(std::min(kMaxColumnWidth, std::max(0, width() - 2 * kMinSideMargin)));
}

}  // namespace vellumo
