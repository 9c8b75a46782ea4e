// MentionMenuState: the "[[" page-link menu without its widget.
//
// The menu asks its loader for the typed query when it opens and 120 ms
// after the last change of the query (each change restarts the wait and
// moves the highlight to the first row). Every request is numbered; only the
// answer to the latest one is applied, and none after the menu closed. A
// query that is not blank offers two create rows after the suggestions:
// a top-level page and a subpage, both titled with the trimmed query.
#pragma once

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "editor/input/page_suggestion.h"
#include "editor/input/slash_menu_state.h"
#include "platform/task_scope.h"
#include "platform/timer_source.h"

namespace vellumo {

struct MentionMenuTexts {
  QString recent;         // heading above the suggestions of an empty query
  QString typeHint;       // empty query, nothing to suggest
  QString noMatch;        // a query nothing matches
  std::function<QString(const QString& title)> createPage;
  QString createSubpage;
  QString untitled;
};

// What a pick asks for: a suggested page, or a new page with this title.
struct MentionPick {
  std::optional<PageSuggestion> suggestion;
  QString createTitle;
  bool subpage = false;
};

class MentionMenuState {
 public:
  MentionMenuState(const MentionMenuState&) = delete;
  MentionMenuState& operator=(const MentionMenuState&) = delete;
  static constexpr std::chrono::milliseconds kDebounce{120};
  static constexpr const char* kCreateKey = "mention-create";
  static constexpr const char* kCreateSubpageKey = "mention-create-subpage";
  using Loader = std::function<QCoro::Task<std::vector<PageSuggestion>>(QString query)>;

  // Borrows `timers`, which must outlive the state. `changed` runs after
  // every change of the rows (an answer, a key, a new query).
  MentionMenuState(Loader loader, TimerSource& timers, MentionMenuTexts texts, std::function<void()> changed = {});

  // Shows the menu and asks for `query` at once.
  void open(const QString& query);
  // A new query: the highlight goes to the first row and the request is sent
  // kDebounce after the last change.
  void setQuery(const QString& query);
  // Later answers are dropped.
  void close();
  bool isShown() const { return shown_; }

  const QString& query() const { return query_; }
  const std::vector<PageSuggestion>& suggestions() const { return suggestions_; }
  bool loaded() const { return loaded_; }
  int highlighted() const { return highlighted_; }
  void setHighlighted(int index);
  int requests() const { return requestCounter_; }

  // Suggestions, plus the two create rows when the trimmed query is not empty.
  int rowCount() const;
  std::vector<InlineMenuRow> rows() const;
  std::optional<MentionPick> pickAt(int index) const;

  // Arrows move the highlight cyclically and Enter picks, while there are
  // rows; without rows Enter is only swallowed for a query that is not blank.
  bool handleKey(InlineMenuKey key, const std::function<void(const MentionPick&)>& pick);

 private:
  void request();
  QCoro::Task<void> load(QString query, int number);
  void notify() {
    if (changed_) changed_();
  }

  Loader loader_;
  TimerSource& timers_;
  MentionMenuTexts texts_;
  std::function<void()> changed_;
  QString query_;
  std::vector<PageSuggestion> suggestions_;
  bool loaded_ = false;
  bool shown_ = false;
  int highlighted_ = 0;
  int requestCounter_ = 0;
  std::unique_ptr<PendingTimer> debounce_;
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace vellumo
