/*
 * Shows one page's inspector as a tabbed panel whose scroll area holds the content of the chosen
 * tab. New controller states, new child pages, a tab choice and text or language changes lead to
 * rebuild(), which sets the tabs and then keeps or replaces the content. built_ records what the
 * present content was made from, so that keepsContent() can tell whether a new state would look
 * different. tab_ is the tab asked for, shownTab() the one the page's kind allows.
 */
#include "shell/inspector/ui/inspector_panel.h"

#include <QEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_text.h"
#include "kits/runtime/kit_scope.h"
#include "kits/tessary/ui/ty_empty_state.h"
#include "kits/tessary/ui/ty_scrollbar.h"
#include "kits/tessary/ui/ty_tab_bar.h"
#include "kits/tessary/ui/ty_tabbed_panel.h"
#include "pages/child_pages_list.h"
#include "shell/inspector/inspector_controller.h"
#include "shell/inspector/ui/inspector_info_list.h"
#include "shell/inspector/ui/inspector_mentions_list.h"
#include "shell/inspector/ui/inspector_subpages_list.h"
#include "shell/inspector/ui/inspector_texts.h"
#include "store/engine/app_database.h"

namespace vellumo {
namespace {

// A tab whose own view is not part of this build yet: its title and icon,
// so the tab never shows an empty area.
QWidget* placeholderFor(const QString& title, kits::FwIcons icon, const QString& key) {
  // Made without a parent: the scroll area adopts it in setWidget().
  auto* holder = new QWidget;
  holder->setObjectName(key);
  auto* column = new QVBoxLayout(holder);
  const int inset = InspectorPanel::kPlaceholderInset;
  column->setContentsMargins(inset, inset, inset, inset);
  auto* empty = new kits::TyEmptyState(title, holder);
  empty->setIcon(icon);
  column->addWidget(empty);
  return holder;
}

}  // namespace

// A tab number out of range is clamped to the nearest tab. The order at the end matters: the
// subscriptions come first, then a first rebuild fills the area, and only then does the controller
// start, so its first value finds a listener and a complete panel.
InspectorPanel::InspectorPanel(std::string pageUid, int tab, InspectorPanelCallbacks callbacks,
                               InspectorPanelParts parts, QWidget* parent)
    : QWidget(parent),
      pageUid_(std::move(pageUid)),
      tab_(std::clamp(tab, kTabInfo, kTabLocalMap)),
      callbacks_(std::move(callbacks)),
      parts_(std::move(parts)) {
  const QString uid = QString::fromStdString(pageUid_);
  setObjectName(QStringLiteral("inspector-") + uid);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // The children's view holds the tabbed panel, as the lists follow it.
  auto* subpagesView = new QWidget(this);
  subpagesView->setObjectName(QStringLiteral("inspector-subpages-") + uid);
  outer->addWidget(subpagesView);
  auto* inner = new QVBoxLayout(subpagesView);
  inner->setContentsMargins(0, 0, 0, 0);

  area_ = new QScrollArea;
  area_->setFrameShape(QFrame::NoFrame);
  area_->setWidgetResizable(true);
  area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area_->viewport()->setAutoFillBackground(false);
  area_->setAutoFillBackground(false);
  kits::TyScrollbar::decorate(area_);
  panel_ = new kits::TyTabbedPanel(area_, [this] {
    if (callbacks_.onClose) callbacks_.onClose();
  });
  panel_->setObjectName(QStringLiteral("inspector-panel"));
  panel_->setOnSelect([this](int index) {
    // Stored before the rebuild, which reads it through shownTab().
    tab_ = index;
    if (callbacks_.onTabChanged) callbacks_.onTabChanged(index);
    rebuild(Rebuild::always);
  });
  inner->addWidget(panel_);

  stateSubscription_ = parts_.controller->subscribe([this](const InspectorState&) { rebuild(Rebuild::whenShownDiffers); });
  if (parts_.database) {
    childrenList_ = std::make_unique<ChildPagesList>(*parts_.database, pageUid_, [this](const std::vector<Page>& pages) {
      children_ = pages;
      if (panel_) rebuild(Rebuild::whenShownDiffers);
    });
  }
  // Fonts and colours are fixed when a list is built, so a change reported here needs new content
  // even if the state is the same.
  kits::FwText::follow(this, this, [this] { rebuild(Rebuild::always); });
  rebuild(Rebuild::always);
  parts_.controller->start();
}

// Both callbacks capture this and rebuild widgets, so they are dropped before the controller is
// closed and the members go.
InspectorPanel::~InspectorPanel() {
  stateSubscription_ = {};
  childrenList_.reset();
  parts_.controller->close();
}

// A collection has two tabs, so a choice of mentions or local map falls back to Info. tab_ itself
// is not changed, and the choice applies again if the page stops being a collection.
int InspectorPanel::shownTab() const {
  if (parts_.controller->state().isCollection() && tab_ > kTabSubpages) return kTabInfo;
  return tab_;
}

QWidget* InspectorPanel::content() const { return area_->widget(); }

void InspectorPanel::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) {
    properties_ = nullptr;  // built anew in the new language
    rebuild(Rebuild::always);
  }
}

