/*
 * Shows one collection from its controller's state and turns what the user does into events for
 * that controller. A new state passes through onState, which updates header, trash banner,
 * toolbar, body and notice in that order. Changes to sorting, grouping, filters and columns take
 * the active view's present config, alter a copy and send the whole copy back. Navigation and page
 * menus go out through hooks, which the host may leave unset. Answers from popovers, dialogs and
 * timers can come late, so they check a token of scope_, which the destructor ends first.
 */
#include "collections/screen/ui/collection_screen.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QShortcut>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include "collections/popovers/filter_vocabulary.h"
#include "collections/popovers/ui/filter_popover.h"
#include "collections/popovers/ui/group_popover.h"
#include "collections/popovers/ui/sort_popover.h"
#include "collections/popovers/ui/view_properties_panel.h"
#include "collections/screen/number_input.h"
#include "model/collections/view_columns.h"
#include "collections/screen/ui/property_type_icon.h"
#include "collections/screen/ui/view_name_dialog.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/fenwyk/ui/fw_icon.h"
#include "kits/tessary/ty_tab_bar_rules.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_anchored_popover.h"
#include "kits/tessary/ui/ty_breadcrumb_bar.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_context_menu.h"
#include "kits/tessary/ui/ty_empty_state.h"
#include "kits/tessary/ui/ty_header_bar.h"
#include "kits/tessary/ui/ty_inline_editable.h"
#include "kits/tessary/ui/ty_skeleton_list.h"
#include "kits/tessary/ui/ty_tab_bar.h"
#include "kits/tessary/ui/ty_text_field.h"
#include "pages/ui/page_row_icon.h"
#include "platform/timer_source.h"

namespace vellumo {

using kits::FwIcons;
using kits::TyMenuEntry;
using kits::TyMenuItem;

namespace {

// A strip that paints the theme's background with a line below (the
// toolbar) or a tinted band (the trash banner).
class Strip final : public QWidget {
 public:
  enum class Look { toolbar, banner };
  Strip(Look look, QWidget* parent) : QWidget(parent), look_(look) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const kits::FwTheme theme = kits::FwTheme::of(this);
    if (look_ == Look::banner) {
      // The banner fills no solid base: at 10 % alpha the accent blends with the background that
      // the screen's own paintEvent has already put below it.
      p.fillRect(rect(), theme.accent.withAlpha(0.10).toQColor());
      return;
    }
    p.fillRect(rect(), theme.background.toQColor());
    // The line takes the lowest row of the strip. At the toolbar's height of 44 it covers y 43 to
    // 44, which the layout's bottom margin of 1 keeps free of controls.
    p.fillRect(QRectF(0, height() - 1, width(), 1), theme.divider.toQColor());
  }

 private:
  Look look_;
};

// The parent owns the returned view. The key becomes its object name, by which it can be found in
// the widget tree.
kits::TyEmptyState* emptyState(const QString& key, FwIcons icon, const QString& title, const QString& message,
                               QWidget* parent) {
  auto* view = new kits::TyEmptyState(title, parent);
  view->setObjectName(key);
  view->setIcon(icon);
  view->setMessage(message);
  return view;
}

}  // namespace

// Builds the whole widget tree before it subscribes, because onState touches the header, the
// banner, the toolbar and the body without null checks. The list and the table are left out here;
// updateBody makes them when first needed. toolbar_ is set in the initialiser list already, since
// the first onState places the header controls by it.
CollectionScreen::CollectionScreen(std::shared_ptr<CollectionViewController> controller, CollectionScreenTexts texts,
                                   CollectionScreenHooks hooks, TimerSource& timers, NoticeSink* notices,
                                   const PaneToolbar& toolbar, QWidget* parent)
    : PaneContent(parent),
      controller_(std::move(controller)),
      texts_(std::move(texts)),
      hooks_(std::move(hooks)),
      timers_(timers),
      notices_(notices),
      toolbar_(toolbar) {
  setObjectName(QStringLiteral("collection-screen"));
  // The screen itself must accept the focus, as setToolbar gives it the focus when the pane
  // becomes the one in use.
  setFocusPolicy(Qt::StrongFocus);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  buildHeader();
  column->addWidget(header_);

  banner_ = new Strip(Strip::Look::banner, this);
  banner_->setObjectName(QStringLiteral("collection-trash-banner"));
  auto* bannerRow = new QHBoxLayout(banner_);
  bannerRow->setContentsMargins(16, 8, 16, 8);
  bannerRow->addWidget(new kits::FwIcon(FwIcons::trashCan, 16, banner_));
  auto* bannerText = new QLabel(texts_.inTrash, banner_);
  bannerRow->addWidget(bannerText, 1);
  auto* restore = new kits::TyButton(texts_.restore, kits::TyButtonKind::secondary, banner_);
  restore->setOnPressed([this] {
    // The collection is read when the button is pressed, not when it is built, so the hook gets
    // the page as the latest state holds it.
    if (hooks_.restoreFromTrash && controller_->state().collection) hooks_.restoreFromTrash(*controller_->state().collection);
  });
  bannerRow->addWidget(restore);
  banner_->hide();
  column->addWidget(banner_);

  buildToolbar();
  column->addWidget(toolbarRow_);

  auto* bodyHolder = new QWidget(this);
  stack_ = new QStackedLayout(bodyHolder);
  // The first widget added to a stacked layout becomes its current one, so the body starts blank
  // until a state asks for something else.
  blank_ = new QWidget(bodyHolder);
  stack_->addWidget(blank_);
  skeleton_ = new kits::TySkeletonList(10, bodyHolder);
  skeleton_->setObjectName(QStringLiteral("collection-skeleton"));
  stack_->addWidget(skeleton_);

  error_ = emptyState(QStringLiteral("collection-error"), FwIcons::collection, texts_.errorTitle, {}, bodyHolder);
  auto* retry = new kits::TyButton(texts_.retry, kits::TyButtonKind::secondary);
  // Retry asks for the view that was requested, not the active one, as a failed load may have left
  // no active view.
  retry->setOnPressed([this] { send(LoadCollection{controller_->state().requestedViewUid}); });
  error_->setActions({retry});
  stack_->addWidget(error_);

  notFound_ = emptyState(QStringLiteral("collection-not-found"), FwIcons::collection, texts_.notFoundTitle,
                         texts_.notFoundMessage, bodyHolder);
  goBackButton_ = new kits::TyButton(texts_.goBack, kits::TyButtonKind::secondary);
  goBackButton_->setOnPressed([this] {
    if (hooks_.goBack) hooks_.goBack();
  });
  notFound_->setActions({goBackButton_});
  stack_->addWidget(notFound_);

  empty_ = emptyState(QStringLiteral("collection-empty"), FwIcons::collection, texts_.emptyTitle, texts_.emptyMessage,
                      bodyHolder);
  emptyNewEntry_ = new kits::TyButton(texts_.newEntry, kits::TyButtonKind::primary);
  emptyNewEntry_->setIcon(FwIcons::plus);
  emptyNewEntry_->setObjectName(QStringLiteral("collection-empty-new-entry"));
  // With editInPlace false the created entry is handed to the openCreated hook instead of having
  // its title edited in a table row.
  emptyNewEntry_->setOnPressed([this] { newEntry(true, false); });
  empty_->setActions({emptyNewEntry_});
  stack_->addWidget(empty_);

  noMatches_ = emptyState(QStringLiteral("collection-no-matches"), FwIcons::filter, texts_.noMatchesTitle,
                          texts_.noMatchesMessage, bodyHolder);
  auto* clear = new kits::TyButton(texts_.clearFilters, kits::TyButtonKind::secondary);
  clear->setObjectName(QStringLiteral("collection-clear-filters"));
  clear->setOnPressed([this] { clearFilters(); });
  noMatches_->setActions({clear});
  stack_->addWidget(noMatches_);
  column->addWidget(bodyHolder, 1);

  auto* find = new QShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_F), this);
  // The shortcut answers only while the focus is in this screen or a child of it, so two
  // collections side by side in one window do not compete for the same keys.
  find->setContext(Qt::WidgetWithChildrenShortcut);
  connect(find, &QShortcut::activated, this, [this] { openSearch(); });

  subscription_ = controller_->subscribe([this](const CollectionViewState& state) { onState(state); });
  // One call by hand shows the state the controller already has; without it the screen would
  // depend on a further change to fill its widgets.
  onState(controller_->state());
  // Comes last because it may schedule a focus change and places the header controls again, which
  // needs the complete header.
  setToolbar(toolbar);
}

