/*
 * Builds what a pane shows for a new tab: a lasting header over one replaceable body. Changes of
 * the sidebar state or of the recent-pages setting lead to rebuild(), which asks NewTabLayout
 * which body fits and replaces the current one only when what it was built from differs. The
 * create buttons start page actions that run detached, while the other controls call back through
 * NewTabInputs. A rebuild that finds no localized texts leaves the page as it is, and showEvent
 * tries again while there is no body.
 */
#include "shell/ui/new_tab_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "diagnostics/ui/telemetry_notice.h"
#include "editor/ui/page_icon_view.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/tessary/ty_platform.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_empty_state.h"
#include "kits/tessary/ui/ty_flow_row.h"
#include "kits/tessary/ui/ty_header_bar.h"
#include "kits/tessary/ui/ty_list_row.h"
#include "kits/tessary/ui/ty_text_field.h"
#include "l10n/app_localizations.h"
#include "l10n/vellumo_core_localizations.h"
#include "pages/guide_page.h"
#include "pages/page_actions.h"
#include "platform/detached_task.h"
#include "ui_services/ui/styled_label.h"
#include "store/pages/create_guide_page.h"
#include "store/pages/page_title.h"

namespace vellumo {

using kits::FwIcons;
using kits::TyButton;
using kits::TyButtonKind;

namespace {

constexpr const char* kNewTabArea = "new_tab";
constexpr int kNewTabIconSize = 16;

// Drops an action's result, giving the plain task that run() starts. The task is taken by value,
// so it lives in this coroutine's frame until the action ends.
QCoro::Task<void> newTabFinished(QCoro::Task<std::optional<Page>> task) { co_await std::move(task); }

// A page's own icon value at 16, or the kind's icon when it has none.
PageIconView* newTabRowIcon(const Page& page) {
  return new PageIconView(QString::fromStdString(page.icon.value_or("")),
                          page.isCollection() ? FwIcons::collection : FwIcons::fileText, kNewTabIconSize,
                          PageIconView::Tint::icon);
}

// The main body's column: its side margins follow its own width, which is
// the width the scroll area makes available.
class NewTabColumn final : public QWidget {
 public:
  NewTabColumn() {
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    // Gives the column its margins before a first resize event arrives.
    place();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    place();
  }

