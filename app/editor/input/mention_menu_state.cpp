/*
 * Turns the typed query and the loader's answers into menu rows, a highlight and picks. Opening or
 * changing the query leads through request() to the coroutine load(), which stores the answer in
 * suggestions_ and calls notify(); rows() builds the display from that state on demand.
 * rowCount(), rows(), pickAt() and handleKey() share one numbering: the suggestions from 0, then
 * the two create rows. Header and note rows stand outside it, so rows() can return more entries
 * than rowCount() counts.
 */
#include "editor/input/mention_menu_state.h"

#include <algorithm>
#include <exception>

#include <QStringList>

namespace vellumo {

namespace {

QString mentionRowTitle(const std::string& title, const QString& untitled) {
  const QString text = QString::fromStdString(title);
  // Trimming serves only the blank test; a title with outer spaces is returned with them.
  return text.trimmed().isEmpty() ? untitled : text;
}

}  // namespace

MentionMenuState::MentionMenuState(Loader loader, TimerSource& timers, MentionMenuTexts texts,
                                   std::function<void()> changed)
    : loader_(std::move(loader)), timers_(timers), texts_(std::move(texts)), changed_(std::move(changed)) {}

void MentionMenuState::open(const QString& query) {
  shown_ = true;
  query_ = query;
  highlighted_ = 0;
  debounce_.reset();
  request();
  notify();
}

void MentionMenuState::setQuery(const QString& query) {
  if (!shown_) {
    open(query);
    return;
  }
  // An unchanged query neither restarts the wait nor moves the highlight.
  if (query == query_) return;
  query_ = query;
  highlighted_ = 0;
  debounce_ = timers_.start(kDebounce, [this] { request(); });
  notify();
}

void MentionMenuState::close() {
  shown_ = false;
  debounce_.reset();
}

void MentionMenuState::request() {
  debounce_.reset();
  const int number = ++requestCounter_;
  scope_.start(load(query_, number), "mention");
}

// The query is taken by value, so the coroutine frame keeps its own copy while typing replaces
// query_ during the wait.
QCoro::Task<void> MentionMenuState::load(QString query, int number) {
  std::vector<PageSuggestion> answer;
  if (loader_) {
    try {
      answer = co_await scope_.await([&] { return loader_(query); });
    } catch (const std::exception&) {
      // The loader logs its own failures; the menu then offers creation only.
      answer.clear();
    }
  }
  // Checked after the wait because both can change meanwhile. close() leaves the counter alone, so
  // shown_ covers that case; reopening raises the number, which drops answers from before the
  // close.
  if (number != requestCounter_ || !shown_) co_return;
  suggestions_ = std::move(answer);
  loaded_ = true;
  // The highlight may have moved during the wait and the new answer may be shorter: index 6 of 5 +
  // 2 rows is out of range once 2 suggestions leave 4 rows.
  if (highlighted_ >= rowCount()) highlighted_ = 0;
  notify();
}

void MentionMenuState::setHighlighted(int index) {
  if (index < 0 || index >= rowCount() || index == highlighted_) return;
  highlighted_ = index;
  notify();
}

int MentionMenuState::rowCount() const {
  return static_cast<int>(suggestions_.size()) + (query_.trimmed().isEmpty() ? 0 : 2);
}

std::vector<InlineMenuRow> MentionMenuState::rows() const {
  std::vector<InlineMenuRow> out;
  const QString trimmed = query_.trimmed();
  if (trimmed.isEmpty() && !suggestions_.empty()) {
    out.push_back({InlineMenuRow::Kind::header, QStringLiteral("mention-recent"), texts_.recent});
  } else if (loaded_ && suggestions_.empty()) {
    out.push_back({InlineMenuRow::Kind::note, QStringLiteral("mention-note"),
                   trimmed.isEmpty() ? texts_.typeHint : texts_.noMatch});
  }
  for (int i = 0; i < static_cast<int>(suggestions_.size()); ++i) {
    const PageSuggestion& page = suggestions_[i];
    QStringList path;
    for (const std::string& title : page.ancestorTitles) path << mentionRowTitle(title, texts_.untitled);
    InlineMenuRow row{InlineMenuRow::Kind::item, QStringLiteral("mention-") + QString::fromStdString(page.uid),
                      mentionRowTitle(page.title, texts_.untitled), i, i == highlighted_};
    row.subtitle = path.join(QStringLiteral(" \u203a "));
    row.iconValue = page.icon ? QString::fromStdString(*page.icon) : QString();
    out.push_back(std::move(row));
  }
  if (!trimmed.isEmpty()) {
    const int count = static_cast<int>(suggestions_.size());
    out.push_back({InlineMenuRow::Kind::item, QLatin1String(kCreateKey),
                   texts_.createPage ? texts_.createPage(trimmed) : trimmed, count, highlighted_ == count});
    out.push_back({InlineMenuRow::Kind::item, QLatin1String(kCreateSubpageKey), texts_.createSubpage, count + 1,
                   highlighted_ == count + 1});
  }
  return out;
}

std::optional<MentionPick> MentionMenuState::pickAt(int index) const {
  const int count = static_cast<int>(suggestions_.size());
  if (index >= 0 && index < count) return MentionPick{.suggestion = suggestions_[index]};
  const QString trimmed = query_.trimmed();
  if (trimmed.isEmpty() || index < count || index > count + 1) return std::nullopt;
  // With 3 suggestions, index 3 creates a top-level page and index 4 a subpage.
  return MentionPick{.createTitle = trimmed, .subpage = index - count == 1};
}

bool MentionMenuState::handleKey(InlineMenuKey key, const std::function<void(const MentionPick&)>& pick) {
  const int count = rowCount();
  if (count == 0) return key == InlineMenuKey::enter && !query_.trimmed().isEmpty();
  switch (key) {
    case InlineMenuKey::down: highlighted_ = (highlighted_ + 1) % count; break;
    // Adding count - 1 instead of subtracting 1 keeps the remainder from going negative: from row
    // 0 of 5, (0 + 4) % 5 gives 4.
    case InlineMenuKey::up: highlighted_ = (highlighted_ + count - 1) % count; break;
    case InlineMenuKey::enter:
      // Enter counts as handled even when `pick` is empty, and it returns without notify() because
      // the highlight stays.
      if (const auto chosen = pickAt(std::clamp(highlighted_, 0, count - 1)); chosen && pick) pick(*chosen);
      return true;
    case InlineMenuKey::other: return false;
  }
  notify();
  return true;
}

}  // namespace vellumo