// The order matters. Ending the scope first makes the tokens held by pending callbacks report
// dead, then the search pause and the subscription go, so that closing the controller cannot call
// back into a half-destroyed screen. The controller is shared, for instance with the templates
// dialog, so it is closed here and not merely released.
CollectionScreen::~CollectionScreen() {
  scope_.end();
  searchTimer_.reset();
  subscription_ = Subscription();
  controller_->close();
}

QWidget* CollectionScreen::body() const { return stack_->currentWidget(); }

// Creates the header's parts once. Their texts, icons and visibility that depend on the state are
// set later by updateHeader and placeHeaderControls.
void CollectionScreen::buildHeader() {
  header_ = new kits::TyHeaderBar(QString(), this);
  titleRow_ = new QWidget(header_);
  titleRow_->setObjectName(QStringLiteral("collection-title"));
  auto* row = new QHBoxLayout(titleRow_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  path_ = new kits::TyBreadcrumbBar(titleRow_);
  path_->setAccessibleName(texts_.location);
  row->addWidget(path_);
  pathChevron_ = new kits::FwIcon(FwIcons::chevronRight, 16, titleRow_);
  row->addWidget(pathChevron_);
  titleIcon_ = new PageRowIcon(QString(), true, titleRow_);
  row->addWidget(titleIcon_);
  title_ = new kits::TyInlineEditable(titleRow_);
  title_->setPlaceholder(texts_.untitled);
  // The name is trimmed before it is sent, so "  Books " is stored as "Books"; a title of spaces
  // alone is sent as an empty name.
  title_->setOnSubmitted([this](const QString& text) { sendEdit(RenameCollection{text.trimmed().toStdString()}); });
  row->addWidget(title_, 1);
  header_->setTitleView(titleRow_);

  searchField_ = new kits::TySearchField(texts_.searchPlaceholder, header_);
  searchField_->setObjectName(QStringLiteral("collection-search-field"));
  searchField_->setSemanticLabel(texts_.searchLabel);
  searchField_->setFixedWidth(240);
  searchField_->setOnChanged([this](const QString& text) { searchTyped(text); });
  // The filter lets eventFilter see Escape before the editor does, which is how an empty field
  // closes the search.
  searchField_->editor()->installEventFilter(this);
  searchField_->hide();
  searchButton_ = new kits::TyIconButton(FwIcons::search, texts_.search, header_);
  searchButton_->setObjectName(QStringLiteral("collection-search-button"));
  searchButton_->setShortcut(kits::TyShortcut::primary(Qt::Key_F));
  searchButton_->setOnPressed([this] {
    // The button is a toggle on searchText itself. An open search with nothing typed holds an
    // empty string, which still counts as set, so the next press closes it.
    if (controller_->state().searchText) {
      closeSearch();
    } else {
      openSearch();
    }
  });
  moreButton_ = new kits::TyIconButton(FwIcons::verticalEllipses, texts_.more, header_);
  moreButton_->setObjectName(QStringLiteral("collection-more"));
  moreButton_->setOnPressed([this] { kits::TyContextMenu::showBelow(moreButton_, collectionMenuItems()); });
}

// Builds the tabs and the controls with callbacks that read the controller when they run.
// updateToolbar can therefore replace tabs, counts and visibility without connecting anything
// again.
void CollectionScreen::buildToolbar() {
  toolbarRow_ = new Strip(Strip::Look::toolbar, this);
  toolbarRow_->setObjectName(QStringLiteral("collection-toolbar"));
  toolbarRow_->setFixedHeight(44);
  auto* row = new QHBoxLayout(toolbarRow_);
  // The bottom margin of 1 leaves room for the line that the strip paints along its lower edge.
  row->setContentsMargins(12, 0, 12, 1);
  row->setSpacing(0);
  tabs_ = new kits::TyTabBar(toolbarRow_);
  tabs_->setObjectName(QStringLiteral("collection-tabs"));
  tabs_->setOnSelect([this](int index) {
    const auto& views = controller_->state().schema.views();
    // Tabs are in the order of the schema's views, so a tab index is a view index. The range check
    // covers an index that no longer fits the views of the present state.
    if (index >= 0 && index < int(views.size())) selectView(views[std::size_t(index)].uid);
  });
  tabs_->setOnContextMenu([this](int index, QPoint global) {
    const auto& views = controller_->state().schema.views();
    if (index < 0 || index >= int(views.size())) return;
    // Takes a copy, so the view the menu is built for does not depend on the state staying as it
    // is.
    const CollectionView view = views[std::size_t(index)];
    kits::TyContextMenu::show(tabs_, viewMenuItems(view), global);
  });
  row->addWidget(tabs_, 1);
  viewMore_ = new kits::TyIconButton(FwIcons::verticalEllipses, texts_.viewMore, toolbarRow_);
  viewMore_->setObjectName(QStringLiteral("collection-view-more"));
  viewMore_->setOnPressed([this] {
    if (const CollectionView* view = controller_->state().activeView()) {
      kits::TyContextMenu::showBelow(viewMore_, viewMenuItems(*view, viewMore_));
    }
  });
  row->addWidget(viewMore_);
  controlsGap_ = new QWidget(toolbarRow_);
  controlsGap_->setFixedWidth(12);
  row->addWidget(controlsGap_);
  // Makes one control in its two forms, a labelled button and an icon button, plus a count badge.
  // Both forms exist from the start and updateToolbar shows one of them by the pane's width. The
  // pressed form passes itself to open, so the popover hangs on the button that is visible.
  const auto addControl = [&](Control& control, const QString& key, FwIcons icon, const QString& label,
                              const std::function<void(QWidget*)>& open) {
    control.wide = new kits::TyButton(label, kits::TyButtonKind::text, toolbarRow_);
    control.wide->setIcon(icon);
    control.wide->setObjectName(key);
    // The function is captured by copy: the parameter refers to a temporary that ends with the
    // addControl call, long before a press.
    control.wide->setOnPressed([open, wide = control.wide] { open(wide); });
    control.narrow = new kits::TyIconButton(icon, label, toolbarRow_);
    control.narrow->setObjectName(key + QStringLiteral("-compact"));
    control.narrow->setOnPressed([open, narrow = control.narrow] { open(narrow); });
    control.badge = new kits::TyCountBadge(0, toolbarRow_);
    row->addWidget(control.wide);
    row->addWidget(control.narrow);
    row->addWidget(control.badge);
  };
  addControl(filter_, QStringLiteral("collection-filter"), FwIcons::filter, texts_.filter,
             [this](QWidget* opener) { openFilterPopover(opener); });
  addControl(sort_, QStringLiteral("collection-sort"), FwIcons::sortAlphabeticallyAscending, texts_.sort,
             [this](QWidget* opener) { openSortPopover(opener); });
  addControl(group_, QStringLiteral("collection-group"), FwIcons::groupBy, texts_.group,
             [this](QWidget* opener) { openGroupPopover(opener); });
  row->addSpacing(12);
  newEntryButton_ = new kits::TyButton(texts_.newEntry, kits::TyButtonKind::primary, toolbarRow_);
  newEntryButton_->setIcon(FwIcons::plus);
  newEntryButton_->setObjectName(QStringLiteral("collection-new-entry"));
  newEntryButton_->setOnPressed([this] { newEntry(true, false); });
  row->addWidget(newEntryButton_);
  templateButton_ = new kits::TyIconButton(FwIcons::chevronDown, texts_.newEntryFromTemplate, toolbarRow_);
  templateButton_->setObjectName(QStringLiteral("collection-new-entry-menu"));
  templateButton_->setOnPressed([this] { kits::TyContextMenu::showBelow(templateButton_, templateMenuItems()); });
  row->addWidget(templateButton_);
}

// Takes the pane's new toolbar and decides whether the screen should take the focus. There are two
// grounds: a focus request not seen before, or the first toolbar of an active pane. Both wait for
// the next turn of the event loop, so the focus moves after the current event has been dealt with.
void CollectionScreen::setToolbar(const PaneToolbar& toolbar) {
  toolbar_ = toolbar;
  placeHeaderControls();
  // The call below gets a copy, so firstToolbar_ still has its old value for the second check.
  bool first = firstToolbar_;
  if (takeFocusRequest(seenFocusRequest_, toolbar, first)) {
    QTimer::singleShot(0, this, [this, alive = scope_.token()] {
      if (alive.alive()) setFocus(Qt::OtherFocusReason);
    });
  }
  if (firstToolbar_ && toolbar.active) {
    QTimer::singleShot(0, this, [this, alive = scope_.token()] {
      // The first toolbar gives the focus only when no widget in here has it already, so it does
      // not pull the cursor out of a field that took it meanwhile.
      if (alive.alive() && !focusWidget()) setFocus(Qt::OtherFocusReason);
    });
  }
  firstToolbar_ = false;
}

// Shows the header controls that fit the state. It runs on each state and each new toolbar, as
// either can change what the header must hold.
void CollectionScreen::placeHeaderControls() {
  const auto& state = controller_->state();
  // The header deletes the trailing views it is not given again and shows
  // the ones it is: all three always go in, then are shown or hidden.
  applyPaneToolbar(*header_, toolbar_, {searchField_, searchButton_, moreButton_}, !toolbar_.single);
  // A set searchText means that the search is open, whatever it holds: none is closed, an empty
  // string is open with nothing typed, and "tea" is open and searching.
  const bool searching = state.searchText.has_value();
  searchField_->setVisible(searching);
  searchButton_->setVisible(state.collection.has_value());
  // While the search is open the toggle closes it: a close icon, selected.
  searchButton_->setIcon(searching ? FwIcons::close : FwIcons::search);
  searchButton_->setTooltip(searching ? texts_.closeSearch : texts_.search);
  searchButton_->setShortcut(searching ? std::nullopt : std::optional(kits::TyShortcut::primary(Qt::Key_F)));
  searchButton_->setSelected(searching);
  // A trashed collection has no menu here; the banner with its restore button takes that place.
  moreButton_->setVisible(state.collection && !state.isTrashed());
}

void CollectionScreen::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kits::FwTheme::of(this).background.toQColor());
}

