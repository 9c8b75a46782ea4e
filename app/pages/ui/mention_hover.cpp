/*
 * Shows a preview card beside a mention in the editor and a context menu on it. An event filter on
 * the editor's viewport turns pointer moves into mentions and reports them to the MentionPreview,
 * which decides what is shown and calls rebuild() to match. The panel reports the pointer entering
 * and leaving back to the same preview. Card buttons and menu entries both end in run(), which
 * hides the preview before passing the action on.
 */
#include "pages/ui/mention_hover.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QTextBlock>
#include <QVBoxLayout>

#include <exception>

#include "log/diagnostic_log.h"
#include "editor/document/document_nodes.h"
#include "editor/ui/page_editor_view.h"
#include "kits/tessary/ui/ty_anchored_popover_route.h"
#include "kits/tessary/ui/ty_context_menu.h"
#include "platform/timer_source.h"

namespace vellumo {
namespace {

// The panel around the card: pointer in pins the preview, pointer out lets
// it go.
class MentionPanel final : public QWidget {
 public:
  MentionPanel(MentionPreview& preview, QWidget* parent) : QWidget(parent), preview_(preview) {
    setObjectName(QStringLiteral("mention-preview"));
    // Keeps mouse events over the panel from passing on to the host beneath it.
    setAttribute(Qt::WA_NoMousePropagation);
  }

 protected:
  void enterEvent(QEnterEvent* event) override {
    QWidget::enterEvent(event);
    preview_.pointerEntered();
  }
  void leaveEvent(QEvent* event) override {
    QWidget::leaveEvent(event);
    preview_.pointerLeft();
  }

