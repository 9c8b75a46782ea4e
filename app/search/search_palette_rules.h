// What the quick-search palette shows for a SearchState, as plain values:
// which groups it lists, the status line, highlighted runs of a title or a
// snippet, the texts of a result row, the filter chips and their menus'
// choices, and where opening a result goes.
//
// The palette's widgets turn these into the command palette's rows; the
// rules themselves need no window.
#pragma once

#include <QtCore/QString>

#include <optional>
#include <string>
#include <vector>

#include "l10n/app_localizations.h"
#include "l10n/vellumo_core_localizations.h"
#include "search/search_state.h"
#include "model/tab_route.h"

namespace vellumo {

struct Locale;

struct SearchPaletteTexts {
  AppLocalizations app;
  VellumoCoreLocalizations core;
  static SearchPaletteTexts load(const Locale& locale);
};

// The palette's groups, in the order they are listed.
enum class SearchPaletteSection { retry, createPage, clearFilters, results, recentSearches, recentPages, actions };

// One stretch of a highlighted text.
struct SearchTextRun {
  QString text;
  bool highlighted = false;
  friend bool operator==(const SearchTextRun&, const SearchTextRun&) = default;
};

// Where a chosen result or recent page opens.
struct SearchOpenRequest {
  TabRoute route;
  bool newTab = false;
  bool background = false;
  friend bool operator==(const SearchOpenRequest&, const SearchOpenRequest&) = default;
};

// The texts of one result row.
struct SearchResultTexts {
  QString title;
  bool titleHighlighted = false;  // false for an untitled page
  std::vector<SearchTextRun> titleRuns;
  std::optional<QString> subtitle;          // the path
  std::optional<QString> mentions;          // "mentions {title}"
  std::vector<SearchTextRun> snippet;       // empty: no snippet line
  std::optional<QString> moreHits;          // "+3 matches"
  std::optional<QString> badge;             // "Archived"
};

namespace SearchPaletteRules {

// Walks the ranges in order from position 0, skipping any that starts
// before the position reached, ends beyond the text or is empty.
std::vector<SearchTextRun> highlight(const QString& text, const std::vector<MatchRange>& ranges);

// Only with a query: the failure text, or "Nothing found for …" when the
// search is done and found nothing.
std::optional<QString> statusText(const SearchState& state, const AppLocalizations& texts);

std::vector<SearchPaletteSection> sections(const SearchState& state);

// The title, or "Untitled" when it is blank.
QString shownTitle(const std::string& title, const VellumoCoreLocalizations& core);
// The ancestor titles joined with " › "; none for a top-level page.
std::optional<QString> pathText(const std::vector<std::string>& path, const VellumoCoreLocalizations& core);
// Every white-space character becomes one space.
QString snippetLine(const QString& text);
SearchResultTexts resultTexts(const SearchResultItem& item, const SearchPaletteTexts& texts);

// Opening a result: its page (a collection as a collection), at the block
// of its snippet with the snippet's first range moved by the snippet's
// start; `newTab` opens it in a tab behind the current one.
SearchOpenRequest openResult(const SearchResultItem& item, bool newTab);
SearchOpenRequest openPage(const Page& page, bool newTab);

// The query the controller holds, trimmed; none when blank.
std::optional<std::string> queryToRemember(const SearchState& state);
QString createPageLabel(const SearchState& state, const AppLocalizations& texts);

// The kind the kind chip shows: entries whenever a collection is chosen.
std::optional<SearchKind> effectiveKind(const SearchState& state);
QString kindText(SearchKind kind, const AppLocalizations& texts);
QString editedText(SearchEdited edited, const AppLocalizations& texts);

// The events of the chips' choices.
SearchFiltersChanged kindChosen(std::optional<SearchKind> kind);
SearchFiltersChanged collectionChosen(std::optional<Page> collection);
SearchFiltersChanged noFilters();

}  // namespace SearchPaletteRules

}  // namespace vellumo
