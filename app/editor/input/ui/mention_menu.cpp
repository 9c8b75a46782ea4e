/*
 * Joins a MentionMenuState, which holds the rows and the highlight, to an InlineMenuList that
 * shows them. Queries, hovering and keys go into the state; its change callback runs refresh,
 * which copies the rows to the list and fits the panel to it. Clicks and Enter both end in pick_.
 */
#include "editor/input/ui/mention_menu.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include "kits/tessary/ui/ty_paint.h"

namespace vellumo {

MentionMenu::MentionMenu(MentionMenuState::Loader loader, TimerSource& timers, MentionMenuTexts texts,
                                 std::function<void(const MentionPick&)> pick, PageIconPainter pageIcon,
                                 const QString& accessibleLabel, const QString& query, QWidget* parent)
    : QWidget(parent),
      pick_(std::move(pick)),
      pageIcon_(std::move(pageIcon)),
      state_(std::move(loader), timers, std::move(texts), [this] { refresh(); }) {
  setFocusPolicy(Qt::NoFocus);
  setAccessibleName(accessibleLabel);
  list_ = new InlineMenuList(
      kWidth, kMaxHeight,
      [this](QPainter& p, const QRectF& square, const InlineMenuRow& row, const kits::FwColor& color) {
        // The create rows are told apart by their key; other item rows count as pages, with a
        // plain file icon when no painter was given.
        if (row.key == QLatin1String(MentionMenuState::kCreateKey)) {
          kits::TyPaint::icon(p, this, kits::FwIcons::plus, square, color);
        } else if (row.key == QLatin1String(MentionMenuState::kCreateSubpageKey)) {
          kits::TyPaint::icon(p, this, kits::FwIcons::subpage, square, color);
        } else if (pageIcon_) {
          pageIcon_(p, square, row.iconValue.value_or(QString()), color);
        } else {
          kits::TyPaint::icon(p, this, kits::FwIcons::fileText, square, color);
        }
      },
      this);
  list_->onHover = [this](int index) { state_.setHighlighted(index); };
  list_->onPick = [this](int index) {
    // pickAt may have nothing to give for the index, and then the click does nothing.
    if (const auto chosen = state_.pickAt(index); chosen && pick_) pick_(*chosen);
  };
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list_);
  // Opened last, so that rows arriving from here on find the list in place.
  state_.open(query);
}

void MentionMenu::refresh() {
  // The state gets this callback before the constructor has built the list.
  if (list_ == nullptr) return;
  list_->setRows(state_.rows());
  const QSize before = size();
  setFixedSize(list_->size());
  // Reported only on a real change, so new rows of the same total height cause no call.
  if (size() != before && resized) resized();
}

bool MentionMenu::handleKey(const QKeyEvent& event) {
  return state_.handleKey(inlineMenuKeyOf(event.key()), [this](const MentionPick& chosen) {
    if (pick_) pick_(chosen);
  });
}

}  // namespace vellumo
