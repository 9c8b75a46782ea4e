// SearchPalette: the quick search of the workspace, shown in the kit's
// command palette route.
//
// With an empty field it offers the recent searches, the recent pages and
// the workspace's actions; with a query, the matching pages with their
// highlighted titles, paths, snippets and further-match counts, or an offer
// to create a page named after the query. Four chips narrow the search by
// kind, collection, edit time and archived state. A result opens in the
// current pane; the alternate choice opens it in a tab behind the current
// one. The palette only mirrors the controller's state; selection, scrolling
// and closing are the command palette's.
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoroTask>

#include <functional>
#include <vector>

#include "kits/tessary/palette/ty_command_item.h"
#include "platform/subscription.h"
#include "platform/task_scope.h"
#include "search/search_palette_rules.h"

namespace vellumo {

class RecentSearches;
class SearchController;

namespace kits {
class TyButton;
class TyCommandPalette;
class TyCommandPaletteRoute;
class TyFilterChip;
}  // namespace kits

struct SearchPaletteDeps {
  // Both must outlive the palette; the recent searches also outlive a
  // remembered query's write, which the palette does not wait for.
  SearchController& controller;
  RecentSearches& recent;
  SearchPaletteTexts texts;
  // Opens a page in the workspace (the page navigator).
  std::function<void(SearchOpenRequest)> open;
  // Creates a top-level page with this title and opens it; its failures
  // are the caller's to show.
  std::function<void(const QString& title)> createPage;
  // The page menu of a result or recent page.
  std::function<std::vector<kits::TyMenuEntry>(const Page& page)> pageMenu;
  // The workspace's actions, built afresh each time the group is shown.
  std::function<std::vector<kits::TyCommandItem>()> actions;
  // The live collections, by title, for the collection filter.
  std::function<QCoro::Task<std::vector<Page>>()> loadCollections;
};

class SearchPalette final : public QWidget {
 public:
  explicit SearchPalette(SearchPaletteDeps deps, QWidget* parent = nullptr);
  ~SearchPalette() override;

  // Pushes the palette's route over the window of `context`; `done` runs
  // once the route and the palette are gone.
  static kits::TyCommandPaletteRoute* show(QWidget* context, SearchPaletteDeps deps, std::function<void()> done = {});

  kits::TyCommandPalette* palette() const { return palette_; }
  // A filter chip by its key ("search-palette-kind", …).
  kits::TyFilterChip* chip(const QString& key) const;
  // The menu a chip opens, as it would open now.
  std::vector<kits::TyMenuEntry> chipMenu(const QString& key);
  const std::vector<Page>& collections() const { return collections_; }

  int heightForWidth(int width) const override;
  bool hasHeightForWidth() const override { return true; }
  QSize sizeHint() const override;

 private:
  void rebuild();
  std::vector<kits::TyCommandGroup> groups(const SearchState& state);
  kits::TyCommandItem resultItem(const SearchResultItem& item);
  kits::TyCommandItem recentPageItem(const RecentPageItem& item);
  kits::TyCommandItem recentSearchItem(const std::string& text, int index);
  std::function<std::vector<kits::TyMenuEntry>()> menuFor(const Page& page);
  void updateChips(const SearchState& state);
  void showChipMenu(kits::TyFilterChip* chip);
  static void rememberQuery(RecentSearches& recent, const std::optional<std::string>& query);
  void close();
  QCoro::Task<void> loadCollections();

  SearchPaletteDeps deps_;
  kits::TyCommandPalette* palette_;
  std::vector<kits::TyFilterChip*> chips_;
  QPointer<kits::TyButton> clearRecent_;
  std::vector<Page> collections_;
  bool settingText_ = false;
  Subscription subscription_;
  TaskScope scope_;
};

}  // namespace vellumo