// Brings the widgets in line with a state. It is also safe to repeat for the same state, since the
// notice is compared with the last one and the rest is simply set again.
void CollectionScreen::onState(const CollectionViewState& state) {
  updateHeader(state);
  banner_->setVisible(state.isTrashed());
  // Without an active view the controls have nothing to act on, so the toolbar is hidden and left
  // as it was instead of being filled with empty counts.
  const bool showToolbar = state.status == CollectionStatus::ready && state.activeView();
  toolbarRow_->setVisible(showToolbar);
  if (showToolbar) updateToolbar(state);
  updateBody(state);
  showNotice(state);
}

// Fills the title row from the collection. Before a collection is known the row is hidden and its
// widgets keep their values, but the header controls are still placed, because they must be hidden
// too.
void CollectionScreen::updateHeader(const CollectionViewState& state) {
  titleRow_->setVisible(state.collection.has_value());
  if (state.collection) {
    std::vector<kits::TyBreadcrumb> steps;
    for (const Page& ancestor : state.ancestors) {
      // The uid is copied out because the ancestor belongs to the state, which may have been
      // replaced by the time the step is pressed.
      const std::string uid = ancestor.uid;
      steps.push_back({ancestor.title.empty() ? texts_.untitled : QString::fromStdString(ancestor.title),
                       [this, uid] { if (hooks_.open) hooks_.open(uid); }});
    }
    // Both checks for an empty path come before the steps are moved into the bar, after which the
    // vector could no longer tell.
    path_->setVisible(!steps.empty());
    pathChevron_->setVisible(!steps.empty());
    path_->setSteps(std::move(steps));
    // The icon widget is rebuilt only when its value differs, and a collection without an icon
    // counts as the empty value. States arrive often, for example during a search, and would
    // otherwise replace the widget each time.
    if (titleIcon_->value() != QString::fromStdString(state.collection->icon.value_or(""))) {
      auto* icon = new PageRowIcon(*state.collection, titleRow_);
      static_cast<QHBoxLayout*>(titleRow_->layout())->replaceWidget(titleIcon_, icon);
      titleIcon_->deleteLater();
      titleIcon_ = icon;
    }
    title_->setStyle(kits::TyText::bodyStrong(title_));
    // While the title is being edited the text is left alone, or any state that arrives in between
    // would overwrite what the user has typed so far.
    if (!title_->isEditing()) title_->setText(QString::fromStdString(state.collection->title));
    // What a screen reader says for the title: the name, or the untitled text.
    title_->setSemanticLabel(isBlankText(state.collection->title) ? texts_.untitled
                                                                  : QString::fromStdString(state.collection->title));
    title_->setReadOnly(state.isTrashed());
    title_->updateGeometry();
  }
  placeHeaderControls();
}

