/*
 * Builds the quick-search palette for one workspace screen. The constructor asks each service
 * once, keeps the results in a heap-allocated chain and hands the opener a callback that assembles
 * the palette's dependencies around a given SearchController. What the user picks goes back
 * through the screen's navigator, and a page made from a query runs as a task in the chain's
 * scope. Actions may be set after construction, because they are looked up when the palette asks
 * for them.
 */
#include "startup/ui/workspace_search.h"

#include "l10n/localization_scope.h"
#include "pages/page_actions.h"
#include "platform/clock.h"
#include "platform/preference_store.h"
#include "platform/task_scope.h"
#include "platform/timer_source.h"
#include "search/recent_searches.h"
#include "search/search_source.h"
#include "search/ui/search_palette.h"
#include "search/ui/search_palette_opener.h"
#include "shell/page_navigator.h"
#include "startup/workspace_root_state.h"
#include "store/pages/create_page.h"

namespace vellumo {

struct WorkspaceSearch::Chain {
  // `recent` is built from `*preferences`, so `preferences` has to stay declared before it.
  Chain(const Services& services, WorkspaceRootState& state)
      : root(state),
        source(services.source()),
        preferences(services.preferences()),
        clock(services.clock()),
        createPage(services.createPage()),
        recent(*preferences) {}
  // Ends the page-making tasks while the services beside them still exist; member destruction
  // starts only after this body.
  ~Chain() { scope.end(); }

  WorkspaceRootState& root;
  // The workspace's search chain.
  std::shared_ptr<StoreSearchSource> source;
  std::shared_ptr<PreferenceStore> preferences;
  std::shared_ptr<Clock> clock;
  std::shared_ptr<CreatePage> createPage;
  RecentSearches recent;
  std::unique_ptr<SearchPaletteOpener> opener;
  std::function<std::vector<kits::TyCommandItem>()> actions;
  // The pages made from a query: the palette is gone by the time they are.
  TaskScope scope;
};

WorkspaceSearch::WorkspaceSearch(const Services& services, WorkspaceRootState& root, QWidget* window)
    : chain_(std::make_unique<Chain>(services, root)), window_(window) {
  // The callbacks hold this heap object rather than `this`; the opener that keeps them is itself a
  // member of it.
  Chain& chain = *chain_;
  QPointer<QWidget> context = window;
  chain.opener = std::make_unique<SearchPaletteOpener>(SearchPaletteOpener{
      *chain.source, chain.recent, *chain.clock, QtTimerSource::instance(),
      [&chain, context](SearchController& controller) {
        // Read on each call, so a language change shows in the next palette that is built.
        const Locale locale = LocalizationScope::localeAt(context.data());
        PageNavigator& navigator = chain.root.navigator();
        SearchPaletteDeps deps{controller, chain.recent, SearchPaletteTexts::load(locale), {}, {}, {}, {}, {}};
        deps.open = [&navigator](SearchOpenRequest request) {
          navigator.dispatchOpen(std::move(request.route), request.newTab, request.background);
        };
        PageActions* actions = chain.root.pageActions();
        // Without page actions or a CreatePage service the handler stays empty.
        if (actions && chain.createPage) {
          deps.createPage = [&chain, actions, context](const QString& title) {
            // The task's own handle keeps the service alive for as long as the task needs it.
            std::shared_ptr<CreatePage> create = chain.createPage;
            auto make = [create, title = title.toStdString()] { return create->call(std::nullopt, title); };
            QPointer<QObject> view = context.data();
            chain.scope.start(actions->runAndOpen(view, make).then([](const std::optional<Page>&) {}), "search");
          };
        }
        deps.loadCollections = [&chain] { return chain.source->liveCollections(); };
        // Goes through the chain at call time, so a later setActions takes effect without a new
        // opener; with none set the list is empty.
        deps.actions = [&chain] { return chain.actions ? chain.actions() : std::vector<kits::TyCommandItem>{}; };
        return deps;
      }});
}

WorkspaceSearch::~WorkspaceSearch() = default;

const SearchPaletteOpener& WorkspaceSearch::opener() const { return *chain_->opener; }

void WorkspaceSearch::setActions(std::function<std::vector<kits::TyCommandItem>()> actions) {
  chain_->actions = std::move(actions);
}

void WorkspaceSearch::open() const {
  // The QPointer turns null when the widget is destroyed, and opening then does nothing.
  if (window_) chain_->opener->open(window_, false);
}

}  // namespace vellumo