 private:
  void place() {
    const int side = NewTabLayout::sideMargin(width());
    layout()->setContentsMargins(side, NewTabLayout::kTopMargin, side, NewTabLayout::kBottomMargin);
  }
};

void markHeading(QWidget* label, const QString& text) {
  kits::setAccessibleRole(label, QAccessible::Heading);
  kits::setAccessibleLabel(label, text);
}

// Made inside `parent`, so its first colours are those of the window's theme.
TyButton* newTabButton(QWidget* parent, const QString& label, TyButtonKind kind, const char* key,
                       std::function<void()> onPressed) {
  auto* button = new TyButton(label, kind, parent);
  button->setObjectName(QString::fromLatin1(key));
  button->setOnPressed(std::move(onPressed));
  return button;
}

}  // namespace

bool NewTabLayout::workspaceIsEmpty(const SidebarTreeState& state) {
  // The order matters: rows is dereferenced only once the status is ready. A workspace with rows
  // still counts as empty when each of them has a parent and nothing is pinned.
  if (state.status != SidebarStatus::ready || !state.pinned.empty()) return false;
  return std::none_of(state.rows->begin(), state.rows->end(),
                      [](const PageTreeItem& row) { return !row.page.parentUid.has_value(); });
}

NewTabBody NewTabLayout::bodyFor(const SidebarTreeState& state) {
  if (state.status == SidebarStatus::loading) return NewTabBody::none;
  // Both conditions are needed: an empty workspace with a recent visit gets the main body. So does
  // a status that is neither loading nor ready, because workspaceIsEmpty is false for it.
  if (workspaceIsEmpty(state) && state.recent.empty()) return NewTabBody::welcome;
  return NewTabBody::main;
}

int NewTabLayout::sideMargin(int availableWidth) {
  // At 1000 wide the sides are (1000 - 720) / 2 = 140, leaving 720 for the content. At 700 the
  // formula gives -10, so the minimum of 24 applies and the content shrinks to 652. The two meet
  // at 768.
  return std::max(kMinSideMargin, (availableWidth - kMaxContentWidth) / 2);
}

NewTabPage::NewTabPage(NewTabInputs inputs, QWidget* parent)
    : PaneContent(parent), in_(std::move(inputs)), header_(new kits::TyHeaderBar), layout_(new QVBoxLayout(this)) {
  setObjectName(QStringLiteral("new-tab-page"));
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  layout_->addWidget(header_);
  sidebarWatch_ = in_.sidebar.subscribe([this](const SidebarTreeState&) { rebuild(); });
  // Other settings change without touching the body: only a showRecent that differs from the value
  // last built with leads to a rebuild.
  settingsWatch_ = in_.settings.subscribe([this](const AppSettingsState& settings) {
    if (settings.home.showRecent != builtShowRecent_) rebuild();
  });
  rebuild();
}

NewTabPage::~NewTabPage() = default;

void NewTabPage::setToolbar(const PaneToolbar& toolbar) {
  applyPaneToolbar(*header_, toolbar);
  if (!takeFocusRequest(focusSeen_, toolbar, firstToolbar_)) return;
  // Waits for the event loop and picks the target only then, so a body replaced in the meantime is
  // searched as it now stands. With this as the context object, the call is dropped if the page is
  // destroyed first. The none body has no such child, and the focus then stays where it is.
  QTimer::singleShot(0, this, [this] {
    const char* key = shown_ == NewTabBody::welcome ? "workspace-empty-new-page" : "new-tab-search";
    if (auto* target = findChild<QWidget*>(QString::fromLatin1(key))) target->setFocus(Qt::OtherFocusReason);
  });
}

bool NewTabPage::showsRecent() const { return in_.settings.state().home.showRecent; }

void NewTabPage::rebuild() {
  const auto texts = AppLocalizations::maybeOf(this);
  if (!texts) return;  // not in a window with catalogues yet; shown again later
  header_->setTitle(texts->newTabTitle());
  const SidebarTreeState& state = in_.sidebar.state();
  const NewTabBody next = NewTabLayout::bodyFor(state);
  const bool recentShown = showsRecent();
  // The welcome and none bodies depend only on their kind, so sidebar changes that keep the kind
  // leave them alone. The main body also depends on the recent pages and the setting; a changed
  // list rebuilds it even while the section is switched off. Without a body this is false, which
  // forces a build.
  const bool same = body_ && next == shown_ &&
                    (next != NewTabBody::main || (builtRecent_ && RecentPage::samePages(*builtRecent_, state.recent) &&
                                                   builtShowRecent_ == recentShown));
  if (same) return;

  if (body_) {
    body_->hide();
    // Detaching takes the old body out of the layout and out of reach of findChild at once,
    // although its deletion comes later. The new body uses some of the same object names.
    body_->setParent(nullptr);
    body_->deleteLater();  // a button of it may be the sender of the press being handled
  }
  body_ = nullptr;
  scroll_ = nullptr;
  column_ = nullptr;
  welcomeNotice_ = nullptr;
  shown_ = next;
  // A copy, because the next comparison needs the list as it was now, after the sidebar's own has
  // moved on.
  builtRecent_ = state.recent;
  builtShowRecent_ = recentShown;
  // Each part is made inside the page, so it takes the window's theme and
  // texts from the start.
  body_ = next == NewTabBody::main ? new QScrollArea(this) : new QWidget(this);
  layout_->addWidget(body_, 1);
  if (next == NewTabBody::welcome) buildWelcome(body_);
  // The cast relies on the line that made body_: it is a QScrollArea exactly when next is main.
  if (next == NewTabBody::main) buildMain(static_cast<QScrollArea*>(body_));
  placeMargins();
}

QWidget* NewTabPage::telemetryBanner(QWidget* parent) {
  if (!in_.telemetry) return nullptr;
  return new TelemetryNotice(*in_.telemetry, in_.openPrivacySettings, parent);
}

void NewTabPage::buildWelcome(QWidget* body) {
  const AppLocalizations texts = AppLocalizations::of(this);
  body->setObjectName(QStringLiteral("new-tab-welcome"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (QWidget* banner = telemetryBanner(body)) {
    // The notice gets a wrapper of its own so that placeMargins() can indent it to the content
    // width, while the empty state below keeps the full width.
    welcomeNotice_ = new QWidget(body);
    auto* row = new QVBoxLayout(welcomeNotice_);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(banner);
    column->addWidget(welcomeNotice_);
  }
  auto* empty = new kits::TyEmptyState(texts.appTagline(), body);
  empty->setObjectName(QStringLiteral("workspace-empty"));
  QWidget* actionsRow = empty->actionsRow();
  TyButton* newPageButton = newTabButton(actionsRow, texts.newPage(), TyButtonKind::primary,
                                         "workspace-empty-new-page", [this] { newPage(); });
  newPageButton->setIcon(FwIcons::plus);
  // The handler is set only when there is a guide maker. createGuide() dereferences in_.guide
  // without a check and relies on this being its only caller.
  TyButton* guide = newTabButton(actionsRow, texts.createGuidePage(), TyButtonKind::secondary, "workspace-empty-guide",
                                 in_.guide ? std::function<void()>([this] { createGuide(); }) : nullptr);
  empty->setActions({newPageButton,
                     newTabButton(actionsRow, texts.pageInfoCreateCollection(), TyButtonKind::secondary,
                                  "workspace-empty-new-collection", [this] { newCollection(); }),
                     guide});
  column->addWidget(empty, 1);
}

void NewTabPage::buildMain(QScrollArea* scroll) {
  const AppLocalizations texts = AppLocalizations::of(this);
  scroll_ = scroll;
  scroll_->setObjectName(QStringLiteral("new-tab-main"));
  scroll_->setFrameShape(QFrame::NoFrame);
  // Keeps the column as wide as the viewport, so a resize of the pane reaches NewTabColumn, which
  // then works out its side margins. Without it the column would keep its own size.
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setAutoFillBackground(false);
  scroll_->viewport()->setAutoFillBackground(false);
  column_ = new NewTabColumn;
  column_->setObjectName(QStringLiteral("new-tab-column"));
  // The scroll area takes ownership here, which is why the column was made without a parent.
  scroll_->setWidget(column_);
  // The page paints the theme's background under the whole body.
  column_->setAutoFillBackground(false);
  auto* column = static_cast<QVBoxLayout*>(column_->layout());

  auto* title =
      new StyledLabel(texts.newTabTitle(), [](const QObject* c) { return kits::TyText::display(c); }, column_);
  title->setObjectName(QStringLiteral("new-tab-title"));
  markHeading(title, texts.newTabTitle());
  column->addWidget(title);
  column->addSpacing(8);

  const QString shortcut =
      kits::TyShortcutLabel::format(kits::TyShortcut::primary(Qt::Key_N), kits::TyPlatform::of(this));
  auto* hint = new StyledLabel(
      texts.openOrCreatePageHint(shortcut),
      [](const QObject* c) { return kits::TyText::style(c, 14, kits::FwTheme::secondaryTextColor(c)); }, column_);
  hint->setObjectName(QStringLiteral("new-tab-hint"));
  hint->setWordWrap(true);
  column->addWidget(hint);

  if (QWidget* banner = telemetryBanner(column_)) {
    // The space belongs to the banner, so that no gap is left when there is none.
    column->addSpacing(12);
    column->addWidget(banner);
  }
  if (in_.backupReminder) {
    // The reminder brings the space above it: none while it is hidden.
    if (QWidget* reminder = in_.backupReminder()) column->addWidget(reminder);
  }

  column->addSpacing(16);
  auto* search = new kits::TySearchFieldButton(
      texts.searchPageOrActionHint(),
      [this] {
        // The callbacks are optional, and calling an empty std::function throws, hence the check
        // at each press.
        if (in_.openSearch) in_.openSearch();
      },
      column_);
  search->setObjectName(QStringLiteral("new-tab-search"));
  search->setShortcut(kits::TyShortcut::primary(Qt::Key_K));
  column->addWidget(search);

  column->addSpacing(16);
  auto* buttons = new kits::TyFlowRow(8, {}, column_);
  // Buttons that do not fit the width are left to the flow row to arrange, unlike the fixed column
  // around it.
  buttons->setFlushStart(true);
  TyButton* newPageButton = newTabButton(buttons, texts.newPage(), TyButtonKind::primary,
                                         "workspace-empty-new-page", [this] { newPage(); });
  newPageButton->setIcon(FwIcons::plus);
  buttons->add(newPageButton);
  buttons->add(newTabButton(buttons, texts.newCollectionTitle(), TyButtonKind::secondary, "workspace-empty-new-collection",
                            [this] { newCollection(); }));
  column->addWidget(buttons);

  const std::vector<RecentPage>& recent = in_.sidebar.state().recent;
  // The section is left out with its spacing when there is nothing to list or the setting is off.
  // rebuild() compares the same two inputs, so a change of either brings the section in or out.
  if (!recent.empty() && showsRecent()) {
    column->addSpacing(24);
    column->addWidget(buildRecent(recent));
  }
  // Takes up the spare height, so that the content stays at the top of a tall pane.
  column->addStretch(1);
}

QWidget* NewTabPage::buildRecent(const std::vector<RecentPage>& recent) {
  const AppLocalizations texts = AppLocalizations::of(this);
  // The untitled text is what stands in the row for a page without a title of its own.
  const PageTitleTexts titles{.topLevel = {},
                              .untitled = VellumoCoreLocalizations::of(this).untitledPageTitle().toStdString()};
  auto* section = new QWidget(column_);
  section->setObjectName(QStringLiteral("new-tab-recent"));
  auto* column = new QVBoxLayout(section);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);

  auto* head = new QWidget(section);
  auto* headRow = new QHBoxLayout(head);
  headRow->setContentsMargins(0, 0, 0, 4);
  auto* heading = new StyledLabel(
      texts.recentPages(), [](const QObject* c) { return kits::TyText::titleStrong(c); }, head);
  markHeading(heading, texts.recentPages());
  headRow->addWidget(heading, 1);
  headRow->addWidget(newTabButton(head, texts.seeAll(), TyButtonKind::text, "new-tab-recent-see-all", [this] {
    if (in_.openRecent) in_.openRecent();
  }));
  column->addWidget(head);

  for (const RecentPage& entry : recent) {
    const Page& page = entry.page;
    auto* row = new kits::TyListRow(QString::fromStdString(PageTitle::display(page, titles)), section);
    row->setObjectName(QString::fromStdString("new-tab-recent-" + page.uid));
    row->setLeading(newTabRowIcon(page));
    // The page is captured as a copy: the list it comes from belongs to the sidebar state and may
    // be replaced while this row still exists.
    row->setOnTap([this, page] {
      if (in_.openPage) in_.openPage(page);
    });
    // The menu entries are made now, from the page as it is at build time, not when the menu
    // opens.
    if (in_.pageMenu) row->setMenuItems(in_.pageMenu(page));
    column->addWidget(row);
  }
  return section;
}

void NewTabPage::placeMargins() {
  // Only the welcome notice is placed from here. The main body's column follows its own width,
  // which can be less than the page's.
  if (!welcomeNotice_) return;
  const int side = NewTabLayout::sideMargin(width());
  welcomeNotice_->layout()->setContentsMargins(side, 0, side, 0);
}

void NewTabPage::run(QCoro::Task<std::optional<Page>> task) { startDetached(newTabFinished(std::move(task)), kNewTabArea); }

void NewTabPage::newPage() {
  // The guarded pointer becomes null if this page is destroyed while the action is still running,
  // as can happen when its tab closes.
  auto task = in_.actions.newPage(QPointer<QObject>(this));
  run(std::move(task));
}

void NewTabPage::newCollection() {
  // The view name is read in the language in use at the press and passed along as plain text.
  auto task = in_.actions.newCollection(QPointer<QObject>(this), AppLocalizations::of(this).defaultTableViewName().toStdString());
  run(std::move(task));
}

void NewTabPage::createGuide() {
  run(GuidePage::createAndOpen(in_.actions, *in_.guide, QPointer<QObject>(this),
                               VellumoCoreLocalizations::of(this)));
}

void NewTabPage::changeEvent(QEvent* event) {
  PaneContent::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) {
    // The widgets hold texts fetched when they were built, so a new language needs a new body.
    // Clearing body_ is what gets past the comparison in rebuild(), since neither the kind nor the
    // recent pages need have changed. The old body is deleted later, from the event loop.
    if (body_) body_->deleteLater();
    body_ = nullptr;
    rebuild();
  }
}

void NewTabPage::showEvent(QShowEvent* event) {
  PaneContent::showEvent(event);
  // Makes up for a rebuild that returned early because the texts were not available, for instance
  // in the constructor.
  if (!body_) rebuild();
  placeMargins();
}

void NewTabPage::paintEvent(QPaintEvent*) {
  // Fills the whole page, since the scroll area, its viewport and the column leave their
  // backgrounds unpainted. The theme is looked up at each paint, so no colour is stored that could
  // go stale.
  QPainter painter(this);
  painter.fillRect(rect(), kits::FwTheme::of(this).background.toQColor());
}

void NewTabPage::resizeEvent(QResizeEvent* event) {
  PaneContent::resizeEvent(event);
  placeMargins();
}

}  // namespace vellumo
