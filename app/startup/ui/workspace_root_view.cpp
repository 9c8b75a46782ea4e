/*
 * Puts the workspace together and takes it apart. The constructor fills the command table,
 * registers the screens and creates the exports, then builds the visible shell, either at once
 * over a layout it was given or from a task once the stored one has loaded. Until then the view is
 * an empty painted surface, so callbacks made early look up the shell, the layout and the exports
 * when they run instead of capturing them. The shell borrows from these members, which is why the
 * destructor removes it before they go.
 */
#include "startup/ui/workspace_root_view.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "attachments/attachment_files.h"
#include "backup/ui/data_tools_controller.h"
#include "log/app_folders.h"
#include "editor/engine/open_editor_cache.h"
#include "export/ui/export_command_set.h"
#include "kits/fenwyk/fw_theme.h"
#include "pages/page_actions.h"
#include "pages/ui/sidebar_tree.h"
#include "platform/clock.h"
#include "platform/timer_source.h"
#include "store/engine/app_database.h"
#include "ui_services/action_host.h"
#include "ui_services/notice.h"
#include "shell/desktop_layout_controller.h"
#include "shell/tabs_controller.h"
#include "shell/ui/pane_screens.h"
#include "shell/ui/qt_main_window_bridge.h"
#include "shell/ui/shell_texts_at.h"
#include "shell/workspace_menu_bar.h"
#include "shell/ui/workspace_shell_screen.h"
#include "kits/tessary/ui/ty_menu_bar.h"
#include "store/pages/create_guide_page.h"
#include "shell/window_close_guard.h"
#include "shell/window_prefs_store.h"
#include "search/ui/search_palette_opener.h"
#include "shell/ui/workspace_command_bindings.h"
#include "startup/ui/app_root_view.h"
#include "startup/ui/focused_page_editor.h"
#include "startup/ui/page_editor_view_commands.h"
#include "startup/ui/data_tools_registration.h"
#include "startup/ui/settings_dialog_launcher.h"
#include "startup/ui/workspace_help_commands.h"
#include "startup/ui/workspace_page_commands.h"
#include "startup/ui/workspace_screens.h"
#include "startup/ui/workspace_search.h"
#include "startup/ui/workspace_account_button.h"
#include "startup/ui/workspace_sidebar.h"
#include "startup/workspace_root_state.h"

