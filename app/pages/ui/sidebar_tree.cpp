/*
 * Shows one controller's state as a sidebar: pinned pages, the page tree, recent pages and a
 * footer of fixed places. New states and changes of the current page or place pass through show(),
 * which compares them with what was last shown and rebuilds only the sections that differ. The
 * tree holds just a run of the top-level pages, with placeholders around it; scrolling asks the
 * controller for another run, which arrives as a new state. The tree's callbacks read the pages
 * through one shared holder, so newer pages can be swapped in without a rebuild.
 */
#include "pages/ui/sidebar_tree.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <limits>
#include <memory>

#include "kits/fenwyk/fw_theme.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/tessary/tree/ui/ty_tree_view.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_context_menu.h"
#include "kits/tessary/ui/ty_disclosure.h"
#include "kits/tessary/ui/ty_paint.h"
#include "kits/tessary/ui/ty_skeleton_list.h"
#include "kits/tessary/workspace/ui/ty_sidebar.h"
#include "pages/sidebar_tree_controller.h"
#include "pages/sidebar_tree_index.h"
#include "pages/ui/page_row_icon.h"

namespace vellumo {
namespace {

using kits::TySidebarItem;

// The largest entry count drawn on a collection's row, which keeps the badge to three digits: 1200
// entries read as 999.
constexpr int kSidebarBadgeCap = 999;
constexpr double kSidebarIconSize = 16, kSidebarIconGap = 8;

// A vertical stack whose children are replaced on every build.
QWidget* newSidebarColumn() {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  return body;
}

// Takes each item out of the layout and leaves the layout itself in place for the next fill. A row
// is deleted later, not at once, because its own press handler may be what led to this rebuild and
// still be running. The layout item is not a QObject and is deleted directly.
void clearSidebarColumn(QWidget* body) {
  QLayout* column = body->layout();
  while (QLayoutItem* item = column->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
}

}  // namespace

SidebarTree::SidebarTree(SidebarTreeController& controller, SidebarTexts texts, SidebarHandlers handlers,
                         QWidget* account, QWidget* parent)
    : QWidget(parent), controller_(controller), texts_(std::move(texts)), handlers_(std::move(handlers)) {
  // openRow() calls this handler without a check, so it must be set from here on. The default asks
  // for the keys held at that moment, not those of the last event handled.
  if (!handlers_.altHeld) {
    handlers_.altHeld = [] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier); };
  }
  pinnedBody_ = newSidebarColumn();
  pinnedSection_ = new kits::TySidebarSection(texts_.pinned, {pinnedBody_});

  auto* pagesBody = newSidebarColumn();
  placeholder_ = new kits::TySkeletonList(kPlaceholderRows);
  tree_ = new kits::TyTreeView;
  tree_->setObjectName("sidebar-tree");
  auto* emptyLabel = new QLabel(texts_.empty);
  emptyLabel->setObjectName("workspace-sidebar-empty");
  emptyLabel->setContentsMargins(12, 8, 12, 8);
  emptyLabel->setWordWrap(true);
  emptyLabel->setFont(kits::TyText::body(emptyLabel).font());
  QPalette palette = emptyLabel->palette();
  palette.setColor(QPalette::WindowText, kits::FwTheme::of(this).textSecondary.toQColor());
  emptyLabel->setPalette(palette);
  empty_ = emptyLabel;
  // The three share one column and showTree() decides which of them is visible, so at most one
  // shows at a time.
  for (QWidget* w : {placeholder_, static_cast<QWidget*>(tree_), static_cast<QWidget*>(empty_)}) pagesBody->layout()->addWidget(w);
  pagesSection_ = new kits::TySidebarSection(texts_.pages, {pagesBody});

  recentBody_ = newSidebarColumn();
  seeAll_ = new kits::TyButton(texts_.seeAll, kits::TyButtonKind::text);
  seeAll_->setObjectName("sidebar-recent-see-all");
  seeAll_->setOnPressed([this] {
    if (handlers_.seeAllRecent) handlers_.seeAllRecent();
  });
  recentSection_ = new kits::TySidebarSection(texts_.recent, {recentBody_}, seeAll_);

