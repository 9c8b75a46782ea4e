// InlineMenus: the "/" and "[[" menus of one page editor view.
//
// Follows the controller's active query: a slash query shows the slash menu,
// a page-link query the page-link menu, both below the caret in the view's
// window, filtered by what was typed after the trigger. Neither takes the
// focus; the view offers them arrow up and down and Enter first (the open
// slash menu answers, else the open page-link menu). A picked slash action
// runs with the typed query deleted; a picked page becomes a mention of it
// in place of the "[[" query, a create row makes the page first.
#pragma once

#include <memory>
#include <optional>

#include <QPointer>
#include <QRect>

#include "editor/engine/change_stream.h"
#include "editor/engine/editor_format_state.h"
#include "editor/input/inline_menu_texts.h"
#include "editor/input/slash_action_runner.h"
#include "editor/ui/page_editor_config.h"
#include "platform/task_scope.h"

class QKeyEvent;
class QTextEdit;
class QWidget;

namespace vellumo {

class EditorController;
class MentionMenu;
class SlashMenu;
class TimerSource;

class InlineMenus {
 public:
  // Borrows all of them; `callbacks` and `texts` are the view's own.
  // `mentionsLoaded` runs when a picked page's title became known (the
  // chips are drawn again).
  // `slashCommands` gives the commands a picked slash action may need.
  InlineMenus(QTextEdit& view, EditorController& controller, const PageEditorCallbacks& callbacks,
              const InlineMenuTexts& texts, std::function<void()> mentionsLoaded,
              std::function<SlashCommands()> slashCommands);
  ~InlineMenus();
  InlineMenus(const InlineMenus&) = delete;
  InlineMenus& operator=(const InlineMenus&) = delete;

  // Arrow up, arrow down, Enter: true when an open menu took the key.
  bool handleKey(const QKeyEvent& event);
  void setEnabled(bool enabled);

  SlashMenu* slashMenu() const { return slash_; }
  MentionMenu* mentionMenu() const { return mention_; }
  // Where the open menu is anchored, in the coordinates of its parent.
  std::optional<QRect> anchor() const { return anchor_; }
  // The menus' position after the view moved or scrolled.
  void place();

 private:
  void follow(const std::optional<InlineQuery>& query);
  void closeSlash();
  void closeMention();
  QWidget* overlay() const;
  void pickSlash(SlashAction action);
  void pickMention(const MentionPick& pick);
  QCoro::Task<void> insertMention(MentionPick pick);

  QTextEdit& view_;
  EditorController& controller_;
  const PageEditorCallbacks& callbacks_;
  const InlineMenuTexts& texts_;
  std::function<void()> mentionsLoaded_;
  std::function<SlashCommands()> slashCommands_;
  TimerSource& timers_;
  bool enabled_ = true;
  QPointer<SlashMenu> slash_;
  QPointer<MentionMenu> mention_;
  std::optional<QRect> anchor_;
  ChangeStream<std::optional<InlineQuery>>::Subscription subscription_;
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace vellumo