namespace vellumo {
namespace {

// The pages shown keep their reading positions: no screen goes away before
// the program ends.
QCoro::Task<bool> flushEditors(std::shared_ptr<OpenEditorCache> editors) {
  // Positions are saved before the flush, and only the flush decides the answer. The editors are a
  // by-value parameter, so the coroutine keeps them alive across both waits.
  auto positions = editors->saveShownReadingPositions();
  co_await std::move(positions);
  auto flushing = editors->flushAll();
  co_return co_await std::move(flushing);
}

// The export commands over the database file, the staging and attachments
// folders, the clock, the notices and the open editors.
std::unique_ptr<ExportCommandSet> exportCommandsFrom(const WorkspaceRootView::Services& services) {
  // With a support folder of /data, staging is /data/tmp and the attachments folder sits beside
  // it. The database file is read once here, so the set keeps the file that was current when the
  // view was made.
  const std::filesystem::path support = services.folders()->supportFolder();
  ExportCommandSet::Parts parts{
      {services.database()->file(), support / "tmp", support / AttachmentFiles::kFolder},
      services.clock(),
      services.host(),
      services.editors()};
  return std::make_unique<ExportCommandSet>(std::move(parts));
}

}  // namespace

// The initialisers rely on the declaration order: state_ reads services_ after `composed` was
// moved into it, and a close guard of the view's own is made over the bridge created just before.
// The body must use services_, since `composed` is already emptied.
WorkspaceRootView::WorkspaceRootView(Services composed, const ProgramPieces& pieces,
                                     DesktopLayoutController* given, QWidget* parent)
    : QWidget(parent),
      services_(std::move(composed)),
      state_(std::make_unique<WorkspaceRootState>(services_.state)),
      window_(std::make_unique<QtMainWindowBridge>(parent ? parent->window() : nullptr)),
      closeGuard_(pieces.closeGuard ? pieces.closeGuard : std::make_shared<WindowCloseGuard>(*window_)),
      screens_(std::make_unique<PaneScreens>()),
      inspector_(std::make_unique<InspectorSlot>()) {
  setObjectName(QStringLiteral("workspace-root"));
  // Closing waits for every open page's last changes; a page that cannot
  // save keeps the window open until the person decides.
  const Services& services = services_;
  // The guard captures the editors and not the view. Its id is kept because a close guard shared
  // with the program can outlive this screen, and the destructor removes the entry by that id.
  editorsGuard_ = closeGuard_->addGuard([editors = services.editors()] { return flushEditors(editors); });
  search_ = std::make_unique<WorkspaceSearch>(services.search, *state_, this);
  std::function<std::filesystem::path()> logsFolder = [folders = services.folders()] { return folders->logs(); };
  // The screens below and later the sidebar copy commands_.openSearch out of the table, so the
  // bindings have to be in place before either of them is set up.
  WorkspaceCommandBindings::bind(commands_, {this, &search_->opener(), [] { return false; }, logsFolder, {}});
  // A sign-out may end after this view went (the settings dialog outlived it).
  const std::function<void()> reopenCurrentTab = [view = QPointer<WorkspaceRootView>(this)] {
    if (view) view->state_->reopenCurrentTab();
  };
  // These are addresses of the view's own members. `services` refers to services_, so the settings
  // pointer stays valid for as long as the view does.
  const SettingsDialogLauncher::Inputs settings{this,      &services.settings, AppRootView::stateAbove(this),
                                                &state_->sidebar(), &commands_, &scope_, reopenCurrentTab,
                                                pieces.restore.undo};
  commands_.settings = SettingsDialogLauncher::opener(settings, SettingsSectionId::appearance);
  accountButton_ = WorkspaceAccountButton::build(services.account,
                                                 SettingsDialogLauncher::opener(settings, SettingsSectionId::account),
                                                 commands_.settings, reopenCurrentTab, this);
  if (accountButton_) accountButton_->hide();
  // desktop_ and exports_ are both still null here. The lambdas read them through `this` when
  // called, so a collection export needs the constructor to have passed the line that sets
  // exports_.
  WorkspaceScreens::install(*screens_, *inspector_,
                            {services.screens, *state_, this, commands_.openSearch, [this] { return desktop_; },
                             SettingsDialogLauncher::opener(settings, SettingsSectionId::privacy),
                             SettingsDialogLauncher::backupReminder(settings),
                             [this](QWidget* context, const Page& collection) {
                               exports_->commands().startCollectionExport(context, collection);
                             }});
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  if (PageActions* actions = state_->pageActions()) {
    // newPage() uses the page actions without checking for them, so the command is set only where
    // they exist.
    commands_.newPage = [this] { scope_.start(newPage(), "workspace_new_page"); };
    WorkspacePageCommands::bind(commands_, *actions, scope_, this);
  }
  DataToolsRegistration::bindCommands(commands_, services.dataTools, this, scope_);
  // A backup handed over by the desktop goes the same way as File › Restore
  // Backup…, so that it waits for a running backup like the menu's.
  state_->setOfferRestore([this](const QString& path) {
    auto tools = services_.dataTools();
    scope_.start(tools->restore(this, std::filesystem::path(path.toStdString())), "restore");
  });
  exports_ = exportCommandsFrom(services);
  commands_.exportAll = [this] { exports_->commands().startWorkspaceExport(this); };
  commands_.exportPage = [this](const Page& page) { exports_->commands().startPageExport(this, page); };
  WorkspaceHelpCommands::bind(
      commands_, {this, AppRootView::stateAbove(this), state_->pageActions(),
                  services.guide(), &scope_});
  // The menus act on the page editor that last had the focus; opening the
  // menu bar does not take that from it.
  const auto inMenuBar = [this](const QWidget* widget) {
    return shell_ && shell_->menuBar() && shell_->menuBar()->isAncestorOf(widget);
  };
  // The app root holds the followed editor in its slot too, and asks its
  // own keys first.
  focusedEditor_ = new FocusedPageEditor(*this, inMenuBar, [this] {
    if (!focusedEditor_) return;
    if (AppRootState* root = AppRootView::stateAbove(this)) root->setActiveEditor(focusedEditor_->table());
    if (shell_) shell_->commandsChanged();
  });
  // Without a given layout, the timers and preferences must be set before the task starts, as
  // loadLayout() dereferences both. shell() answers null until that task has reached build().
  if (given) {
    build(*given);
  } else {
    timers_ = std::make_unique<QtTimerSource>();
    prefs_ = services.windowPrefs();
    scope_.start(loadLayout(), "workspace_layout");
  }
}

// The order matters: the root is told to drop the editor's table while that table still exists,
// then the follower goes, then the close guard entry and the running tasks. The shell is deleted
// by hand because Qt would delete it as a child only in the QWidget destructor, after state_,
// screens_ and ownLayout_ are gone. If the layout never loaded, the pointer is null and the delete
// does nothing.
WorkspaceRootView::~WorkspaceRootView() {
  // The editors go with the screen: nothing follows them from here on.
  if (AppRootState* root = AppRootView::stateAbove(this)) root->clearActiveEditor(focusedEditor_->table());
  delete focusedEditor_;
  focusedEditor_ = nullptr;
  if (editorsGuard_) closeGuard_->removeGuard(*editorsGuard_);
  scope_.end();
  // The screen goes before what it borrows.
  delete shell_.data();
}

WorkspaceShellScreen* WorkspaceRootView::shell() const { return shell_; }

QCoro::Task<void> WorkspaceRootView::loadLayout() {
  DesktopLayout stored = co_await scope_.await([&] { return prefs_->load(); });
  // The controller is built over prefs_ and timers_. It is declared after them in the class, so it
  // is destroyed before them.
  ownLayout_ = std::make_unique<DesktopLayoutController>(stored, *prefs_, *timers_);
  build(*ownLayout_);
}

QCoro::Task<void> WorkspaceRootView::newPage() {
  // The pointer lives in the coroutine's frame, so the lambda's reference to it holds across the
  // wait, and it reads null once the view has gone.
  QPointer<QObject> view = this;
  co_await scope_.await([&] { return state_->pageActions()->newPage(view); });
}

// Runs once for a view, after the constructor has filled commands_. The steps depend on each
// other: the sidebar goes into the shell's parts, search copies the action builder out of them,
// and only then are they moved into the shell.
void WorkspaceRootView::build(DesktopLayoutController& desktop) {
  desktop_ = &desktop;
  WorkspaceSidebar::Commands sidebarCommands;
  sidebarCommands.newPage = commands_.newPage;
  sidebarCommands.search = commands_.openSearch;
  // Looked up at each call, unlike newPage and search above, which are copied as they stand now.
  sidebarCommands.newCollection = [this] {
    if (commands_.newCollection) commands_.newCollection(std::nullopt);
  };
  if (PageActions* actions = state_->pageActions()) {
    sidebarCommands.moveTo = [this, actions](const Page& page) {
      scope_.start(actions->moveTo(this, page).then([](bool) {}), "move");
    };
    sidebarCommands.newSubpage = [this, actions](const Page& page) {
      scope_.start(actions->newSubpage(this, page).then([](const std::optional<Page>&) {}), "pages");
    };
  }
  if (accountButton_) accountButton_->show();
  SidebarTree* sidebar = WorkspaceSidebar::build(*state_, sidebarCommands, accountButton_, this);
  sidebar_ = sidebar;

  WorkspaceRootState& state = *state_;
  WorkspaceShellDeps deps{state.tabs(), state.navigator(), desktop, *screens_};
  deps.window = window_.get();
  deps.editors = state.editors();
  deps.inspector = *inspector_;
  deps.sidebar = sidebar;
  // The route callback is held by the shell while the sidebar is a widget with its own lifetime,
  // so it is followed weakly.
  QPointer<SidebarTree> marked = sidebar;
  deps.currentRouteChanged = [marked](const std::optional<TabRoute>& route) {
    if (marked) WorkspaceSidebar::showCurrent(*marked, route);
  };
  deps.locked = [] { return false; };
  // Builds a fresh context at each call, so the actions reflect the tabs, focus and open editors
  // of that moment. The context only points at the local `editor`, so it must not be kept beyond
  // this call. With no current page, currentHasOpenEditor is false.
  deps.actions = [this, &state, &desktop] {
    WorkspaceContext context{state.tabs().state(), state.tabs(), desktop, *closeGuard_, *window_, state.navigator(),
                             commands_};
    const std::optional<FocusedEditor> editor = focusedEditor_ ? focusedEditor_->current() : std::nullopt;
    context.focusedEditor = editor ? &*editor : nullptr;
    const std::optional<Page> item = context.currentItem();
    context.currentHasOpenEditor = exports_ && item && exports_->hasOpenEditor(item->uid);
    return WorkspaceActions::build(context);
  };
  // Takes its copy of deps.actions before deps is moved into the shell below; after the move there
  // may be nothing left to copy.
  search_->setActions([this, &desktop, build = deps.actions] {
    return WorkspaceShell::actions(shellTextsAt(this), build(), desktop.layout().sidebarVisible, false);
  });
  shell_ = new WorkspaceShellScreen(std::move(deps), this);
  layout()->addWidget(shell_);
  // When the layout was loaded from the store, the view may already be on screen, and a child
  // added to a visible parent does not appear at once without this.
  shell_->show();
  state.setShown(true);
}

void WorkspaceRootView::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Before build() there is no sidebar, and it is then made in the language of that time.
  if (event->type() == QEvent::LanguageChange && sidebar_) WorkspaceSidebar::retranslate(*sidebar_, this);
}

void WorkspaceRootView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The theme is looked up at each paint, so a repaint after a theme change takes the new colour.
  // This is also what shows while the stored layout loads.
  painter.fillRect(rect(), kits::FwTheme::of(this).background.toQColor());
}

}  // namespace vellumo
