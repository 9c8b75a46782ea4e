/*
 * Assembles the main window's screen and keeps it in step with the tabs and the layout. The
 * constructor builds the widgets once; rebuild() then pushes the current state into the strip,
 * panes, inspector, columns, keys and menus. Callbacks from those widgets change the controllers,
 * whose subscriptions lead back to rebuild(). A change of the tabs also runs onTabsChanged(),
 * which comes after the rebuild. The background tasks for opening pages and closing editors run in
 * scope_, which the destructor ends first.
 */
#include "shell/ui/workspace_shell_screen.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/ty_platform.h"
#include "kits/tessary/ui/ty_menu_bar.h"
#include "kits/tessary/workspace/ui/ty_side_panel_layout.h"
#include "kits/tessary/workspace/ui/ty_tab_strip.h"
#include "l10n/localization_scope.h"
#include "shell/desktop_layout_controller.h"
#include "shell/main_window_bridge.h"
#include "shell/page_navigator.h"
#include "shell/tabs_controller.h"
#include "shell/ui/hidden_editors.h"
#include "shell/ui/pane_toolbars.h"
#include "shell/ui/shell_texts_at.h"
#include "shell/ui/workspace_key_bindings.h"
#include "shell/ui/workspace_pane_area.h"
#include "shell/ui/workspace_pane_host.h"
#include "shell/ui/workspace_tab_items.h"
#include "shell/workspace_actions.h"
#include "shell/workspace_menu_bar.h"
#include "shell/workspace_shortcuts.h"
#include "shell/workspace_titles.h"