// Rebuilds the tabs from the schema and sets the three controls by the active view. It is called
// for a new state and when the width crosses the compact limit.
void CollectionScreen::updateToolbar(const CollectionViewState& state) {
  const CollectionView* active = state.activeView();
  const bool trashed = state.isTrashed();
  std::vector<kits::TyPanelTab> tabs;
  // Index 0 stays selected if no view matches the active uid.
  int selected = 0;
  const auto& views = state.schema.views();
  for (std::size_t i = 0; i < views.size(); ++i) {
    tabs.push_back({QString::fromStdString(views[i].name),
                    views[i].type == ViewType::list ? FwIcons::list : FwIcons::viewTable, std::nullopt});
    // Compared by uid, not by name, since two views may carry the same name.
    if (active && views[i].uid == active->uid) selected = int(i);
  }
  tabs_->setTabs(std::move(tabs));
  tabs_->setSelectedIndex(selected);

  controlsGap_->setFixedWidth(compact_ ? 4 : 12);
  // Applies one count to both forms and the badge, so they agree whichever form is visible. With 2
  // filters the badge shows 2, the icon button is selected and both forms are announced with the
  // counted text; with 0 the badge is hidden and the plain label is used.
  const auto present = [&](Control& control, int count, const QString& label, const QString& counted) {
    control.wide->setVisible(!compact_);
    control.narrow->setVisible(compact_);
    control.narrow->setSelected(count > 0);
    control.badge->setVisible(count > 0);
    control.badge->setCount(count);
    const QString accessible = count > 0 ? counted : label;
    control.wide->setSemanticLabel(accessible);
    control.narrow->setSemanticLabel(accessible);
    control.wide->setEnabled(!trashed);
    control.narrow->setEnabled(!trashed);
  };
  const int filters = active ? int(active->config.filters.size()) : 0;
  const int sorts = active ? int(active->config.sorts.size()) : 0;
  present(filter_, filters, texts_.filter, texts_.filterCount(filters));
  present(sort_, sorts, texts_.sort, texts_.sortCount(sorts));
  // A view has one grouping or none, so the count is 1 or 0 and the same text serves for both.
  present(group_, active && active->config.group ? 1 : 0, texts_.group, texts_.group);
  newEntryButton_->setVisible(!trashed);
  // The menu of templates is offered only when there is one to choose; the plain new entry button
  // covers the rest.
  templateButton_->setVisible(!trashed && !state.templates.empty());
}

// Builds the actions that the list and the table offer on an entry. It is called again for each
// state shown in the body, because what is allowed depends on the trash, the view type and the
// sorting. An action left unset, such as move or newEntry, is one that the present state does not
// allow.
EntryActions CollectionScreen::entryActions(const CollectionViewState& state) const {
  EntryActions actions;
  actions.open = hooks_.open;
  actions.openInNewTab = hooks_.openInNewTab;
  auto entryMenu = hooks_.entryMenu;
  actions.menuItems = [entryMenu](const Page& entry, std::vector<TyMenuEntry> extra) {
    // The host's items come first and the view's extra ones follow. Without an entryMenu hook the
    // menu consists of the extra items alone.
    std::vector<TyMenuEntry> items = entryMenu ? entryMenu(entry) : std::vector<TyMenuEntry>{};
    for (auto& item : extra) items.push_back(std::move(item));
    return items;
  };
  const CollectionView* active = state.activeView();
  const bool trashed = state.isTrashed();
  // The method only reads, but the callbacks it hands out send events later and need a non-const
  // screen.
  auto* self = const_cast<CollectionScreen*>(this);
  // Moving by hand makes sense only while no sort is set: with one, the sort decides where an
  // entry stands and a dropped entry would not stay where it was put.
  if (!trashed && active && active->config.sorts.empty()) {
    actions.move = [self](const std::string& uid, const std::optional<std::string>& after) {
      self->sendEdit(MoveEntry{uid, after});
    };
  }
  if (!trashed) {
    // A table can edit the new title in its row, so its new entries are named in place; from a
    // list the created entry is opened instead.
    const bool table = active && active->type == ViewType::table;
    actions.newEntry = [self, table] { self->newEntry(true, table); };
  }
  // Folding a group is offered in the trash as well, while moving and adding are not.
  actions.toggleGroup = [self](const std::string& key) { self->send(ToggleGroup{key}); };
  actions.readOnly = trashed;
  return actions;
}

