/*
 * Keeps the slash menu's matches and highlight and builds its rows on demand. setQuery runs filter
 * over the action table, stores the result and resets the highlight; rows, current and handleKey
 * all read that stored list, so an item's index is a position in it.
 */
#include "editor/input/slash_menu_state.h"

#include <algorithm>

#include <QList>
#include <QStringList>
#include <QtCore/qnamespace.h>

#include "model/search_text/search_text.h"

namespace vellumo {

namespace {

// The label comes first, then the aliases; terms that fold to nothing are dropped, so "a,,b" adds
// two terms, not three.
std::vector<QString> slashFoldedTerms(const SlashItemText& text) {
  std::vector<QString> terms;
  const QString label = SearchText::normalize(text.label.trimmed());
  if (!label.isEmpty()) terms.push_back(label);
  for (const QString& alias : text.aliases.split(QLatin1Char(','))) {
    QString folded = SearchText::normalize(alias.trimmed());
    if (!folded.isEmpty()) terms.push_back(std::move(folded));
  }
  return terms;
}

// The whole term is tried before its words, so a query with a space can match: "bulleted l" hits
// "bulleted list" as a term, "li" hits it through its second word.
bool slashWordPrefixHit(const std::vector<QString>& terms, const QString& q) {
  for (const QString& term : terms) {
    if (term.startsWith(q)) return true;
    for (const QStringView word : QStringView(term).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      if (word.startsWith(q)) return true;
    }
  }
  return false;
}

}  // namespace

InlineMenuKey inlineMenuKeyOf(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Down: return InlineMenuKey::down;
    case Qt::Key_Up: return InlineMenuKey::up;
    case Qt::Key_Return:
    case Qt::Key_Enter: return InlineMenuKey::enter;
    default: return InlineMenuKey::other;
  }
}

std::vector<SlashAction> SlashMenuState::filter(const QString& query, const TextLookup& texts) {
  const QString q = SearchText::normalize(query.trimmed());
  std::vector<SlashAction> prefixHits;
  std::vector<SlashAction> substringHits;
  for (const auto& info : slashActions()) {
    // Everything matches an empty query, so the texts are not looked up and the table's order
    // stands.
    if (q.isEmpty()) {
      prefixHits.push_back(info.action);
      continue;
    }
    const auto terms = slashFoldedTerms(texts(info.action));
    if (slashWordPrefixHit(terms, q)) {
      prefixHits.push_back(info.action);
    } else if (std::any_of(terms.begin(), terms.end(), [&](const QString& term) { return term.contains(q); })) {
      substringHits.push_back(info.action);
    }
  }
  prefixHits.insert(prefixHits.end(), substringHits.begin(), substringHits.end());
  return prefixHits;
}

SlashMenuState::SlashMenuState(TextLookup texts, SectionLookup sections, QString noMatch)
    : texts_(std::move(texts)), sections_(std::move(sections)), noMatch_(std::move(noMatch)) {
  // Fills the list at once, so a new menu offers every action before anything is typed.
  setQuery(QString());
}

void SlashMenuState::setQuery(const QString& query) {
  query_ = query;
  actions_ = filter(query_, texts_);
  highlighted_ = 0;
}

void SlashMenuState::setHighlighted(int index) {
  // An index out of range is ignored, not clamped; the earlier highlight stays.
  if (index >= 0 && index < static_cast<int>(actions_.size())) highlighted_ = index;
}

std::optional<SlashAction> SlashMenuState::current() const {
  if (actions_.empty()) return std::nullopt;
  return actions_[std::clamp(highlighted_, 0, static_cast<int>(actions_.size()) - 1)];
}

std::vector<InlineMenuRow> SlashMenuState::rows() const {
  std::vector<InlineMenuRow> out;
  if (actions_.empty()) {
    out.push_back({InlineMenuRow::Kind::note, QStringLiteral("slash-no-match"), noMatch_});
    return out;
  }
  // The same test as in filter, so a query of only spaces still shows headings. Filtered lists go
  // without: substring hits follow prefix hits, so a section could come up twice.
  const bool headed = SearchText::normalize(query_.trimmed()).isEmpty();
  std::optional<SlashSection> previous;
  for (int i = 0; i < static_cast<int>(actions_.size()); ++i) {
    const auto& info = slashActionInfo(actions_[i]);
    // An empty previous differs from every section, which gives the first item its heading.
    if (headed && previous != info.section) {
      out.push_back({InlineMenuRow::Kind::header,
                     QStringLiteral("slash-section-%1").arg(static_cast<int>(info.section)), sections_(info.section)});
    }
    previous = info.section;
    out.push_back({InlineMenuRow::Kind::item, QStringLiteral("slash-") + QLatin1String(info.name),
                   texts_(info.action).label, i, i == highlighted_});
  }
  return out;
}

bool SlashMenuState::handleKey(InlineMenuKey key, const std::function<void(SlashAction)>& pick) {
  const int count = static_cast<int>(actions_.size());
  // Also keeps the modulo below from dividing by zero.
  if (count == 0) return false;
  switch (key) {
    case InlineMenuKey::down: highlighted_ = (highlighted_ + 1) % count; return true;
    // Adding count avoids a negative operand: with 5 rows, up from row 0 gives (0 + 5 - 1) % 5 =
    // 4.
    case InlineMenuKey::up: highlighted_ = (highlighted_ + count - 1) % count; return true;
    case InlineMenuKey::enter: pick(*current()); return true;
    case InlineMenuKey::other: break;
  }
  return false;
}

}  // namespace vellumo