 private:
  MentionPreview& preview_;
};

}  // namespace

// Uses the given timer source, or the Qt one when parts has none.
MentionHover::MentionHover(PageEditorView& editor, QWidget& host, MentionHoverParts parts, QObject* parent)
    : QObject(parent), editor_(editor), host_(host), parts_(std::move(parts)) {
  preview_ = std::make_unique<MentionPreview>(parts_.timers != nullptr ? *parts_.timers : QtTimerSource::instance(),
                                              [this] { rebuild(); });
  // Without tracking, moves would arrive only while a button is held.
  editor_.viewport()->setMouseTracking(true);
  editor_.viewport()->installEventFilter(this);
}

MentionHover::~MentionHover() {
  editor_.viewport()->removeEventFilter(this);
  // The panel is a child of the host, so it would not go away with this object.
  if (panel_) panel_->deleteLater();
}

std::optional<MentionReference> MentionHover::mentionAt(PageEditorView& editor, QPoint viewportPoint) {
  const auto hit = editor.mentionChipAt(viewportPoint, kHitSlop);
  if (!hit) return std::nullopt;
  return MentionReference{DocumentNodes::idOf(hit->block), hit->offset, hit->pageUid};
}

// Moves and leaves are only observed and still reach the editor. A context menu request on a
// mention is consumed, so the editor does not handle it as well; elsewhere it passes through.
bool MentionHover::eventFilter(QObject* watched, QEvent* event) {
  if (watched == editor_.viewport()) {
    switch (event->type()) {
      case QEvent::MouseMove: {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        // A move away from a mention reports none, which is how the preview learns that the
        // pointer has left it.
        preview_->onHover(mentionAt(editor_, at), QPointF(at));
        break;
      }
      case QEvent::Leave:
        preview_->pointerLeftEditor();
        break;
      case QEvent::ContextMenu: {
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        if (const std::optional<MentionReference> mention = mentionAt(editor_, menuEvent->pos())) {
          showMenu(*mention, menuEvent->globalPos());
          return true;
        }
        break;
      }
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}

// The entry for removing the link is there only if canRemoveLink is set and returns true at this
// moment. Each callback holds its own copy of the mention, as the menu outlives this call.
std::vector<kits::TyMenuEntry> MentionHover::menuEntries(const MentionReference& mention) {
  const MentionPreviewTexts& t = parts_.texts;
  std::vector<kits::TyMenuEntry> entries;
  const auto add = [&](const QString& label, MentionPreviewAction action, kits::FwIcons icon) {
    entries.push_back(kits::TyMenuItem{.label = label,
                                       .onSelected = scope_.bind([this, action, mention] { run(action, mention); }),
                                       .icon = icon});
  };
  add(t.open, MentionPreviewAction::open, kits::FwIcons::openExternal);
  add(t.copyLink, MentionPreviewAction::copyLink, kits::FwIcons::link);
  if (parts_.canRemoveLink && parts_.canRemoveLink()) {
    add(t.removeLink, MentionPreviewAction::removeLink, kits::FwIcons::linkOff);
  }
  return entries;
}

void MentionHover::showMenu(const MentionReference& mention, QPoint globalPos) {
  kits::TyContextMenu::show(editor_.viewport(), menuEntries(mention), globalPos);
}

void MentionHover::run(MentionPreviewAction action, const MentionReference& mention) {
  preview_->hide();
  if (parts_.onAction) parts_.onAction(action, mention);
}

// Drops the old panel and, if a mention is current, builds a new one from scratch; a panel is not
// reused for another mention.
void MentionHover::rebuild() {
  if (panel_) {
    // Later: the card's own button may be the one being pressed.
    panel_->hide();
    panel_->deleteLater();
    panel_ = nullptr;
    card_ = nullptr;
  }
  const std::optional<ShownMention>& shown = preview_->current();
  if (!shown) return;
  auto* panel = new MentionPanel(*preview_, &host_);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  // Copied, because run() hides the preview before it uses the mention, and shown refers to the
  // preview's own state.
  const MentionReference mention = shown->mention;
  auto* card = new MentionPreviewCard(
      parts_.canRemoveLink && parts_.canRemoveLink(),
      scope_.bind([this, mention](MentionPreviewAction action) { run(action, mention); }), parts_.texts);
  card->setObjectName(QStringLiteral("mention-preview-") + QString::fromStdString(shown->pageUid));
  auto* surface = new kits::TyPopoverSurface(card, panel);
  column->addWidget(surface);
  panel_ = panel;
  card_ = card;
  // Placed before it is shown, so it does not appear elsewhere first; load() places it again once
  // the content has changed its height.
  place();
  panel->show();
  panel->raise();
  if (parts_.loadPreview) scope_.start(load(shown->pageUid, card_), "page_view");
}

// The uid is taken by value since the coroutine outlives the caller's reference. A result that
// arrives after its card was deleted is dropped.
QCoro::Task<void> MentionHover::load(std::string pageUid, QPointer<MentionPreviewCard> card) {
  const PagePreview preview = co_await scope_.await([&] { return parts_.loadPreview(pageUid); });
  if (!card) co_return;
  card->setPreview(preview);
  place();
}

// Sizes the panel and puts it under the anchor point, which is mapped from the viewport to the
// host.
void MentionHover::place() {
  if (!panel_ || !preview_->current()) return;
  const QPointF anchor = preview_->current()->anchor;
  const QPoint centre = editor_.viewport()->mapTo(&host_, anchor.toPoint());
  const QRect anchorRect(centre.x() - 1, centre.y() - kAnchorHeight / 2, 2, kAnchorHeight);
  panel_->setFixedWidth(kWidth);
  // The surface keeps 1 px of outline around the card.
  const int cardHeight = card_ ? card_->heightForWidth(kWidth - 2) : -1;
  // Falls back to the size hint when the card has no height for this width. A card 150 high gives
  // a panel of 152, unless kMaxHeight is less.
  const int height = std::min(kMaxHeight, (cardHeight > 0 ? cardHeight : card_ ? card_->sizeHint().height() : 0) + 2);
  panel_->setFixedHeight(height);
  // The inner maximum keeps the upper bound from falling below 0, which std::clamp does not allow;
  // in a host narrower than the panel x is 0.
  int x = std::clamp(anchorRect.left(), 0, std::max(0, host_.width() - kWidth));
  int y = anchorRect.bottom() + 1;
  // Moves above the anchor only if it overflows below and fits above. With a host 600 high, an
  // anchor from 480 to 500 and a height of 152, y = 501 would end at 653, so it becomes 480 - 152
  // = 328. If neither side fits, it stays below.
  if (y + height > host_.height() && anchorRect.top() - height >= 0) y = anchorRect.top() - height;
  panel_->move(x, y);
}

}  // namespace vellumo
