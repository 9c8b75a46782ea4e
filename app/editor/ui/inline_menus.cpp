/*
 * Keeps a slash or mention popup in step with the controller's active query, with at most one open
 * at a time. Each query change reaches follow(), which closes the menu that no longer fits,
 * creates or updates the one that does, and has place() set its position. While a menu is open,
 * handleKey() passes keys to it. A pick then goes back to the controller: a slash action directly,
 * a mention through a coroutine that may first create the page.
 */
#include "editor/ui/inline_menus.h"

#include <QEvent>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include "editor/engine/editor_controller.h"
#include "editor/input/slash_action_runner.h"
#include "editor/input/ui/mention_menu.h"
#include "editor/input/ui/slash_menu.h"
#include "editor/ui/editor_overlay.h"
#include "editor/ui/page_icon_painter.h"
#include "kits/tessary/ty_popover_layout.h"

namespace vellumo {

namespace {

// Hides a menu and lets it go once the event that closed it is over (a
// menu may be closed from inside its own key or click handling).
void dropInlineMenu(QWidget* menu) {
  if (menu == nullptr) return;
  menu->hide();
  menu->deleteLater();
}

}  // namespace

InlineMenus::InlineMenus(QTextEdit& view, EditorController& controller, const PageEditorCallbacks& callbacks,
                         const InlineMenuTexts& texts, std::function<void()> mentionsLoaded,
                         std::function<SlashCommands()> slashCommands)
    : view_(view),
      controller_(controller),
      callbacks_(callbacks),
      texts_(texts),
      mentionsLoaded_(std::move(mentionsLoaded)),
      slashCommands_(std::move(slashCommands)),
      timers_(editorTimers(controller)) {
  subscription_ = controller_.watchActiveQuery([this](const std::optional<InlineQuery>& query) { follow(query); });
  // Picks up a query that was already open before the subscription.
  follow(controller_.activeQuery());
}

InlineMenus::~InlineMenus() {
  // Unsubscribing first keeps a query change from reaching follow() while the menus go away. They
  // are deleted at once, not with deleteLater(), because their callbacks hold `this`.
  subscription_ = {};
  delete slash_.data();
  delete mention_.data();
}

void InlineMenus::setEnabled(bool enabled) {
  enabled_ = enabled;
  // Disabling closes an open menu through the same path, and enabling shows one again if its query
  // is still active.
  follow(controller_.activeQuery());
}

QWidget* InlineMenus::overlay() const { return editorOverlay(view_); }

void InlineMenus::follow(const std::optional<InlineQuery>& query) {
  const bool slash = enabled_ && query && query->kind == InlineQuery::Kind::slash;
  const bool mention = enabled_ && query && query->kind == InlineQuery::Kind::mention;
  // The unfitting menu goes first, as place() and handleKey() prefer slash_ and would otherwise
  // serve a stale one.
  if (!slash) closeSlash();
  if (!mention) closeMention();
  if (!slash && !mention) {
    anchor_.reset();
    return;
  }
  const QString text = QString::fromStdString(query->query);
  if (slash) {
    if (!slash_) {
      SlashMenuState state(texts_.slashItem, texts_.slashSection, texts_.slashNoMatch);
      slash_ = new SlashMenu(std::move(state), [this](SlashAction action) { pickSlash(action); },
                                 texts_.slashLabel, overlay());
      slash_->setObjectName(QStringLiteral("slash-popover-false"));
    }
    if (slash_->state().query() != text) slash_->setQuery(text);
    slash_->show();
    slash_->raise();
  } else {
    if (!mention_) {
      mention_ = new MentionMenu(
          callbacks_.pageSuggestions, timers_, texts_.mention, [this](const MentionPick& pick) { pickMention(pick); },
          [](QPainter& p, const QRectF& square, const QString& value, const kits::FwColor& color) {
            PageIconPainter::paint(p, square, value, kits::FwIcons::fileText, color.toQColor());
          },
          texts_.mentionLabel, text, overlay());
      mention_->setObjectName(QStringLiteral("mention-popover"));
      // The menu's size enters into its position, so it is placed again when that changes without
      // a new query.
      mention_->resized = [this] { place(); };
    } else {
      mention_->setQuery(text);
    }
    mention_->show();
    mention_->raise();
  }
  place();
}

void InlineMenus::place() {
  QWidget* menu = slash_ ? static_cast<QWidget*>(slash_.data()) : static_cast<QWidget*>(mention_.data());
  if (menu == nullptr) return;
  QWidget* parent = menu->parentWidget();
  // Under the trigger, so the menu stays put while the query is typed.
  QRect caret = view_.cursorRect();
  if (const auto& query = controller_.activeQuery()) {
    const QTextBlock block = controller_.document().blockOf(query->nodeId);
    // The block's length includes its separator, so this keeps the position inside the block: a
    // block at 120 with start 4 gives 124. If the test fails, the menu falls back to the caret's
    // rectangle.
    if (block.isValid() && query->start < block.length()) {
      QTextCursor start(block);
      start.setPosition(block.position() + query->start);
      caret = view_.cursorRect(start);
    }
  }
  // The caret is in viewport coordinates but the menu moves in its parent's, which may be the
  // whole window. mapTo() needs that parent to be the viewport or an ancestor of it.
  const QRect rect(view_.viewport()->mapTo(parent, caret.topLeft()), caret.size());
  anchor_ = rect;
  const double width = slash_ ? SlashMenu::kWidth : MentionMenu::kWidth;
  const double maxHeight = slash_ ? SlashMenu::kMaxHeight : MentionMenu::kMaxHeight;
  const kits::TyPopoverLayout layout{QRectF(rect), kits::TyPopoverPlacement::below, width, maxHeight};
  menu->move(layout.childPosition(QSizeF(parent->size()), QSizeF(menu->size())).toPoint());
}

void InlineMenus::closeSlash() {
  dropInlineMenu(slash_.data());
  // Cleared at once, although the widget itself lives on until the event loop deletes it, so later
  // calls see no open menu.
  slash_ = nullptr;
}

void InlineMenus::closeMention() {
  dropInlineMenu(mention_.data());
  mention_ = nullptr;
}

bool InlineMenus::handleKey(const QKeyEvent& event) {
  if (slash_) return slash_->handleKey(event);
  if (mention_) return mention_->handleKey(event);
  return false;
}

void InlineMenus::pickSlash(SlashAction action) {
  closeSlash();
  // The commands are asked for at the moment of the pick when a provider was given; otherwise
  // those in the callbacks serve.
  runSlashAction(&controller_, SlashRun{.action = action, .dismissQuery = true},
                 slashCommands_ ? slashCommands_() : callbacks_.slashCommands);
}

void InlineMenus::pickMention(const MentionPick& pick) { scope_.start(insertMention(pick), "mention"); }

// Taken by value so that the pick lives in the coroutine's frame; a reference could dangle after
// the first suspension.
QCoro::Task<void> InlineMenus::insertMention(MentionPick pick) {
  std::optional<std::string> uid;
  if (pick.suggestion) {
    uid = pick.suggestion->uid;
  } else if (callbacks_.createPage) {
    // A failure is the callback's to tell; nothing is inserted then.
    uid = co_await scope_.await([&] { return callbacks_.createPage(pick.createTitle, pick.subpage); });
  }
  // No uid means that creating the page failed or no callback exists for it, and no intent is
  // sent.
  if (!uid) co_return;
  if (callbacks_.loadLinkedPages) {
    // The linked page is loaded before the mention is inserted. A failed load only skips
    // mentionsLoaded_; the mention is completed either way.
    const bool loaded = co_await scope_.await([&] { return callbacks_.loadLinkedPages({*uid}); });
    if (loaded && mentionsLoaded_) mentionsLoaded_();
  }
  controller_.handleIntent(CompleteMentionIntent{*uid});
}

}  // namespace vellumo