namespace {

// Compares label, icon and badge in order; lists of different length are unequal, as when a page
// becomes a collection and goes from four tabs to two.
bool sameTabs(const std::vector<kits::TyPanelTab>& a, const std::vector<kits::TyPanelTab>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const kits::TyPanelTab& x, const kits::TyPanelTab& y) {
    return x.label == y.label && x.icon == y.icon && x.badge == y.badge;
  });
}

}  // namespace

// Tells whether the present content can stay for this state. It is not a pure test: on the Info
// tab, showInPlace() writes the new texts into the list before it answers true. A state that is
// not ready, another tab or a changed page kind needs new content.
bool InspectorPanel::keepsContent(const InspectorState& state, const InspectorTexts& texts) {
  QWidget* current = area_->widget();
  if (!current || !built_ || built_->tab != shownTab() || state.status != InspectorStatus::ready || !state.page ||
      !state.stats || state.isCollection() != built_->collection) {
    return false;
  }
  // The second tab of a collection holds the properties view, which is kept whatever the state
  // says. A placeholder in its place is not properties_, so it is built again.
  if (state.isCollection() && built_->tab == kTabSubpages) return current == properties_;
  switch (built_->tab) {
    case kTabSubpages:
      return built_->children == children_;
    case kTabMentions:
      return built_->backlinks == state.backlinks;
    case kTabLocalMap:
      return false;  // the map follows the page's links: built anew
    default: {
      auto* info = dynamic_cast<InspectorInfoList*>(current);
      return info && info->showInPlace(state, texts);
    }
  }
}

// Brings the tabs, the selected index and the content into line with the controller's state, in
// that order. With Rebuild::always each is set again; otherwise each is touched only when it
// differs.
void InspectorPanel::rebuild(Rebuild when) {
  const InspectorState& state = parts_.controller->state();
  const InspectorTexts texts = InspectorTexts::of(this);
  std::vector<kits::TyPanelTab> tabs;
  if (state.isCollection()) {
    tabs = {{texts.info, kits::FwIcons::info, {}}, {texts.properties, kits::FwIcons::propertyText, {}}};
  } else {
    // The two badges count different things than one might expect from the rows: three backlinks
    // from two pages list three mentions, but the badge is made from 2.
    tabs = {{texts.info, kits::FwIcons::info, {}},
            {texts.subpages, kits::FwIcons::subpage, kits::TyPanelTab::badgeOf(std::ssize(children_))},
            {texts.mentions, kits::FwIcons::backlinks, kits::TyPanelTab::badgeOf(state.mentioningPages())},
            {texts.localMap, kits::FwIcons::graph, {}}};
  }
  // A state that changes nothing shown (a save of a word that keeps the
  // counts, or a new edit time within the minute shown) leaves the tabs and
  // the content as they are, drawn as they were.
  if (when == Rebuild::always || !sameTabs(tabs, shownTabs_)) {
    shownTabs_ = tabs;
    panel_->setTabs(std::move(tabs));
  }
  // Checked apart from the tabs, because the tab shown can move without a click, as when the page
  // turns into a collection while mentions are open.
  if (when == Rebuild::always || panel_->tabBar()->selectedIndex() != shownTab()) {
    panel_->setSelectedIndex(shownTab());
  }
  if (when == Rebuild::whenShownDiffers && keepsContent(state, texts)) return;
  // Stays empty unless the state is ready, so the blank widget of a loading or missing page is
  // never kept once details arrive.
  built_.reset();
  if (state.status == InspectorStatus::ready && state.page && state.stats) {
    built_ = Built{.tab = shownTab(), .collection = state.isCollection(), .children = children_,
                   .backlinks = state.backlinks};
  }
  // The old content may be running the callback that led here: it goes
  // once that has returned.
  QWidget* next = buildContent(state, texts);
  // Taken out first because setWidget() deletes at once a widget the area still holds. This also
  // lets the same properties view be put back unharmed.
  QWidget* old = area_->takeWidget();
  if (old && old != next) {
    // Keeps properties_ either null or the widget in the area; without this it would point to a
    // deleted view after the user leaves the tab.
    if (old == properties_) properties_ = nullptr;
    old->hide();
    old->deleteLater();
  }
  next->setAutoFillBackground(false);
  area_->setWidget(next);
}

