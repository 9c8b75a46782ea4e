// SlashMenuState: the "/" menu without its widget: the actions that match
// the typed query, the rows drawn for them and the highlighted row the arrow
// keys move.
//
// filter folds the query and every label and alias as search does (case and
// accents removed). An action whose label or alias, or a word of one,
// starts with the query comes first; one where the query only appears inside
// a term follows; both groups keep menu order.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "editor/input/slash_action.h"
#include "editor/input/slash_item_text.h"

namespace vellumo {

// One row of an inline menu: a section heading, a line of text, or an item
// that can be picked (index into the picked list, -1 for the others).
struct InlineMenuRow {
  enum class Kind { header, note, item };
  Kind kind = Kind::item;
  QString key;
  QString text;
  int index = -1;
  bool highlighted = false;
  // A second line under the text (the page-link menu's page path).
  QString subtitle;
  // The icon value drawn before the text (a page's icon); none: the menu's own icon.
  std::optional<QString> iconValue;
};

// The keys an inline menu reacts to.
enum class InlineMenuKey { down, up, enter, other };

// The menu key of a Qt key code (arrows, Return and the keypad's Enter).
InlineMenuKey inlineMenuKeyOf(int qtKey);

class SlashMenuState {
 public:
  using TextLookup = std::function<SlashItemText(SlashAction)>;
  using SectionLookup = std::function<QString(SlashSection)>;

  static std::vector<SlashAction> filter(const QString& query, const TextLookup& texts);

  SlashMenuState(TextLookup texts, SectionLookup sections, QString noMatch);

  // A new query moves the highlight back to the first row.
  void setQuery(const QString& query);
  const QString& query() const { return query_; }
  const std::vector<SlashAction>& actions() const { return actions_; }
  int highlighted() const { return highlighted_; }
  void setHighlighted(int index);
  // The action Enter would pick now; none when nothing matches.
  std::optional<SlashAction> current() const;

  // Headers before each section of the unfiltered menu, one item per action,
  // or the no-match note.
  std::vector<InlineMenuRow> rows() const;

  // Arrows move the highlight cyclically, Enter picks; nothing is handled
  // when no action matches. Returns whether the key was handled.
  bool handleKey(InlineMenuKey key, const std::function<void(SlashAction)>& pick);

 private:
  TextLookup texts_;
  SectionLookup sections_;
  QString noMatch_;
  QString query_;
  std::vector<SlashAction> actions_;
  int highlighted_ = 0;
};

}  // namespace vellumo
