// SidebarTree: the workspace's left pane on the desktop kit's sidebar. A
// header with the search and create buttons; the pinned pages, the page
// tree and the recent pages; a footer with the map, the trash, the archive
// and the account control. It shows the SidebarTreeController's state and
// rebuilds its sections on every change; the tree keeps one view, which
// paints only the rows in sight, so long trees cost no widget per row. The
// top-level pages outside the run read show as placeholder rows; when they
// come near the sight the view asks the controller to move the run.
//
// Every page row opens by the same rule: with an Alt key held, beside the
// active tab; otherwise in place. The primary modifier or a middle click
// opens in a new tab instead.
#pragma once

#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kits/tessary/ty_menu_entry.h"
#include "pages/menu/page_menu.h"
#include "pages/sidebar_tree_index.h"
#include "pages/sidebar_tree_state.h"
#include "platform/subscription.h"
#include "platform/task_scope.h"

namespace vellumo {

namespace kits {
class TyButton;
class TyIconButton;
class TySidebar;
class TySidebarItem;
class TySidebarSection;
class TyTreeView;
}  // namespace kits

class SidebarTreeController;

struct SidebarTexts {
  QString search, create, newPage, newCollection;
  QString pinned, pages, recent, seeAll, empty;
  QString failed;  // in place of the tree while its pages cannot be read
  QString map, trash, archived, label;
  QString untitled, newSubpage, rowActions;
  // "No entries", "1 entry", "n entries".
  std::function<QString(std::int64_t)> entryCount;
};

enum class SidebarPlace { map, trash, archive };

// What the rows ask for; the workspace supplies them.
struct SidebarHandlers {
  std::function<void(const Page&)> openPage, openBeside, openInNewTab, newSubpage;
  // The page menu's entries for a row of `origin` with its neighbours.
  std::function<std::vector<kits::TyMenuEntry>(const Page&, PageMenuOrigin, const std::vector<Page>& neighbours)>
      pageMenu;
  std::function<void()> search, newPage, newCollection, seeAllRecent;
  // A footer row; `newTab` opens it in a new background tab.
  std::function<void(SidebarPlace, bool newTab)> openPlace;
  // True while an Alt key is held (the toolkit's keyboard state by default).
  std::function<bool()> altHeld;
};

// What the active pane shows.
struct SidebarCurrent {
  std::optional<std::string> pageUid;
  std::optional<SidebarPlace> place;
  friend bool operator==(const SidebarCurrent&, const SidebarCurrent&) = default;
};

class SidebarTree final : public QWidget {
 public:
  static constexpr int kPlaceholderRows = 6;
  // The run of top-level rows read starts this many rows above the first
  // one in sight, rounded down to a whole step.
  static constexpr std::int64_t kRunMargin = 50, kRunStep = 25;

  // Borrows `controller`, which must outlive the view; `account` is the
  // account and sync control, owned by the view from now on.
  SidebarTree(SidebarTreeController& controller, SidebarTexts texts, SidebarHandlers handlers,
              QWidget* account = nullptr, QWidget* parent = nullptr);
  ~SidebarTree() override;

  void setCurrent(SidebarCurrent current);
  // The texts of another language: every label and row shows them at once.
  void setTexts(SidebarTexts texts);
  // Whether Recent shows at all (the home settings' choice).
  void setShowRecent(bool show);

  kits::TyTreeView* tree() const { return tree_; }
  // The row that opens a pinned or recent page, or a footer row.
  kits::TySidebarItem* pinnedRow(const std::string& uid) const;
  kits::TySidebarItem* recentRow(const std::string& uid) const;
  kits::TySidebarItem* placeRow(SidebarPlace place) const;
  kits::TySidebarSection* pinnedSection() const { return pinnedSection_; }
  kits::TySidebarSection* recentSection() const { return recentSection_; }
  QWidget* emptyText() const { return empty_; }
  QWidget* placeholder() const { return placeholder_; }

 private:
  void show(const SidebarTreeState& state);
  void showPinned(const SidebarTreeState& state);
  void showRecent(const SidebarTreeState& state);
  void showTree(const SidebarTreeState& state);
  void showFooter(const SidebarTreeState& state);
  void openRow(const Page& page);
  // Where the run of top-level rows should start for `firstSlot` in sight,
  // given the rows before the built ones, the run's offset and length.
  std::int64_t runStartFor(int firstSlot, std::int64_t before, std::int64_t offset, std::int64_t run) const;
  kits::TySidebarItem* pageRow(const Page& page, const QString& key, std::vector<kits::TyMenuEntry> menu);
  QWidget* buildHeader();

  SidebarTreeController& controller_;
  SidebarTexts texts_;
  SidebarHandlers handlers_;
  SidebarCurrent current_;
  bool showRecent_ = true;
  // What the sections show now; the tree's rows with their index.
  struct Shown {
    SidebarStatus status;
    std::set<std::string> expanded;
    std::int64_t rootCount;
    std::int64_t rootOffset;
    std::vector<Page> pinned;
    std::vector<RecentPage> recent;
    std::int64_t trashCount;
    std::int64_t archivedCount;
    SidebarCurrent current;
  };
  // The same rows but for the times of a change of their pages.
  static bool sameButChangeTimes(const std::vector<PageTreeItem>& a, const std::vector<PageTreeItem>& b);
  std::optional<Shown> shown_;
  // The rows the tree shows, shared with the state, and the index that
  // points into them.
  struct ShownTree {
    PageTreeRows rows;
    SidebarTreeIndex index;
  };
  std::shared_ptr<ShownTree> treeRows_;

  kits::TySidebar* sidebar_ = nullptr;
  kits::TySidebarSection* pagesSection_ = nullptr;
  kits::TyButton* seeAll_ = nullptr;
  kits::TyIconButton* search_ = nullptr;
  kits::TyIconButton* create_ = nullptr;
  kits::TySidebarSection* pinnedSection_ = nullptr;
  QWidget* pinnedBody_ = nullptr;
  kits::TySidebarSection* recentSection_ = nullptr;
  QWidget* recentBody_ = nullptr;
  kits::TyTreeView* tree_ = nullptr;
  QLabel* empty_ = nullptr;
  QWidget* placeholder_ = nullptr;
  kits::TySidebarItem* mapRow_ = nullptr;
  kits::TySidebarItem* trashRow_ = nullptr;
  kits::TySidebarItem* archiveRow_ = nullptr;
  Subscription subscription_;
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace vellumo