// Makes the widget for the shown tab, or returns the existing properties view. Anything short of a
// ready state with page and statistics gives a blank widget, which lets the lists below read both
// unchecked.
QWidget* InspectorPanel::buildContent(const InspectorState& state, const InspectorTexts& texts) {
  if (state.status != InspectorStatus::ready || !state.page || !state.stats) return new QWidget;
  const QString uid = QString::fromStdString(pageUid_);
  const int tab = shownTab();
  if (state.isCollection() && tab == kTabSubpages) {
    // Reused even under Rebuild::always, so a text change does not discard the view; a language
    // change clears the pointer beforehand to get a new one.
    if (properties_) return properties_;
    if (!parts_.propertiesPanel) {
      return placeholderFor(texts.properties, kits::FwIcons::propertyText, QStringLiteral("inspector-properties"));
    }
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("inspector-properties"));
    auto* column = new QVBoxLayout(holder);
    const int inset = kPlaceholderInset;
    column->setContentsMargins(inset, inset, inset, inset);
    column->addWidget(parts_.propertiesPanel(pageUid_, holder));
    properties_ = holder;
    return holder;
  }
  switch (tab) {
    case kTabSubpages:
      return new InspectorSubpagesList(children_, texts, {.openPage = callbacks_.onOpenPage, .pageMenu = parts_.pageMenu},
                                       this);
    case kTabMentions:
      return new InspectorMentionsList(
          state.backlinks, texts,
          {.open = callbacks_.onOpenMention,
           .removeLink = [this](const Backlink& link) { scope_.start(removeLink(link), "inspector"); }},
          this);
    case kTabLocalMap: {
      // Keyed by the number of pages mentioning this one: a new count
      // builds the map anew.
      const QString key = QStringLiteral("inspector-local-map-%1-%2").arg(uid).arg(state.mentioningPages());
      if (!parts_.localMap) return placeholderFor(texts.localMap, kits::FwIcons::graph, key);
      QWidget* map = parts_.localMap(
          pageUid_,
          [this](const std::string& target) {
            // Callbacks are looked up when the map calls, and an unset one is ignored.
            if (callbacks_.onOpenUid) callbacks_.onOpenUid(target);
          },
          [this] {
            if (callbacks_.onOpenFullMap) callbacks_.onOpenFullMap(pageUid_);
          },
          this);
      map->setObjectName(key);
      return map;
    }
    default:
      return new InspectorInfoList(state, texts, {.openPage = callbacks_.onOpenPage, .copyLink = callbacks_.onCopyLink},
                                   this);
  }
}

// Takes the link by value: the coroutine may suspend, and by then the row that started it can be
// gone.
QCoro::Task<void> InspectorPanel::removeLink(Backlink link) {
  if (callbacks_.onRemoveLink) co_await scope_.await([&] { return callbacks_.onRemoveLink(link); });
  // Starts after the removal has been awaited, so it reads the backlinks as the removal left them.
  // The state it publishes comes back through the subscription and rebuilds the list and badge.
  co_await scope_.await([&] { return parts_.controller->reload(); });
}

}  // namespace vellumo