// Unlike entryActions this runs once, when the table is created. The callbacks therefore look up
// the state when they are called and must not hold anything taken from it here.
EntryTableCallbacks CollectionScreen::tableCallbacks() {
  EntryTableCallbacks callbacks;
  callbacks.setValue = [this](const std::string& entry, const std::string& property, std::optional<PropertyValue> v) {
    sendEdit(SetEntryValue{entry, property, std::move(v)});
  };
  callbacks.renameEntry = [this](const std::string& entry, const std::string& title) {
    sendEdit(RenameEntry{entry, title});
  };
  callbacks.setColumnWidth = [this](const std::string& uid, double width) {
    // Widths are kept as whole numbers of at least 80: 42.5 becomes 80, and 123.4 becomes 123.
    const double stored = width < 80 ? 80 : std::round(width);
    const auto properties = controller_->state().schema.properties();
    updateActiveViewConfig([&](CollectionViewConfig config) {
      config.columns = ViewColumns::editing(config, properties, uid, [stored](ViewColumn& column) { column.width = stored; });
      return config;
    });
  };
  callbacks.sortByColumn = [this](const std::string& uid, bool descending) {
    updateActiveViewConfig([&](CollectionViewConfig config) {
      // Sorting from a column heading replaces the whole list of sorts, so earlier ones from the
      // sort popover are gone afterwards.
      config.sorts = {ViewSort{uid, descending}};
      return config;
    });
  };
  callbacks.hideColumn = [this](const std::string& uid) {
    const auto properties = controller_->state().schema.properties();
    updateActiveViewConfig([&](CollectionViewConfig config) {
      // Hiding keeps the column in the config and marks it as not visible. The other columns go
      // through ViewColumns::editing with the schema's properties.
      config.columns = ViewColumns::editing(config, properties, uid, [](ViewColumn& column) { column.visible = false; });
      return config;
    });
  };
  callbacks.filterByColumn = [this](const std::string& uid, QRectF anchor) {
    // "title" stands for the entry's own title, which has no PropertyDef. It reaches the
    // vocabulary as no type; a uid that the schema does not know ends up the same way.
    const PropertyDef* property = uid == "title" ? nullptr : controller_->state().schema.propertyByUid(uid);
    const auto ops = FilterVocabulary::forPropertyType(
        property ? std::optional<PropertyType>(property->propertyType()) : std::nullopt);
    // With no operator to offer there is no filter to start from, so the popover stays closed.
    if (ops.empty()) return;
    // The popover opens on a draft filter with the first operator and no value yet. An empty
    // anchor rectangle is turned into none, so that the popover hangs on the table as a whole.
    openFilterPopover(table_ ? static_cast<QWidget*>(table_) : this, ViewFilter{uid, ops.front(), std::nullopt},
                      anchor.isEmpty() ? std::nullopt : std::optional<QRectF>(anchor));
  };
  // The callback stays unset without the hook, which lets the table see that properties cannot be
  // edited.
  if (hooks_.editProperty) {
    callbacks.editProperty = [this](const std::string& uid) { hooks_.editProperty(this, uid); };
  }
  callbacks.openLink = hooks_.openLink;
  callbacks.editValue = [this](const std::string& entry, const PropertyDef& property, QRectF cell) {
    editCell(entry, property, cell);
  };
  return callbacks;
}

// Collects what the value editor needs into one request and opens it. The request is filled from
// the state at this moment, and the change comes back as an event that names entry and property by
// uid, so it finds its target even if the state has moved on.
void CollectionScreen::editCell(const std::string& entryUid, const PropertyDef& property, QRectF cell) {
  const CollectionViewState& state = controller_->state();
  // Without a result there are no entries to look up, for instance when a reload has just cleared
  // them.
  if (!state.result) return;
  EntryEditRequest request;
  if (!cell.isEmpty()) request.anchor = cell;
  request.property = property;
  request.title = isBlankText(property.name) ? texts_.table.typeName(property.propertyType())
                                             : QString::fromStdString(property.name);
  request.schema = state.schema;
  for (const auto& entry : state.result->entries) {
    if (entry.uid != entryUid) continue;
    // An entry without a stored value leaves current unset, so the editor can tell "no value" from
    // a value.
    if (const auto found = entry.values.find(property.uid); found != entry.values.end()) request.current = found->second;
  }
  if (const auto page = state.result->pages.find(entryUid); page != state.result->pages.end()) {
    request.entryIsTemplate = page->second.isTemplate;
  }
  // Both uids are captured by copy; property is a reference that may point into a state replaced
  // while the editor is open.
  request.onChange = scope_.bind([this, entryUid, propertyUid = property.uid](std::optional<PropertyValue> value) {
    sendEdit(SetEntryValue{entryUid, propertyUid, std::move(value)});
  });
  EntryEditServices services;
  services.addOption = hooks_.addOption;
  services.openLink = hooks_.openLink;
  services.relation = hooks_.relation;
  // Captures the two hooks and not the screen, so opening a page from the editor does not depend
  // on this object. An unset hook makes the call do nothing.
  services.openPage = [open = hooks_.open, openInNewTab = hooks_.openInNewTab](const std::string& page, bool newTab) {
    const auto& how = newTab ? openInNewTab : open;
    if (how) how(page);
  };
  services.texts = texts_.valueEditors;
  EntryValueEditor::edit(this, std::move(request), services);
}

// Picks the one widget that the body shows. It starts from the blank page, which therefore also
// stands for a ready state that has no active view or no result yet.
void CollectionScreen::updateBody(const CollectionViewState& state) {
  QWidget* show = blank_;
  switch (state.status) {
    case CollectionStatus::loading:
      // The skeleton waits for slowLoading, so a quick load goes from blank to content without a
      // flash of placeholders.
      show = state.slowLoading ? skeleton_ : blank_;
      break;
    case CollectionStatus::error:
      show = error_;
      break;
    case CollectionStatus::notFound:
      // Asked each time this page is chosen, since the history may have changed since the last
      // time.
      goBackButton_->setEnabled(hooks_.canGoBack && hooks_.canGoBack());
      show = notFound_;
      break;
    case CollectionStatus::ready: {
      const CollectionView* active = state.activeView();
      if (!active || !state.result) break;
      if (state.result->entries.empty()) {
        // An empty result has two meanings. With a filter or a search text it says that nothing
        // matches and offers to clear them; without either the collection itself is empty and a
        // new entry is offered.
        show = hasQuery() ? static_cast<QWidget*>(noMatches_) : static_cast<QWidget*>(empty_);
        emptyNewEntry_->setVisible(!state.isTrashed());
        break;
      }
      if (active->type == ViewType::list) {
        // Created on first use and then kept in the stack, as is the table, so switching between
        // views of both types reuses the two widgets.
        if (!list_) {
          list_ = new EntryListView(rules_, texts_.list, timers_, stack_->parentWidget());
          list_->setObjectName(QStringLiteral("entry-list"));
          stack_->addWidget(list_);
        }
        list_->setState(state, *active, entryActions(state));
        show = list_;
      } else {
        if (!table_) {
          table_ = new EntryTableView(rules_, texts_.table, tableCallbacks(), stack_->parentWidget());
          table_->setObjectName(QStringLiteral("entry-table"));
          stack_->addWidget(table_);
        }
        table_->setState(state, *active, titleLabel(), entryActions(state));
        // Hands over a title edit that newEntry could not pass on for lack of a table. It comes
        // after setState, so the table already has the latest entries, and the exchange empties
        // the field so the edit starts once.
        if (pendingTitleEdit_) table_->editTitleWhenShown(*std::exchange(pendingTitleEdit_, std::nullopt));
        show = table_;
      }
      break;
    }
  }
  if (stack_->currentWidget() != show) stack_->setCurrentWidget(show);
}