  // Builds a footer row and stores it in the member passed by reference. The handler is looked up
  // at the press, so a missing one makes the press do nothing; the flag tells a plain selection
  // (false) from opening in a new tab (true).
  const auto place = [this](kits::TySidebarItem*& row, SidebarPlace which, const QString& label, kits::FwIcons icon,
                            const char* key) {
    row = new TySidebarItem(label, icon);
    row->setObjectName(key);
    row->setOnSelect([this, which] {
      if (handlers_.openPlace) handlers_.openPlace(which, false);
    });
    row->setOnOpenInNewTab([this, which] {
      if (handlers_.openPlace) handlers_.openPlace(which, true);
    });
    return row;
  };
  place(mapRow_, SidebarPlace::map, texts_.map, kits::FwIcons::graph, "sidebar-map");
  place(trashRow_, SidebarPlace::trash, texts_.trash, kits::FwIcons::trashCan, "sidebar-trash");
  place(archiveRow_, SidebarPlace::archive, texts_.archived, kits::FwIcons::archive, "sidebar-archived");
  if (account) account->setObjectName("sidebar-account");
  // The footer gets a blank widget when there is no account widget to show.
  auto* footer = new kits::TySidebarFooter({mapRow_, trashRow_, archiveRow_}, account ? account : new QWidget);

  sidebar_ = new kits::TySidebar(buildHeader(), {pinnedSection_, pagesSection_, recentSection_}, footer, texts_.label);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(sidebar_);

  subscription_ = controller_.subscribe([this](const SidebarTreeState& state) { show(state); });
  // Comes last, since it touches the sections, the tree and the footer rows made above.
  show(controller_.state());
}

SidebarTree::~SidebarTree() = default;

QWidget* SidebarTree::buildHeader() {
  auto* header = new QWidget;
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(8, 4, 8, 4);
  row->setSpacing(2);
  row->addStretch(1);
  search_ = new kits::TyIconButton(kits::FwIcons::search, texts_.search);
  search_->setObjectName("sidebar-search");
  search_->setShortcut(kits::TyShortcut::primary(Qt::Key_K));
  search_->setOnPressed([this] {
    if (handlers_.search) handlers_.search();
  });
  create_ = new kits::TyIconButton(kits::FwIcons::plus, texts_.create);
  create_->setObjectName("sidebar-create");
  kits::TyIconButton* create = create_;
  // The entries are made at each press, so they carry the labels last given to setTexts().
  create_->setOnPressed([this, create] {
    const std::vector<kits::TyMenuEntry> entries = {
        kits::TyMenuItem{.label = texts_.newPage,
                         .onSelected = handlers_.newPage,
                         .shortcut = kits::TyShortcut::primary(Qt::Key_N),
                         .icon = kits::FwIcons::file},
        kits::TyMenuItem{.label = texts_.newCollection,
                         .onSelected = handlers_.newCollection,
                         .shortcut = kits::TyShortcut::primary(Qt::Key_N, true),
                         .icon = kits::FwIcons::collection}};
    kits::TyContextMenu::showBelow(create, entries);
  });
  row->addWidget(search_);
  row->addWidget(create_);
  return header;
}

void SidebarTree::setTexts(SidebarTexts texts) {
  texts_ = std::move(texts);
  search_->setTooltip(texts_.search);
  create_->setTooltip(texts_.create);
  pinnedSection_->header()->setTitle(texts_.pinned);
  pagesSection_->header()->setTitle(texts_.pages);
  recentSection_->header()->setTitle(texts_.recent);
  seeAll_->setLabel(texts_.seeAll);
  mapRow_->setLabel(texts_.map);
  trashRow_->setLabel(texts_.trash);
  archiveRow_->setLabel(texts_.archived);
  kits::setAccessibleLabel(sidebar_, texts_.label);
  // The rows carry texts too (untitled pages, counts, their menus' labels):
  // every section is shown again.
  shown_.reset();
  treeRows_.reset();
  show(controller_.state());
  // The row painter reads the texts as it paints, so the rows need a repaint to show them.
  tree_->update();
}

// The state has not changed here, only the mark: show() notices that `current_` differs from the
// one last shown and redraws the sections that carry it.
void SidebarTree::setCurrent(SidebarCurrent current) {
  if (current == current_) return;
  current_ = std::move(current);
  show(controller_.state());
}

void SidebarTree::setShowRecent(bool show) {
  if (show == showRecent_) return;
  showRecent_ = show;
  // Called directly because show() does not compare this switch. While the section is off its rows
  // are not built, so switching it on has to build them from the current state.
  showRecent(controller_.state());
}

