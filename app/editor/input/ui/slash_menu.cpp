/*
 * Joins a SlashMenuState to an InlineMenuList and passes the chosen action to pick_. The state
 * does not call back here, so each change to its query or highlight is followed by refresh, which
 * hands the new rows to the list and takes over its size. Row indices point into state_.actions(),
 * so rows left over from an earlier query could draw or pick the wrong action.
 */
#include "editor/input/ui/slash_menu.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include "editor/input/ui/inline_menu_list.h"
#include "kits/tessary/ui/ty_paint.h"

namespace vellumo {

using kits::FwIcons;

FwIcons SlashMenu::iconFor(SlashAction action) {
  // There is no default case, so a compiler that checks switches can point out an action without
  // an icon; today leaves the switch for the return below.
  switch (action) {
    case SlashAction::paragraph: return FwIcons::propertyText;
    case SlashAction::heading1: return FwIcons::textHeading1;
    case SlashAction::heading2: return FwIcons::textHeading2;
    case SlashAction::heading3: return FwIcons::textHeading3;
    case SlashAction::quote: return FwIcons::quote;
    case SlashAction::callout: return FwIcons::callout;
    case SlashAction::code: return FwIcons::codeBlock;
    case SlashAction::divider: return FwIcons::divider;
    case SlashAction::bulleted: return FwIcons::listBulleted;
    case SlashAction::numbered: return FwIcons::listNumbered;
    case SlashAction::todo: return FwIcons::checkSquare;
    case SlashAction::toggle: return FwIcons::toggleList;
    case SlashAction::image: return FwIcons::image;
    case SlashAction::file: return FwIcons::paperclip;
    case SlashAction::subpage: return FwIcons::subpage;
    case SlashAction::collection: return FwIcons::collection;
    case SlashAction::mention: return FwIcons::brackets;
    case SlashAction::today: break;
  }
  return FwIcons::calendarToday;
}

SlashMenu::SlashMenu(SlashMenuState state, std::function<void(SlashAction)> pick,
                             const QString& accessibleLabel, QWidget* parent)
    : QWidget(parent), state_(std::move(state)), pick_(std::move(pick)) {
  setFocusPolicy(Qt::NoFocus);
  setAccessibleName(accessibleLabel);
  list_ = new InlineMenuList(
      kWidth, kMaxHeight,
      [this](QPainter& p, const QRectF& square, const InlineMenuRow& row, const kits::FwColor& color) {
        // Shrinks the list's square of 20 to an icon of 18.
        const QRectF icon = square.adjusted(1, 1, -1, -1);
        kits::TyPaint::icon(p, this, iconFor(state_.actions()[row.index]), icon, color);
      },
      this);
  list_->onHover = [this](int index) {
    // The list reports every mouse move over an item, even the same one; without this check each
    // would rebuild the rows and centre the scroll position again.
    if (index == state_.highlighted()) return;
    state_.setHighlighted(index);
    refresh();
  };
  list_->onPick = [this](int index) {
    if (pick_) pick_(state_.actions()[index]);
  };
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list_);
  refresh();
}

void SlashMenu::setQuery(const QString& query) {
  state_.setQuery(query);
  refresh();
}

void SlashMenu::refresh() {
  list_->setRows(state_.rows());
  // Read after setRows, which is what gives the list its new size.
  setFixedSize(list_->size());
}

bool SlashMenu::handleKey(const QKeyEvent& event) {
  const InlineMenuKey key = inlineMenuKeyOf(event.key());
  const bool handled = state_.handleKey(key, [this](SlashAction action) {
    if (pick_) pick_(action);
  });
  // Other handled keys can move the highlight, so the rows are fetched again. After Enter the pick
  // callback has run, and no member is touched any more.
  if (handled && key != InlineMenuKey::enter) refresh();
  return handled;
}

}  // namespace vellumo