// Pushes a notice once, though states keep carrying it. lastStateNotice_ remembers the notice of
// the last state, none included, and shownNotice_ the last one pushed. If states bring N, none and
// N again, the third differs from lastStateNotice_ but equals shownNotice_, so it is not shown
// twice.
void CollectionScreen::showNotice(const CollectionViewState& state) {
  if (state.notice == lastStateNotice_) return;
  lastStateNotice_ = state.notice;
  if (!state.notice || state.notice == shownNotice_) return;
  shownNotice_ = state.notice;
  if (!notices_) return;
  const CollectionNotice notice = *state.notice;
  switch (notice.kind) {
    case CollectionNoticeKind::failed:
      notices_->push(this, noticeText(texts_.failedTitle, texts_.failedHint), NoticeKind::error, {});
      break;
    case CollectionNoticeKind::lastView:
      notices_->push(this, texts_.lastView, NoticeKind::error, {});
      break;
    case CollectionNoticeKind::viewDeleted: {
      const LifetimeToken alive = scope_.token();
      const std::string uid = notice.viewUid.value_or(std::string());
      notices_->push(this, noticeText(texts_.viewDeleted, texts_.viewDeletedHint), NoticeKind::info,
                     [this, alive, uid] {
                       // The undo may be pressed after the screen has gone, so the token is
                       // checked before anything of the screen is touched.
                       if (alive.alive()) send(RestoreView{uid});
                     });
      break;
    }
  }
}

// Gathers what the popovers share from the present state. It is built anew for each popover, so
// each starts from the schema of that moment.
ViewPopoverContext CollectionScreen::popoverContext() const {
  ViewPopoverContext context;
  context.schema = controller_->state().schema;
  context.titleLabel = titleLabel();
  context.words = texts_.popovers;
  context.typeIcon = propertyTypeIcon;
  // Set only when the host supplies a day; otherwise the context keeps its own default.
  if (hooks_.today) context.today = hooks_.today;
  context.entriesOf = hooks_.relation.candidates;
  return context;
}

// Opens any of the view popovers at the same width. With an anchor it is placed at that rectangle,
// as for a column heading; without one it is placed by the opener.
void CollectionScreen::openPopover(QWidget* opener, QWidget* content, double maxHeight, const QString& title,
                                   std::optional<QRectF> anchor) {
  constexpr double kWidth = 360;
  auto* route = anchor ? kits::TyAnchoredPopover::openAt(opener, *anchor, content, kWidth, maxHeight, title)
                       : kits::TyAnchoredPopover::open(opener, content, kWidth, maxHeight, title);
  // The route takes the focus once shown; the popover's first control has
  // it from there.
  route->setFocusProxy(content);
}

// Opens on the active view's sorts. Each change reads the config anew and replaces the sorts
// alone, so filters or columns changed while the popover is open are kept. The group and filter
// popovers work the same way.
void CollectionScreen::openSortPopover(QWidget* opener) {
  const CollectionView* active = controller_->state().activeView();
  if (!active || controller_->state().isTrashed()) return;
  auto* popover = new SortPopover(popoverContext(), active->config.sorts,
                                  [this, alive = scope_.token()](const std::vector<ViewSort>& sorts) {
                                    if (!alive.alive()) return;
                                    updateActiveViewConfig([&](CollectionViewConfig config) {
                                      config.sorts = sorts;
                                      return config;
                                    });
                                  });
  openPopover(opener, popover, 480, texts_.popovers.app.sortAction());
}

void CollectionScreen::openGroupPopover(QWidget* opener) {
  const CollectionView* active = controller_->state().activeView();
  // The buttons are disabled in the trash already; this check covers other ways in and a state
  // that changed since.
  if (!active || controller_->state().isTrashed()) return;
  auto* popover = new GroupPopover(popoverContext(), active->config.group,
                                   [this, alive = scope_.token()](const GroupPopover::Grouping& group) {
                                     if (!alive.alive()) return;
                                     updateActiveViewConfig([&](CollectionViewConfig config) {
                                       config.group = group;
                                       return config;
                                     });
                                   });
  openPopover(opener, popover, 560, texts_.popovers.app.groupAction());
}

// An initial filter comes from a column heading and is handed to the popover beside the stored
// ones. This method does not save it; that happens when the popover reports its filters.
void CollectionScreen::openFilterPopover(QWidget* opener, std::optional<ViewFilter> initial,
                                         std::optional<QRectF> anchor) {
  const CollectionView* active = controller_->state().activeView();
  if (!active || controller_->state().isTrashed()) return;
  auto* popover = new FilterPopover(popoverContext(), active->config.filters,
                                    [this, alive = scope_.token()](const std::vector<ViewFilter>& filters) {
                                      if (!alive.alive()) return;
                                      updateActiveViewConfig([&](CollectionViewConfig config) {
                                        config.filters = filters;
                                        return config;
                                      });
                                    },
                                    std::move(initial));
  openPopover(opener, popover, 560, texts_.popovers.app.filtersTitle(), anchor);
}

void CollectionScreen::openViewProperties(const CollectionView& view, QWidget* opener) {
  if (controller_->state().isTrashed()) return;
  const CollectionView* active = controller_->state().activeView();
  // UpdateViewConfig carries no view uid, so the view must become the active one first, or the
  // panel's changes would land on another view.
  if (!active || active->uid != view.uid) selectView(view.uid);
  // The view as the schema holds it now: the menu's copy may be older.
  CollectionView shown = view;
  for (const auto& known : controller_->state().schema.views()) {
    if (known.uid == view.uid) shown = known;
  }
  auto* panel = new ViewPropertiesPanel(popoverContext(), shown.type, shown.config,
                                        [this, alive = scope_.token()](const CollectionViewConfig& config) {
                                          // The panel reports a complete config, not one part of
                                          // it, so it is sent as it is.
                                          if (alive.alive()) send(UpdateViewConfig{config});
                                        });
  openPopover(opener, panel, 560, texts_.viewProperties);
}