void SidebarTree::show(const SidebarTreeState& state) {
  // A section is rebuilt only when what it shows changed: the pinned and
  // recent lists and the counts arrive on their own, and rebuilding a long
  // tree for each of them would repeat the costliest part for nothing.
  const bool fresh = !shown_;
  const bool marksChanged = fresh || shown_->current != current_;
  if (marksChanged || state.pinned != shown_->pinned) showPinned(state);
  if (marksChanged || state.status != shown_->status || state.expanded != shown_->expanded ||
      state.rootCount != shown_->rootCount || !treeRows_) {
    showTree(state);
  } else if (state.rows != treeRows_->rows) {
    // Every save of a page moves its times, which its row does not show:
    // the rows in view stay as they are and read the new pages.
    if (state.rootOffset == shown_->rootOffset && sameButChangeTimes(*state.rows, *treeRows_->rows)) {
      *treeRows_ = ShownTree{.rows = state.rows, .index = SidebarTreeIndex::build(*state.rows)};
    } else {
      showTree(state);
    }
  }
  // Recent rows show no selection, so a change of the current page does not rebuild them.
  if (fresh || !RecentPage::samePages(state.recent, shown_->recent)) showRecent(state);
  if (fresh || marksChanged || state.trashCount != shown_->trashCount || state.archivedCount != shown_->archivedCount) {
    showFooter(state);
  }
  // Recorded after the comparisons, so that the next state is measured against this one. The rows
  // are not part of it, as `treeRows_` keeps those.
  shown_ = Shown{state.status, state.expanded,   state.rootCount,  state.rootOffset, state.pinned,
                 state.recent, state.trashCount, state.archivedCount, current_};
}

// Also false when the lengths differ, since both ends are given to std::equal. Beyond the page
// itself it compares what the tree takes from an item: whether it has children, the entry count on
// its badge and whether it lies outside the run.
bool SidebarTree::sameButChangeTimes(const std::vector<PageTreeItem>& a, const std::vector<PageTreeItem>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const PageTreeItem& x, const PageTreeItem& y) {
    return x.hasChildren == y.hasChildren && x.entryCount == y.entryCount && x.outsideRun == y.outsideRun &&
           x.page.sameButChangeTimes(y.page);
  });
}

// The Alt key is read when the row is opened: held, the page opens beside the current one,
// otherwise in the ordinary way. Rows of all three page lists come through here, so they behave
// alike.
void SidebarTree::openRow(const Page& page) {
  const auto& open = handlers_.altHeld() ? handlers_.openBeside : handlers_.openPage;
  if (open) open(page);
}

// The callbacks keep their own copy of the page, as the state it came from may be replaced while
// the row still stands. The object name in `key` is what pinnedRow() and recentRow() search for.
TySidebarItem* SidebarTree::pageRow(const Page& page, const QString& key, std::vector<kits::TyMenuEntry> menu) {
  auto* row = new TySidebarItem(page.title.empty() ? texts_.untitled : QString::fromStdString(page.title));
  row->setObjectName(key);
  row->setLeading(new PageRowIcon(page));
  row->setMenuItems(std::move(menu));
  row->setOnSelect([this, page] { openRow(page); });
  row->setOnOpenInNewTab([this, page] {
    if (handlers_.openInNewTab) handlers_.openInNewTab(page);
  });
  return row;
}

void SidebarTree::showPinned(const SidebarTreeState& state) {
  clearSidebarColumn(pinnedBody_);
  pinnedSection_->setVisible(!state.pinned.empty());
  for (const Page& page : state.pinned) {
    std::vector<kits::TyMenuEntry> menu;
    // The pinned list itself is passed as the siblings, in its own order, not the pages next to
    // this one in the tree.
    if (handlers_.pageMenu) menu = handlers_.pageMenu(page, PageMenuOrigin::pinned, state.pinned);
    TySidebarItem* row = pageRow(page, "sidebar-pinned-" + QString::fromStdString(page.uid), std::move(menu));
    row->setItemSelected(current_.pageUid == page.uid);
    pinnedBody_->layout()->addWidget(row);
  }
}

