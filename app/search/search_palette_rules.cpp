/*
 * Derives what the palette shows and does from a SearchState or a single result, without keeping
 * state of its own. Section and status rules read the same query, status and results, so the two
 * stay in step. Row texts are built from a result's title, path and snippet through the
 * highlighting helper, and the last functions build the filter changes for the chips.
 */
#include "search/search_palette_rules.h"

#include "l10n/locale.h"

namespace vellumo {

SearchPaletteTexts SearchPaletteTexts::load(const Locale& locale) {
  return {AppLocalizations::load(locale), VellumoCoreLocalizations::load(locale)};
}

namespace SearchPaletteRules {

// The runs' texts joined together give back the whole text, whichever ranges are skipped. For
// "abcdef" with {1,3} and {2,4} the runs are "a", "bc" highlighted and "def": the second range
// starts before position 3, already reached.
std::vector<SearchTextRun> highlight(const QString& text, const std::vector<MatchRange>& ranges) {
  std::vector<SearchTextRun> runs;
  auto add = [&runs](QString part, bool highlighted) {
    if (!part.isEmpty()) runs.push_back({std::move(part), highlighted});
  };
  int p = 0;
  for (const auto& [start, end] : ranges) {
    if (start < p || end > int(text.size()) || start >= end) continue;
    add(text.mid(p, start - p), false);
    add(text.mid(start, end - start), true);
    p = end;
  }
  add(text.mid(p), false);
  return runs;
}

std::optional<QString> statusText(const SearchState& state, const AppLocalizations& texts) {
  if (!state.hasQuery()) return std::nullopt;
  if (state.status == SearchStatus::error) return texts.searchFailed();
  // Empty results count as nothing found only once the search is ready; before that they say
  // nothing about the outcome.
  if (state.status == SearchStatus::ready && state.results.empty()) {
    return texts.searchNothingFound(state.query.trimmed());
  }
  return std::nullopt;
}

std::vector<SearchPaletteSection> sections(const SearchState& state) {
  using S = SearchPaletteSection;
  if (state.hasQuery()) {
    if (state.status == SearchStatus::error) return {S::retry};
    if (state.status == SearchStatus::ready && state.results.empty()) {
      if (state.activeFilterCount() > 0) return {S::createPage, S::clearFilters};
      return {S::createPage};
    }
    // The search is still under way with nothing to list yet. Results already in the state stay
    // listed whatever the status, except on an error.
    if (state.results.empty()) return {};
    return {S::results};
  }
  // The actions wait for the recents too, so these groups appear together.
  if (!state.recentsLoaded) return {};
  std::vector<S> out;
  if (!state.recentSearches.empty()) out.push_back(S::recentSearches);
  if (!state.recentPages.empty()) out.push_back(S::recentPages);
  out.push_back(S::actions);
  return out;
}

QString shownTitle(const std::string& title, const VellumoCoreLocalizations& core) {
  const QString text = QString::fromStdString(title);
  // Trimming serves only the blank test; a title with other characters is returned with its outer
  // spaces.
  return text.trimmed().isEmpty() ? core.untitledPageTitle() : text;
}

std::optional<QString> pathText(const std::vector<std::string>& path, const VellumoCoreLocalizations& core) {
  if (path.empty()) return std::nullopt;
  QStringList titles;
  for (const std::string& title : path) titles.push_back(shownTitle(title, core));
  return titles.join(QStringLiteral(" \u203A "));
}

QString snippetLine(const QString& text) {
  QString out = text;
  for (QChar& c : out) {
    // Replaces one unit with one unit and collapses nothing, so "\r\n" becomes two spaces. The
    // length must not change, because the snippet's ranges are applied to the result.
    if (c.isSpace()) c = QLatin1Char(' ');
  }
  return out;
}

SearchResultTexts resultTexts(const SearchResultItem& item, const SearchPaletteTexts& texts) {
  const SearchResult& r = item.result;
  SearchResultTexts out;
  const QString title = QString::fromStdString(r.title);
  if (title.trimmed().isEmpty()) {
    out.title = texts.core.untitledPageTitle();
    out.titleRuns = {{out.title, false}};
  } else {
    out.title = title;
    out.titleHighlighted = true;
    // The title goes in untrimmed, since its ranges count from the start of the stored title.
    out.titleRuns = highlight(title, r.titleRanges);
  }
  out.subtitle = pathText(item.path, texts.core);
  if (r.snippet) {
    if (r.snippet->linkedTitle) {
      const QString linked =
          r.snippet->linkedTitle->isEmpty() ? texts.core.untitledPageTitle() : *r.snippet->linkedTitle;
      out.mentions = texts.app.searchResultMentions(linked);
    }
    if (!r.snippet->text.isEmpty()) out.snippet = highlight(snippetLine(r.snippet->text), r.snippet->ranges);
  }
  if (r.moreHits > 0) out.moreHits = texts.app.searchMoreMatches(r.moreHits);
  if (r.archived) out.badge = texts.app.searchArchivedBadge();
  return out;
}

SearchOpenRequest openResult(const SearchResultItem& item, bool newTab) {
  const SearchResult& r = item.result;
  // A collection opens as a whole: the snippet's block and range are not passed on.
  if (item.page.isCollection()) return {TabRoute::collection(r.pageUid), newTab, newTab};
  std::optional<std::string> block;
  std::optional<TextRange> range;
  if (r.snippet && r.snippet->blockUid) {
    block = r.snippet->blockUid;
    if (!r.snippet->ranges.empty()) {
      const auto& [start, end] = r.snippet->ranges.front();
      // Snippet ranges are relative to the cut, while the request needs offsets in the full text:
      // a cut starting at 40 with range {60,65} gives {100,105}. A snippet with a block but no
      // ranges, as mentions have, opens at the block alone.
      range = TextRange{r.snippet->start + start, r.snippet->start + end};
    }
  }
  return {TabRoute::page(r.pageUid, std::move(block), range), newTab, newTab};
}

SearchOpenRequest openPage(const Page& page, bool newTab) {
  return {page.isCollection() ? TabRoute::collection(page.uid) : TabRoute::page(page.uid), newTab, newTab};
}

std::optional<std::string> queryToRemember(const SearchState& state) {
  const QString trimmed = state.query.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed.toStdString();
}

QString createPageLabel(const SearchState& state, const AppLocalizations& texts) {
  return texts.searchCreatePage(state.query.trimmed());
}

std::optional<SearchKind> effectiveKind(const SearchState& state) {
  // The collection is tested first, so it overrides whatever kind the state holds.
  if (state.collection) return SearchKind::entry;
  return state.kind;
}

QString kindText(SearchKind kind, const AppLocalizations& texts) {
  switch (kind) {
    case SearchKind::page: return texts.searchTypePages();
    case SearchKind::entry: return texts.searchTypeEntries();
    case SearchKind::collection: return texts.searchTypeCollections();
  }
  return texts.searchAllTypes();
}

QString editedText(SearchEdited edited, const AppLocalizations& texts) {
  switch (edited) {
    case SearchEdited::any: return texts.searchEditedAnyTime();
    case SearchEdited::today: return texts.searchEditedToday();
    case SearchEdited::last7: return texts.searchLast7Days();
    case SearchEdited::last30: return texts.searchLast30Days();
  }
  return texts.searchEditedAnyTime();
}

SearchFiltersChanged kindChosen(std::optional<SearchKind> kind) {
  SearchFiltersChanged change;
  change.kind = kind;
  // Choosing all types, an empty kind, also differs from entry and drops the collection. If it
  // stayed, effectiveKind would go on reporting entries whatever was chosen.
  if (kind != SearchKind::entry) change.collection = std::optional<Page>();
  return change;
}

SearchFiltersChanged collectionChosen(std::optional<Page> collection) {
  SearchFiltersChanged change;
  // Tested before the move below. Clearing the collection leaves the kind out of the change.
  if (collection) change.kind = std::optional<SearchKind>(SearchKind::entry);
  change.collection = std::move(collection);
  return change;
}

SearchFiltersChanged noFilters() {
  SearchFiltersChanged change;
  change.kind = std::optional<SearchKind>();
  change.collection = std::optional<Page>();
  change.edited = SearchEdited::any;
  change.includeArchived = false;
  return change;
}

}  // namespace SearchPaletteRules
}  // namespace vellumo