// Falls back to the standard column title when the collection, its config or the label is missing,
// and also when the label is blank, so the heading never shows up empty.
QString CollectionScreen::titleLabel() const {
  const auto& collection = controller_->state().collection;
  if (collection && collection->collectionConfig && collection->collectionConfig->titleLabel &&
      !isBlankText(*collection->collectionConfig->titleLabel)) {
    return QString::fromStdString(*collection->collectionConfig->titleLabel);
  }
  return texts_.titleColumn;
}

// Tells whether something narrows the entries. A search of spaces alone does not count, so an
// empty collection still shows its own page while the search field is open and blank.
bool CollectionScreen::hasQuery() const {
  const auto& state = controller_->state();
  const CollectionView* active = state.activeView();
  if (active && !active->config.filters.empty()) return true;
  return state.searchText && !isBlankText(*state.searchText);
}

void CollectionScreen::resizeEvent(QResizeEvent* event) {
  PaneContent::resizeEvent(event);
  const bool compact = width() < kCompactBelow;
  // Only a crossing of the limit updates the toolbar; resizing within one form would rebuild the
  // tabs at each step for nothing.
  if (compact != compact_) {
    compact_ = compact;
    if (toolbarRow_->isVisible()) updateToolbar(controller_->state());
  }
}

bool CollectionScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched == searchField_->editor() && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Escape closes the search only when the field is empty. With text in it the key goes on to
    // the field's own handling.
    if (key->key() == Qt::Key_Escape && searchField_->text().isEmpty()) {
      closeSearch();
      return true;
    }
  }
  return PaneContent::eventFilter(watched, event);
}

void CollectionScreen::openSearch() {
  // An open search keeps its text: the shortcut then only brings the focus back to the field.
  if (!controller_->state().searchText) send(SetSearchText{std::string()});
  // The focus waits for the next turn of the event loop, after the header has been updated for the
  // open search. The field is shown first, so the focus goes to a widget on screen.
  QTimer::singleShot(0, this, [this, alive = scope_.token()] {
    if (!alive.alive()) return;
    searchField_->show();
    searchField_->editor()->setFocus(Qt::ShortcutFocusReason);
  });
}

void CollectionScreen::closeSearch() {
  // Clearing the field counts as typing; the pause it starts must not
  // open the search again with the empty text.
  searchField_->setText(QString());
  searchTimer_.reset();
  send(SetSearchText{std::nullopt});
}

void CollectionScreen::searchTyped(const QString& text) {
  if (!controller_->state().searchText) return;  // the field was cleared after closing
  // Each change replaces the timer and with it the earlier pause. Typing t, te, tea faster than
  // kSearchPause sends a single search, for tea.
  searchTimer_ = timers_.start(kSearchPause, [this, alive = scope_.token(), text] {
    if (!alive.alive()) return;
    send(SetSearchText{text.toStdString()});
  });
}

// Removes both things that hasQuery looks at, the search and the filters; clearing one alone could
// leave the page without matches in place.
void CollectionScreen::clearFilters() {
  if (controller_->state().searchText) closeSearch();
  const CollectionView* active = controller_->state().activeView();
  if (active && !active->config.filters.empty()) {
    // Works on a copy with only the filters emptied, so sorting, grouping and columns stay as they
    // are.
    CollectionViewConfig config = active->config;
    config.filters.clear();
    send(UpdateViewConfig{std::move(config)});
  }
}

// Adds an entry and decides what follows once it exists. An explicit template wins over the
// default: the new entry buttons pass true and get the chosen template, "blank" passes false and
// gets none, and a template's menu item passes its uid.
void CollectionScreen::newEntry(bool useDefaultTemplate, bool editInPlace, std::optional<std::string> templateUid) {
  const auto& state = controller_->state();
  if (!templateUid && useDefaultTemplate) templateUid = TemplatesList::selectedUid(state);
  const LifetimeToken alive = scope_.token();
  send(AddEntry{[this, alive, editInPlace](const Page& page) {
                  if (!alive.alive()) return;
                  if (editInPlace) {
                    // The wish to edit goes through pendingTitleEdit_ in both cases. An existing
                    // table takes it at once; otherwise it stays there until updateBody has made
                    // the table.
                    pendingTitleEdit_ = page.uid;
                    if (table_) table_->editTitleWhenShown(*std::exchange(pendingTitleEdit_, std::nullopt));
                  } else if (hooks_.openCreated) {
                    hooks_.openCreated(page);
                  }
                },
                std::move(templateUid)});
}

void CollectionScreen::selectView(std::string viewUid) {
  // A copy: the uid may live in the state the selection replaces.
  send(SelectView{viewUid});
  // Told after the event has been sent and with the local copy, which is still valid when the
  // state has changed.
  if (hooks_.recordView) hooks_.recordView(viewUid);
}

// Selects a view without telling recordView, unlike selectView. With none given the present view
// stays.
void CollectionScreen::selectRoutedView(const std::optional<std::string>& viewUid) {
  if (viewUid) send(SelectView{*viewUid});
}

// Hands the change function a copy of the active view's config and sends the result as a whole.
// Parts that the function does not touch go back unchanged, so a callback that hides a column
// cannot lose the filters. Without an active view nothing happens.
void CollectionScreen::updateActiveViewConfig(const std::function<CollectionViewConfig(CollectionViewConfig)>& change) {
  const CollectionView* active = controller_->state().activeView();
  if (!active) return;
  send(UpdateViewConfig{change(active->config)});
}

void CollectionScreen::addView() {
  ViewNameDialogTexts texts{texts_.newView, texts_.newViewMessage, texts_.cancel, texts_.create, texts_.tableType,
                            texts_.listType};
  const LifetimeToken alive = scope_.token();
  // The name arrives when the dialog is confirmed, by which time the screen may be gone; hence the
  // token.
  ViewNameDialog::add(this, texts, [this, alive](std::string name, ViewType type) {
    if (alive.alive()) send(AddView{std::move(name), type});
  });
}