void SidebarTree::showRecent(const SidebarTreeState& state) {
  clearSidebarColumn(recentBody_);
  recentSection_->setVisible(showRecent_ && !state.recent.empty());
  // The old rows are already cleared at this point, so a hidden section keeps none and builds no
  // menus.
  if (!showRecent_) return;
  for (const RecentPage& recent : state.recent) {
    std::vector<kits::TyMenuEntry> menu;
    if (handlers_.pageMenu) menu = handlers_.pageMenu(recent.page, PageMenuOrigin::list, {});
    recentBody_->layout()->addWidget(
        pageRow(recent.page, "sidebar-recent-" + QString::fromStdString(recent.page.uid), std::move(menu)));
  }
}

void SidebarTree::showFooter(const SidebarTreeState& state) {
  // Zero gives no badge at all, and other counts are capped so that they fit an int: 5 stays 5,
  // while 3,000,000,000 becomes 1,073,741,824.
  const auto badge = [](std::int64_t n) {
    return n == 0 ? std::nullopt : std::optional<int>(int(std::min<std::int64_t>(n, 1 << 30)));
  };
  trashRow_->setCount(badge(state.trashCount));
  archiveRow_->setCount(badge(state.archivedCount));
  mapRow_->setItemSelected(current_.place == SidebarPlace::map);
  trashRow_->setItemSelected(current_.place == SidebarPlace::trash);
  archiveRow_->setItemSelected(current_.place == SidebarPlace::archive);
}

