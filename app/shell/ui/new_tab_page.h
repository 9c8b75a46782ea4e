// NewTabPage: what a pane shows for a new tab, and what the workspace shows
// when nothing is open.
//
//   NewTabInputs in{.sidebar = tree, .settings = settingsModel, .actions = pageActions};
//   in.openPage = [&](const Page& p) { navigator.openPage(p); };
//   in.openSearch = [&] { palette.open(); };
//   auto* page = new NewTabPage(std::move(in), pane);
//   page->setToolbar(toolbar);
//
// A header bar titled "New Tab" with the pane toolbar's controls (never its
// decoration), over one of three bodies chosen from the sidebar state:
// nothing while the sidebar is loading; the welcome (the crash-report
// notice and an empty state with the create buttons and the guide) while
// the workspace holds no top-level or pinned page and nothing was visited;
// otherwise the main body: title, hint, notices, the search box, the create
// buttons and, when the home settings ask for it, the recent pages. The
// body is laid out again on every change of the sidebar state or of the
// recent-pages setting; its content is at most 720 wide, centred, with at
// least 24 on each side.
//
// UI thread only.
#pragma once

#include <QCoroTask>

#include <functional>
#include <vector>

#include "kits/tessary/ty_menu_entry.h"
#include "pages/sidebar_tree_state.h"
#include "platform/state_holder.h"
#include "platform/subscription.h"
#include "settings/app_settings_state.h"
#include "ui_services/ui/pane_toolbar.h"
#include "store/pages/page.h"

class QScrollArea;
class QVBoxLayout;

namespace vellumo {

namespace kits {
class TyHeaderBar;
}
class CreateGuidePage;
class PageActions;
class TelemetryNoticeModel;

// What the page reads and reaches, from the workspace screen above it. The
// references and pointers are borrowed and must outlive the page.
struct NewTabInputs {
  // The sidebar's state holder (status, tree, pinned and recent pages).
  StateHolder<SidebarTreeState>& sidebar;
  // The app settings; "home_show_recent" decides the recent section.
  StateHolder<AppSettingsState>& settings;
  PageActions& actions;
  // Opens a page in the current pane (the navigator's openPage).
  std::function<void(const Page&)> openPage;
  // Opens the list of recent pages (the navigator's open of the recent route).
  std::function<void()> openRecent;
  // Opens the quick-search palette.
  std::function<void()> openSearch;
  // The page menu of a list row (origin `list`); none: rows have no menu.
  std::function<std::vector<kits::TyMenuEntry>(const Page&)> pageMenu;
  // Makes the guide page; none: the guide button is disabled.
  CreateGuidePage* guide = nullptr;
  // The crash-report consent banner's model; none: no banner.
  TelemetryNoticeModel* telemetry = nullptr;
  std::function<void()> openPrivacySettings;
  // Makes the backup reminder banner for a body that shows one; none while
  // the program has no backup reminder.
  std::function<QWidget*()> backupReminder;
};

enum class NewTabBody { none, welcome, main };

struct NewTabLayout {
  static constexpr int kMaxContentWidth = 720;
  static constexpr int kMinSideMargin = 24;
  static constexpr int kTopMargin = 32, kBottomMargin = 24;

  // Ready, with no top-level and no pinned page.
  static bool workspaceIsEmpty(const SidebarTreeState& state);
  static NewTabBody bodyFor(const SidebarTreeState& state);
  // (available − 720) / 2, but at least 24.
  static int sideMargin(int availableWidth);
};

class NewTabPage final : public PaneContent {
 public:
  explicit NewTabPage(NewTabInputs inputs, QWidget* parent = nullptr);
  ~NewTabPage() override;

  void setToolbar(const PaneToolbar& toolbar) override;

  NewTabBody body() const { return shown_; }
  kits::TyHeaderBar* header() const { return header_; }
  // The main body's content column (for its margins), else null.
  QWidget* mainColumn() const { return column_; }

 protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void rebuild();
  void buildWelcome(QWidget* body);
  void buildMain(QScrollArea* scroll);
  QWidget* buildRecent(const std::vector<RecentPage>& recent);
  QWidget* telemetryBanner(QWidget* parent);
  void placeMargins();
  bool showsRecent() const;

  // Runs a page action whose result the page does not need.
  void run(QCoro::Task<std::optional<Page>> task);
  void newPage();
  void newCollection();
  void createGuide();

  NewTabInputs in_;
  kits::TyHeaderBar* header_;
  QVBoxLayout* layout_;
  QWidget* body_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* column_ = nullptr;
  QWidget* welcomeNotice_ = nullptr;
  NewTabBody shown_ = NewTabBody::none;
  // What the shown body was built from: rebuilt only when it differs.
  std::optional<std::vector<RecentPage>> builtRecent_;
  bool builtShowRecent_ = true;
  QString builtLanguage_;
  int focusSeen_ = 0;
  bool firstToolbar_ = true;
  Subscription sidebarWatch_, settingsWatch_;
};

}  // namespace vellumo