void CollectionScreen::renameView(const CollectionView& view) {
  ViewNameDialogTexts texts{texts_.rename, texts_.renameViewMessage, texts_.cancel, texts_.save, texts_.tableType,
                            texts_.listType};
  const LifetimeToken alive = scope_.token();
  // The uid is kept with the callback, so the new name goes to the view the dialog was opened for,
  // even if another one has become active.
  ViewNameDialog::rename(this, texts, view.name, [this, alive, uid = view.uid](std::string name) {
    if (alive.alive()) send(RenameView{uid, std::move(name)});
  });
}

// Builds the menu of one view, for its tab as well as for the button beside the tabs. In the trash
// the items stay listed but disabled. The actions carry the view's uid, since the view asked about
// need not be the active one.
std::vector<TyMenuEntry> CollectionScreen::viewMenuItems(const CollectionView& view, QWidget* anchor) {
  const bool enabled = !controller_->state().isTrashed();
  const std::string uid = view.uid;
  std::vector<TyMenuEntry> items;
  items.push_back(TyMenuItem{.label = texts_.rename, .onSelected = [this, view] { renameView(view); },
                             .icon = FwIcons::editPen, .enabled = enabled});
  // The name of the duplicate is fixed when the menu opens, from the name the view has then.
  const std::string copyName = texts_.copyName(QString::fromStdString(view.name)).toStdString();
  items.push_back(TyMenuItem{.label = texts_.duplicate,
                             .onSelected = [this, uid, copyName] { send(DuplicateView{uid, copyName}); },
                             .icon = FwIcons::duplicatePlus, .enabled = enabled});
  std::vector<TyMenuEntry> layouts;
  for (const ViewType type : {ViewType::table, ViewType::list}) {
    TyMenuItem item{.label = type == ViewType::list ? texts_.listType : texts_.tableType,
                    .icon = type == ViewType::list ? FwIcons::list : FwIcons::viewTable,
                    .checked = type == view.type,
                    .enabled = enabled};
    // The present layout is checked and gets no action, so choosing it again sends nothing.
    if (type != view.type) item.onSelected = [this, uid, type] { send(ChangeViewType{uid, type}); };
    layouts.push_back(std::move(item));
  }
  items.push_back(kits::TySubmenu{.label = texts_.layout, .items = std::move(layouts),
                                  .icon = view.type == ViewType::list ? FwIcons::list : FwIcons::viewTable,
                                  .enabled = enabled});
  // A tab's menu has no anchor and uses the tab bar. The QPointer turns null if the widget is
  // deleted while the menu is open, and the tab bar steps in again.
  QPointer<QWidget> opener = anchor ? anchor : tabs_;
  items.push_back(TyMenuItem{.label = texts_.viewProperties,
                             .onSelected = [this, view, opener] { openViewProperties(view, opener ? opener : tabs_); },
                             .icon = FwIcons::eyeOpen, .enabled = enabled});
  items.push_back(kits::TyMenuDivider{});
  items.push_back(TyMenuItem{.label = texts_.deleteView, .onSelected = [this, uid] { send(DeleteView{uid}); },
                             .icon = FwIcons::trashCan, .enabled = enabled});
  return items;
}

// Builds the header's menu. Entries whose hook is unset are left out instead of being disabled, so
// the menu lists only what the host can do.
std::vector<TyMenuEntry> CollectionScreen::collectionMenuItems() {
  const auto& state = controller_->state();
  if (!state.collection) return {};
  std::vector<TyMenuEntry> items;
  items.push_back(TyMenuItem{.label = texts_.search, .onSelected = [this] { openSearch(); },
                             .shortcut = kits::TyShortcut::primary(Qt::Key_F), .icon = FwIcons::search});
  items.push_back(kits::TyMenuDivider{});
  if (hooks_.openProperties) {
    items.push_back(TyMenuItem{.label = texts_.properties,
                               .onSelected = [this, uid = state.collection->uid] { hooks_.openProperties(this, uid); },
                               .icon = FwIcons::settings2});
  }
  items.push_back(TyMenuItem{.label = texts_.newView, .onSelected = [this] { addView(); }, .icon = FwIcons::plus});
  items.push_back(TyMenuItem{.label = texts_.templates, .onSelected = [this] { openTemplates(); },
                             .icon = FwIcons::template_});
  if (hooks_.openAsPage) {
    items.push_back(TyMenuItem{.label = texts_.openAsPage, .onSelected = hooks_.openAsPage, .icon = FwIcons::fileText});
  }
  if (hooks_.exportCsv) {
    // The collection is captured by copy, so the export gets the page as it was when the menu
    // opened.
    items.push_back(TyMenuItem{.label = texts_.exportCsv,
                               .onSelected = [this, collection = *state.collection] { hooks_.exportCsv(this, collection); },
                               .icon = FwIcons::exportData});
  }
  if (hooks_.collectionMenu) {
    auto page = hooks_.collectionMenu(*state.collection);
    // The divider is added only when the host has items to put below it, or the menu would end in
    // a bare line.
    if (!page.empty()) items.push_back(kits::TyMenuDivider{});
    for (auto& item : page) items.push_back(std::move(item));
  }
  return items;
}

void CollectionScreen::openTemplates() {
  TemplatesDialogHooks hooks;
  // The dialog's open action gets the new tab hook, so opening a template leaves this collection
  // in its place.
  hooks.open = hooks_.openInNewTab;
  hooks.openCreated = hooks_.openCreated;
  hooks.moveToTrash = hooks_.moveToTrash;
  TemplatesDialog::open(this, controller_, texts_.templatesDialog, hooks);
}

// Offers a blank entry first and then the templates in the order of the state. Choosing one uses
// it for this entry only; nothing here changes the default.
std::vector<TyMenuEntry> CollectionScreen::templateMenuItems() {
  const auto& state = controller_->state();
  std::vector<TyMenuEntry> items;
  items.push_back(TyMenuItem{.label = texts_.blankEntry, .onSelected = [this] { newEntry(false, false); },
                             .icon = FwIcons::fileText});
  items.push_back(kits::TyMenuDivider{});
  // The check mark shows the template that the plain new entry button would use, as newEntry asks
  // the same function. With none chosen, no item is checked.
  const std::optional<std::string> chosen = TemplatesList::selectedUid(state);
  for (const Page& page : state.templates) {
    const std::string uid = page.uid;
    items.push_back(TyMenuItem{.label = page.title.empty() ? texts_.untitledTemplate : QString::fromStdString(page.title),
                               .onSelected = [this, uid] { newEntry(false, false, uid); },
                               .icon = FwIcons::template_,
                               .checked = chosen == uid});
  }
  return items;
}

}  // namespace vellumo