void SidebarTree::showTree(const SidebarTreeState& state) {
  const bool loading = state.status == SidebarStatus::loading;
  const bool failed = state.status == SidebarStatus::failed;
  // The index points into the rows, which never change: both live in this
  // holder, which every callback below reads through.
  auto held = std::make_shared<ShownTree>(ShownTree{.rows = state.rows, .index = SidebarTreeIndex::build(*state.rows)});
  treeRows_ = held;
  const SidebarTreeIndex& index = held->index;
  placeholder_->setVisible(loading);
  // A tree that could not be read is never shown as an empty workspace.
  empty_->setText(failed ? texts_.failed : texts_.empty);
  // Read the three lines together: loading shows only the placeholder, a failure only the label
  // with its own text, and otherwise the label or the tree shows depending on whether there are
  // any top-level pages.
  empty_->setVisible(failed || (!loading && index.roots.empty()));
  tree_->setVisible(!loading && !failed && !index.roots.empty());
  // The tree is hidden in both cases and keeps its previous props until a state that can be shown
  // arrives.
  if (loading || failed) return;

  // A copy shared by the callbacks, because `state` is only borrowed for this call. A changed set
  // of expanded pages comes back as a new state and rebuilds the tree.
  const auto expanded = std::make_shared<std::set<std::string>>(state.expanded);
  const auto itemOf = [held](const kits::TyTreeItem& uid) { return held->index.find(uid.toStdString()); };
  // Pages on the same level in the order of the index, the page itself included. For a top-level
  // page these are the roots that were read, also those outside the run.
  const auto siblingsOf = [held](const Page& page) {
    std::vector<Page> siblings;
    const auto& level = page.parentUid ? held->index.childrenOf(*page.parentUid) : held->index.roots;
    for (const PageTreeItem* item : level) siblings.push_back(item->page);
    return siblings;
  };
  const auto menuOf = [this, siblingsOf](const Page& page) {
    return handlers_.pageMenu ? handlers_.pageMenu(page, PageMenuOrigin::tree, siblingsOf(page))
                              : std::vector<kits::TyMenuEntry>{};
  };

  kits::TyTreeViewProps props;
  std::vector<const PageTreeItem*> runRoots;
  for (const PageTreeItem* root : index.roots) {
    // Such a root was read only for what shows below it. It gets no row of its own here and is
    // counted among the placeholders further down.
    if (root->outsideRun) continue;
    runRoots.push_back(root);
    props.source.roots.push_back(QString::fromStdString(root->page.uid));
  }
  props.source.childrenOf = [held](const kits::TyTreeItem& uid) {
    std::vector<kits::TyTreeItem> children;
    for (const PageTreeItem* child : held->index.childrenOf(uid.toStdString())) {
      children.push_back(QString::fromStdString(child->page.uid));
    }
    return children;
  };
  props.source.hasChildren = [itemOf](const kits::TyTreeItem& uid) {
    const PageTreeItem* item = itemOf(uid);
    return item != nullptr && item->hasChildren;
  };
  props.source.isExpanded = [expanded](const kits::TyTreeItem& uid) { return expanded->contains(uid.toStdString()); };
  // Only reports the wish: the row opens or closes when the controller's next state holds the new
  // set, since isExpanded reads the copy made above.
  props.onExpansionChanged = [this](const kits::TyTreeItem& uid, bool expand) {
    scope_.start(controller_.send(SidebarNodeExpanded{uid.toStdString(), expand}), "sidebar");
  };
  props.rowLabel = [this, itemOf](const kits::TyTreeRow& row) {
    const PageTreeItem* item = itemOf(row.item);
    if (item == nullptr) return QString();
    return item->page.title.empty() ? texts_.untitled : QString::fromStdString(item->page.title);
  };
  props.rowPainter = [this, itemOf](QPainter& p, const QRectF& box, const kits::TyTreeRow& row) {
    const PageTreeItem* item = itemOf(row.item);
    if (item == nullptr) return;
    const Page& page = item->page;
    const QRectF iconBox(box.left(), box.center().y() - kSidebarIconSize / 2, kSidebarIconSize, kSidebarIconSize);
    PageRowIcon::paint(p, iconBox, page, kits::FwTheme::of(tree_).icon.toQColor());
    // The title starts 24 to the right of the box: 16 for the icon and 8 for the gap.
    QRectF titleBox = box.adjusted(kSidebarIconSize + kSidebarIconGap, 0, 0, 0);
    // The badge sits 4 from the right edge and the title ends 4 before it. In a box ending at 200,
    // a count 20 wide gives a badge of 32 from 164 to 196, and the title ends at 160. An active
    // row goes without the badge, so its title keeps the full width.
    if (page.kind == PageKind::collection && !row.active) {
      const QString count = QString::number(std::min<std::int64_t>(item->entryCount, kSidebarBadgeCap));
      const kits::FwTextStyle style = kits::TyText::captionSecondary(tree_);
      const double width = kits::TyPaint::textWidth(count, style) + 12;
      const QRectF badge(box.right() - width - 4, box.center().y() - 9, width, 18);
      kits::TyPaint::roundedFill(p, badge, 9, kits::FwTheme::of(tree_).textSecondary.withAlpha(0.14));
      kits::TyPaint::text(p, badge, count, style, Qt::AlignCenter);
      titleBox.setRight(badge.left() - 4);
    }
    const QString title = page.title.empty() ? texts_.untitled : QString::fromStdString(page.title);
    kits::TyPaint::text(p, titleBox, title, row.selected ? kits::TyText::bodyStrong(tree_) : kits::TyText::body(tree_));
  };
  props.trailingBuilder = [this, itemOf, menuOf](const kits::TyTreeRow& row) {
    std::vector<QWidget*> actions;
    const PageTreeItem* item = itemOf(row.item);
    if (item == nullptr) return actions;
    // A copy, not the pointer: show() can swap the rows in the holder while these buttons exist,
    // and `item` would then point into rows that are gone.
    const Page page = item->page;
    if (page.kind != PageKind::collection) {
      auto* add = new kits::TyIconButton(kits::FwIcons::plus, texts_.newSubpage, nullptr, 24);
      add->setObjectName("sidebar-add-" + row.item);
      add->setOnPressed([this, page] {
        if (handlers_.newSubpage) handlers_.newSubpage(page);
      });
      actions.push_back(add);
    }
    auto* more = new kits::TyIconButton(kits::FwIcons::verticalEllipses, texts_.rowActions, nullptr, 24);
    more->setObjectName("sidebar-more-" + row.item);
    // The menu is built at the press, so its siblings come from the rows held at that time, while
    // the page is the one copied above.
    more->setOnPressed([more, page, menuOf] { kits::TyContextMenu::showBelow(more, menuOf(page)); });
    actions.push_back(more);
    return actions;
  };
  if (current_.pageUid) props.selected = QString::fromStdString(*current_.pageUid);
  props.onActivate = [this, itemOf](const kits::TyTreeItem& uid) {
    if (const PageTreeItem* item = itemOf(uid)) openRow(item->page);
  };
  props.onSecondaryActivate = [this, itemOf](const kits::TyTreeItem& uid) {
    const PageTreeItem* item = itemOf(uid);
    if (item != nullptr && handlers_.openInNewTab) handlers_.openInNewTab(item->page);
  };
  props.onContextMenu = [this, itemOf, menuOf](const kits::TyTreeItem& uid, QPoint globalPos) {
    if (const PageTreeItem* item = itemOf(uid)) kits::TyContextMenu::show(tree_, menuOf(item->page), globalPos);
  };
  // The rows before and after the run of the top level read are
  // placeholders: the top-level pages outside the run, and what shows below
  // those of them that are expanded (read with their children). The count
  // may lag a write that just added or removed a top-level page; what was
  // read shows, never fewer rows.
  std::int64_t before = state.rootOffset, after = 0;
  for (const PageTreeItem* root : index.roots) {
    if (!root->outsideRun) continue;
    // Sort key first and uid on a tie decide on which side of the run the page lies. With an empty
    // run there is nothing to compare with, and it counts as before.
    const bool first = runRoots.empty() || std::pair(root->page.sortKey, root->page.uid) <
                                               std::pair(runRoots.front()->page.sortKey, runRoots.front()->page.uid);
    (first ? before : after) += index.shownBelow(root->page.uid, state.expanded);
  }
  // Never below zero: a count of 10 that lags behind 11 rows read from offset 0 would give -1.
  after += std::max<std::int64_t>(0, state.rootCount - state.rootOffset - std::int64_t(runRoots.size()));
  // Caps each count at 33,554,431, so that even multiplied by the row height of 33 it still fits
  // an int.
  const auto rowLimit = [](std::int64_t n) { return int(std::min<std::int64_t>(n, std::numeric_limits<int>::max() / 64)); };
  props.leadingRows = rowLimit(before);
  props.pendingRows = rowLimit(after);
  // Keeps the numbers this build was made with, since the slots reported refer to its rows. The
  // second argument is not needed: the run is chosen from the first row in sight alone.
  props.onRowsInSight = [this, before, offset = state.rootOffset, run = std::int64_t(runRoots.size())](int firstSlot, int) {
    controller_.send(SidebarRootsWanted{runStartFor(firstSlot, before, offset, run)});
  };
  props.rowHeight = 33;
  props.semanticLabel = texts_.pages;
  tree_->build(std::move(props));
}