namespace vellumo {
namespace {

// The tab strip's items share its width less the plus button.
constexpr double kMinTabWidth = 120;
constexpr double kMaxTabWidth = 220;

std::string languageAt(const QObject* context) {
  const LocalizationScope* scope = LocalizationScope::find(context);
  return scope ? scope->locale().toString() : std::string();
}

// Empty until the tabs are loaded, even if the state already names an active tab.
std::optional<TabRoute> activeRoute(const TabsState& tabs) {
  const WorkspaceTab* tab = tabs.loaded ? tabs.activeTab() : nullptr;
  return tab ? std::optional<TabRoute>(tab->currentRoute()) : std::nullopt;
}

}  // namespace

WorkspaceShellScreen::WorkspaceShellScreen(WorkspaceShellDeps deps, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)) {
  setObjectName(QStringLiteral("workspace-shell"));
  // Captures the controller itself rather than the screen, so the callback depends only on an
  // object that outlives it.
  const auto send = [&tabs = deps_.tabs](const TabsEvent& event) { tabs.send(event); };

  auto* centre = new QWidget;
  centre->setObjectName(QStringLiteral("workspace-centre"));
  auto* centreColumn = new QVBoxLayout(centre);
  centreColumn->setContentsMargins(0, 0, 0, 0);
  centreColumn->setSpacing(0);
  strip_ = new kits::TyTabStrip(centre);
  strip_->setObjectName(QStringLiteral("workspace-tabs"));
  strip_->setTabWidths(kMinTabWidth, kMaxTabWidth);
  centreColumn->addWidget(strip_);
  panes_ = new WorkspacePaneArea({deps_.screens, deps_.navigator, send}, centre);
  centreColumn->addWidget(panes_, 1);

  DesktopLayoutController& layout = deps_.layout;
  InspectorCallbacks callbacks;
  callbacks.close = [&layout] { layout.toggleInspector(); };
  callbacks.setTab = [&layout](int tab) { layout.setInspectorTab(tab); };
  callbacks.openPage = [this](const std::string& uid, bool newTab) {
    // The scope owns the running task, so the screen can go while a page is still opening.
    scope_.start(deps_.navigator.open(uid, newTab, newTab), "workspace_open");
  };
  inspector_ = new WorkspaceInspectorColumn(deps_.inspector, std::move(callbacks));
  // The columns are always given a sidebar widget, so a missing one is replaced by an empty one.
  QWidget* sidebar = deps_.sidebar ? deps_.sidebar : new QWidget;

  columns_ = new kits::TySidePanelLayout(sidebar, centre, inspector_, {});
  columns_->setObjectName(QStringLiteral("workspace-columns"));
  columns_->setOnSidebarWidthChanged([&layout](double width) { layout.setSidebarWidth(width); });
  columns_->setOnInspectorWidthChanged([&layout](double width) { layout.setInspectorWidth(width); });
  columns_->setOnSidebarVisibleChanged([&layout](bool visible) { layout.setSidebarVisible(visible); });
  columns_->setOnInspectorVisibleChanged([&layout](bool visible) { layout.setInspectorVisible(visible); });

  const bool apple = kits::TyPlatform::isApple(this);
  QWidget* body = columns_;
  // Apple platforms show the menus in the system's bar.
  if (!apple) {
    menuBar_ = new kits::TyMenuBar;
    menuBar_->setObjectName(QStringLiteral("workspace-menu-bar"));
    body = kits::TyMenuBar::wrap(menuBar_, columns_);
  }
  auto* outer = new QVBoxLayout(this);
  // The padding applies only to a hidden title bar off Apple platforms: 28 at the top there, 0 in
  // the other three cases.
  outer->setContentsMargins(0, deps_.titleBarHidden && !apple ? kHiddenTitleBarPadding : 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(body);

  keys_ = new WorkspaceKeyBindings(this, WorkspaceShell::shortcutMap(apple), apple);

  tabsWatch_ = deps_.tabs.subscribe([this](const TabsState& tabs) {
    // The comparison is with the state of the last build, not the last one published, so skipped
    // changes do not move the base.
    if (builtFrom_ && tabs.sameButChangeTimes(*builtFrom_)) return;
    rebuild();
    onTabsChanged();
  });
  layoutWatch_ = deps_.layout.subscribe([this](const DesktopLayout&) { rebuild(); });
  // The first build and its follow-up work use the state that is already there, without waiting
  // for either controller to publish.
  rebuild();
  onTabsChanged();
}

WorkspaceShellScreen::~WorkspaceShellScreen() {
  // Ends the tasks while the members and dependencies they use are still alive.
  scope_.end();
}

ShellTexts WorkspaceShellScreen::texts() const { return shellTextsAt(this); }

void WorkspaceShellScreen::rebuild() {
  // A widget set below may call back into a controller, which would publish and enter here again.
  // The flag turns such a nested call into a no-op instead of a recursion.
  if (building_) return;
  building_ = true;
  const ShellTexts shellTexts = texts();
  const TabsState& tabs = deps_.tabs.state();
  // A copy, because the controller's state moves on and the next change must be compared with what
  // was built.
  builtFrom_ = tabs;
  const DesktopLayout& layout = deps_.layout.layout();

  WorkspaceToggles toggles{layout.sidebarVisible, layout.inspectorVisible,
                           [this] { deps_.layout.toggleSidebar(); }, [this] { deps_.layout.toggleInspector(); },
                           languageAt(this)};
  const PaneToolbar shared = PaneToolbars::shared(toggles);

  strip_->setTabs(WorkspaceTabItems::items(tabs, shellTexts),
                  tabs.activeTabId ? std::optional<QString>(QString::fromStdString(*tabs.activeTabId))
                                   : std::nullopt);
  strip_->setActions(WorkspaceTabItems::actions(
      tabs, shellTexts, deps_.navigator, [this](const TabsEvent& event) { deps_.tabs.send(event); }));
  // Room for the window buttons is needed only when the strip reaches the window's left edge on
  // macOS: no system title bar and no visible sidebar beside it.
  const bool roomForButtons = !layout.sidebarVisible && deps_.titleBarHidden &&
                              kits::TyPlatform::of(this) == kits::FwTargetPlatform::macOS;
  // The strip deletes a leading view it is no longer given.
  if (roomForButtons && !windowButtonsRoom_) {
    windowButtonsRoom_ = new QWidget;
    windowButtonsRoom_->setObjectName(QStringLiteral("workspace-window-buttons-room"));
    windowButtonsRoom_->setFixedWidth(kWindowButtonsRoom);
  }
  // Cleared before setLeading() gives the strip an empty list and the strip deletes the widget;
  // the next time room is needed a new one is made.
  if (!roomForButtons) windowButtonsRoom_ = nullptr;
  strip_->setLeading(roomForButtons ? std::vector<QWidget*>{windowButtonsRoom_.data()} : std::vector<QWidget*>{});

  panes_->show(tabs, shared, deps_.focusRequests ? deps_.focusRequests() : std::map<std::string, int>{},
               shellTexts);

  // The inspector and the sidebar callback get the same route, so both describe the same page.
  const std::optional<TabRoute> current = activeRoute(tabs);
  inspector_->show(current, layout.inspectorTab);
  if (deps_.currentRouteChanged) deps_.currentRouteChanged(current);

  kits::TySidePanelParams params;
  params.sidebarWidth = layout.sidebarWidth;
  params.sidebarVisible = layout.sidebarVisible;
  params.inspectorWidth = layout.inspectorWidth;
  params.inspectorVisible = layout.inspectorVisible;
  params.minContentWidth = kMinCentreWidth;
  params.inspectorBreakpoint = kWideWindow;
  columns_->setParams(params);

  // Last, while building_ is still set: a commandsChanged() that arrives during the build is
  // dropped, and this call reads the commands anew.
  applyCommands(shellTexts);
  building_ = false;
}

void WorkspaceShellScreen::commandsChanged() {
  if (!building_) applyCommands(texts());
}

void WorkspaceShellScreen::applyCommands(const ShellTexts& shellTexts) {
  // Without a source of commands the keys are unbound and the menus are left as they are.
  if (!deps_.actions) {
    keys_->setHandlers({});
    return;
  }
  const DesktopLayout& layout = deps_.layout.layout();
  // Read once, so that keys and menus agree on the lock.
  const bool isLocked = locked();
  const WorkspaceActions actions = deps_.actions();
  keys_->setHandlers(WorkspaceShell::actionMap(actions, isLocked));
  if (menuBar_) {
    menuBar_->setMenus(WorkspaceShell::menuBar(shellTexts, actions, layout.inspectorVisible, isLocked,
                                               layout.sidebarVisible, kits::TyPlatform::isApple(this)));
  }
}

// tabsChanged runs last and finds the title already set; the closing of editors has been started
// by then but may still be running.
void WorkspaceShellScreen::onTabsChanged() {
  updateWindowTitle(texts());
  closeHiddenEditors();
  if (deps_.tabsChanged) deps_.tabsChanged();
}

void WorkspaceShellScreen::updateWindowTitle(const ShellTexts& shellTexts) {
  if (deps_.window) deps_.window->setTitle(WorkspaceShell::windowTitle(deps_.tabs.state(), shellTexts));
}

void WorkspaceShellScreen::closeHiddenEditors() {
  if (!deps_.editors) return;
  scope_.start(HiddenEditors::close(*deps_.editors, deps_.tabs.state()), "workspace_close_editors");
}

void WorkspaceShellScreen::focusPane(const std::string& paneId) {
  // The host passes the focus on to its screen through its focus proxy. A pane outside the active
  // tab has no host here and the call does nothing.
  if (WorkspacePaneHost* host = panes_->host(paneId)) host->setFocus(Qt::OtherFocusReason);
}

int WorkspaceShellScreen::activeShortcuts() const { return keys_->enabledCount(); }

void WorkspaceShellScreen::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) {
    rebuild();
    // rebuild() does not touch the window title, so a new language has to set it separately.
    updateWindowTitle(texts());
  }
}

void WorkspaceShellScreen::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kits::FwTheme::of(this).background.toQColor());
}

}  // namespace vellumo