std::int64_t SidebarTree::runStartFor(int firstSlot, std::int64_t before, std::int64_t offset, std::int64_t run) const {
  // The top-level row at that slot: counted among the rows built, and
  // estimated outside them, as if what shows below the expanded pages lay
  // elsewhere; an estimate that misses brings the rows nearer and the next
  // one is closer.
  const std::vector<kits::TyTreeRow>& built = tree_->rows().rows;
  std::int64_t root = 0;
  // The slot's position among the built rows: negative in the placeholders before them, and at or
  // past their number in those after. With `before` at 45, slot 47 is position 2.
  const std::int64_t inRun = firstSlot - before;
  if (inRun < 0) {
    root = offset + inRun;
  } else if (inRun < std::int64_t(built.size())) {
    // Counts the top-level rows up to and including the slot, so a nested row yields the page at
    // the top of its branch. With an offset of 40 and depths 0, 1, 0, position 2 gives 39 + 2 =
    // 41.
    root = offset - 1;
    for (std::int64_t i = 0; i <= inRun; ++i) root += built[std::size_t(i)].depth == 0 ? 1 : 0;
  } else {
    // With an offset of 40, a run of 30 and 36 rows built, position 40 lies 4 past the built rows
    // and gives 74.
    root = offset + run + (inRun - std::int64_t(built.size()));
  }
  // A margin above the sight, in steps, so small scrolls keep the run.
  const std::int64_t start = std::max<std::int64_t>(0, root - kRunMargin);
  // Rounds down to a whole step, so neighbouring positions ask for the same start. Were the step
  // 25, a start of 54 would become 50.
  return start - start % kRunStep;
}

// Null when the page has no row in this section. The name must match the one showPinned() builds,
// and recentRow() depends on showRecent() in the same way.
TySidebarItem* SidebarTree::pinnedRow(const std::string& uid) const {
  return pinnedBody_->findChild<TySidebarItem*>("sidebar-pinned-" + QString::fromStdString(uid));
}

TySidebarItem* SidebarTree::recentRow(const std::string& uid) const {
  return recentBody_->findChild<TySidebarItem*>("sidebar-recent-" + QString::fromStdString(uid));
}

TySidebarItem* SidebarTree::placeRow(SidebarPlace place) const {
  switch (place) {
    case SidebarPlace::map: return mapRow_;
    case SidebarPlace::trash: return trashRow_;
    case SidebarPlace::archive: return archiveRow_;
  }
  // Reached only by a value outside the enumerators handled above.
  return nullptr;
}

}  // namespace vellumo
