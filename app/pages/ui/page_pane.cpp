/*
 * Puts one page on show in a workspace pane and keeps it in step with its surroundings. Two
 * sources report in, the page row's view state and the editor's opening state; both end in
 * showBody, which picks the blank, not-found, open-failed or page view. The page screen is built
 * the first time a ready page and an editor controller exist together, and is kept until the
 * destructor. The editor state is driven through routes and reaches back through hooks, for
 * instance to reveal a block or focus the title. Because callbacks can arrive late, closing
 * follows a fixed order and sets closed_ first.
 */
#include "pages/ui/page_pane.h"

#include <utility>

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "attachments/attachment_importer.h"
#include "attachments/download_attachment.h"
#include "attachments/sources/import_sources.h"
#include "attachments/sources/page_attachment_importer.h"
#include "attachments/ui/attachment_block_view.h"
#include "attachments/ui/qt_file_panels.h"
#include "editor/engine/open_editor_cache.h"
#include "editor/input/system_clipboard.h"
#include "editor/input/suggestions/page_suggestions.h"
#include "editor/ui/editor_viewport.h"
#include "editor/ui/page_editor_view.h"
#include "kits/fenwyk/app_theme.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_header_bar.h"
#include "l10n/locale.h"
#include "pages/mention_actions.h"
#include "pages/page_title_saver.h"
#include "pages/toc_open_pages.h"
#include "pages/ui/mention_hover.h"
#include "pages/ui/page_header_actions.h"
#include "pages/ui/page_list_panes.h"
#include "platform/clock.h"
#include "ui_services/notice.h"
#include "store/pages/create_page.h"
#include "store/pages/page_preview_text.h"

namespace vellumo {

namespace {

// Free coroutines, so that what they use lives in their own frames.
QCoro::Task<std::vector<PageSuggestion>> suggestPages(std::shared_ptr<PageSuggestions> suggestions, QString query,
                                                      std::string currentPageUid) {
  co_return co_await suggestions->call(std::move(query), std::move(currentPageUid));
}

QCoro::Task<bool> loadPageTitles(std::shared_ptr<OpenEditorCache> cache, std::weak_ptr<OpenEditor> editor,
                                 std::vector<std::string> uids) {
  // The lock is taken before the load starts, so the editor stays alive while its titles are read;
  // an editor that is already gone gives false and the cache is not asked.
  auto held = editor.lock();
  if (!held) co_return false;
  co_return co_await cache->loadLinkedPages(std::move(held), std::move(uids));
}

// The title a mention of `uid` shows: unknown pages are untitled, known but
// gone or trashed ones have none.
BlockClipboard::TitleLookup linkedTitleOf(std::weak_ptr<OpenEditor> open) {
  return [open = std::move(open)](const std::string& uid) -> std::optional<std::string> {
    const auto held = open.lock();
    // With the editor gone a uid counts as unknown and gets an empty title, not nullopt, which
    // would say that the page itself is gone.
    if (!held) return std::string();
    const auto it = held->linkedPages.find(uid);
    // The map's values are optional themselves: an absent uid gives "", one stored without a title
    // gives nullopt, and one stored as "Plan" gives "Plan".
    return it == held->linkedPages.end() ? std::optional<std::string>(std::string()) : it->second;
  };
}

QCoro::Task<bool> flushEditor(std::weak_ptr<OpenEditor> editor) {
  auto held = editor.lock();
  // An editor that is gone counts as flushed. Otherwise held keeps it alive in this frame until
  // the flush has ended.
  if (!held) co_return true;
  co_return co_await held->flush();
}

QCoro::Task<PagePreview> loadPagePreview(std::shared_ptr<PagePreviewText> previews, std::string uid) {
  // Without a preview source the answer carries the uid alone and leaves the other fields at their
  // defaults.
  if (!previews) co_return PagePreview{.uid = uid};
  co_return co_await previews->call(std::move(uid));
}

QCoro::Task<std::optional<std::string>> createLinkedPage(std::shared_ptr<CreatePage> create, QString title,
                                                         std::optional<std::string> parentUid,
                                                         std::function<void()> failed) {
  try {
    // The title is trimmed first: "  Plan " creates "Plan", and one made of spaces creates a page
    // with an empty title.
    const Page page = co_await create->call(std::move(parentUid), title.trimmed().toStdString());
    co_return page.uid;
  } catch (const std::exception&) {
    // A failure is told through the callback and then ends as nullopt, so the caller gets an empty
    // result instead of an exception.
    if (failed) failed();
  }
  co_return std::nullopt;
}

}  // namespace

namespace {

// Passed along with the tasks the pane starts in scope_; the load of the contents set passes
// "sidebar" instead.
constexpr const char* kPagePaneArea = "page_view";

// The editor's text size and to-do box size settings as the page editor
// draws them: a factor on every font size, and the box's side.
double textScaleOf(EditorTextSize size) { return editorTextScale(size); }

double boxSizeOf(TodoBoxSize size) {
  switch (size) {
    case TodoBoxSize::small: return 16;
    case TodoBoxSize::medium: return 18;
    case TodoBoxSize::large: return 20;
  }
  // Reached only by a value outside the three cases, which gets the same box as large.
  return 20;
}

// Starts from a default config each time, so the fields other than these two hold their defaults
// in whatever the screen is given, at building and after a settings change alike.
PageEditorConfig editorConfigOf(const EditorSettings& settings) {
  PageEditorConfig config;
  config.textScale = textScaleOf(settings.textSize);
  config.boxSize = boxSizeOf(settings.todoBoxSize);
  return config;
}

// The cover dialogs' texts in the pane's language.
PageHeaderTexts headerTextsOf(const AppLocalizations& app) {
  PageHeaderTexts texts;
  texts.imagesGroup = app.imagesLabel();
  texts.coverColorTitle = app.coverColor();
  texts.useThisColor = app.useThisColor();
  texts.colorDialogHint = app.colorPickerHelp();
  texts.picker.hint = app.coverDialogHint();
  texts.picker.tip = app.coverPhotoTip();
  texts.picker.noImageYet = app.noImageYet();
  texts.picker.unreadable = app.imageOpenFailed();
  texts.picker.framingLabel = app.coverFramingLabel();
  texts.picker.chooseImage = app.coverChooseImage();
  texts.picker.replaceImage = app.replaceAction();
  texts.picker.useImage = app.useThisImage();
  return texts;
}

QString pagePaneTitle(const Page& page, const PageScreenTexts& texts) {
  // Only an empty title is replaced; one made of spaces is shown as it is.
  return page.title.empty() ? texts.untitled : QString::fromStdString(page.title);
}

}  // namespace

PagePane::PagePane(PagePaneDeps deps, PagePaneHooks hooks, PagePaneRequest request, const PaneToolbar& toolbar,
                   QWidget* parent)
    : PaneContent(parent),
      deps_(std::move(deps)),
      hooks_(std::move(hooks)),
      request_(std::move(request)),
      toolbar_(toolbar),
      tocPages_(deps_.tocPages ? *deps_.tocPages : TocOpenPages::shared()) {
  setObjectName(QStringLiteral("page-pane"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  header_ = new kits::TyHeaderBar({}, this);
  header_->setObjectName(QStringLiteral("page-header-bar"));
  path_ = new kits::TyBreadcrumbBar(header_);
  path_->setObjectName(QStringLiteral("page-path"));
  path_->setAccessibleName(deps_.texts.pathLabel);
  // The path takes the room between the controls; its steps stay at its
  // start.
  path_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  header_->setTitleView(path_);
  column->addWidget(header_);

  auto* body = new QWidget(this);
  body_ = new QStackedLayout(body);
  blank_ = new QWidget(body);
  body_->addWidget(blank_);
  // canGoBack is asked once, while the pane is built, so a history that changes later does not
  // alter what this view was given; goBack is looked up when it is called.
  notFound_ = makePageNotFoundView(
      deps_.stateTexts, hooks_.canGoBack && hooks_.canGoBack(), [this] { if (hooks_.goBack) hooks_.goBack(); }, body);
  body_->addWidget(notFound_);
  // The retry callback names editor_, which is created further down; it must not run before the
  // constructor has got that far.
  openFailed_ = makePageOpenFailedView(
      deps_.stateTexts, [this] { scope_.start(editor_->retryOpen(), kPagePaneArea); }, body);
  body_->addWidget(openFailed_);
  column->addWidget(body, 1);

  // Used only by the paste handler, which buildScreen makes only when there is an importer.
  if (deps_.importer) clipboard_ = std::make_unique<QtClipboardReader>();
  // Both are dereferenced here, so one without the other gives no services, and attachment blocks
  // then get no view callback.
  if (deps_.download && deps_.arrivals) {
    blockServices_ = std::make_unique<AttachmentBlockServices>(AttachmentBlockServices{
        *deps_.download, *deps_.arrivals, VellumoCoreLocalizations::load(Locale::parse(deps_.localeName)),
        deps_.localeName});
  }

  // The first toolbar never moves the focus: its request is the start.
  PageScreenRoute route{.targetBlockUid = request_.blockUid,
                        .targetRange = request_.textRange,
                        .active = toolbar_.active,
                        .focusRequest = toolbar_.focusRequest};
  editor_ = std::make_unique<PageEditorState>(request_.pageUid, *deps_.cache, editorHooks(), route);
  // The handlers of this and the next subscription end in showBody, which dereferences editor_, so
  // neither may be made before it exists.
  editorSubscription_ = editor_->subscribe([this](const PageEditorStatus& status) { onEditorStatus(status); });
  viewSubscription_ = deps_.view->subscribe([this](const PageViewState& state) { onViewState(state); });
  tocSubscription_ = tocPages_.subscribe([this](const std::vector<std::string>&) {
    // The list handed in is not used; the set is asked about this page alone. Before the screen
    // exists nothing is lost, as buildScreen asks the set again.
    if (screen_) screen_->setTableOfContentsShown(tocPages_.contains(request_.pageUid));
  });
  placeToolbar();
  // Later theme switches (the screen follows them on its own).
  kits::KitScope<kits::AppTheme>::watch(this, this, [this](const kits::AppTheme& app) {
    followTheme(app.kitTheme.value_or(kits::FwTheme::of(this)), app.brightness == kits::FwBrightness::dark);
  });
  // A new text size or box size restyles the open page at once.
  settingsSubscription_ = deps_.cache->settingsChanges().subscribe([this](const EditorSettings& settings) {
    if (screen_) screen_->setEditorConfig(editorConfigOf(settings));
  });
  // Sent only after subscribing, so that the states which follow from it reach onViewState.
  deps_.view->send(PageViewStarted{});
  if (deps_.prefs) scope_.start(tocPages_.load(deps_.prefs), "sidebar");
  scope_.start(editor_->openSession(), kPagePaneArea);
  if (request_.focusTitle) holdKeysForTitle();
  // Applies by hand the state the view holds by now, so a page that is already loaded is shown
  // without waiting for another change.
  onViewState(deps_.view->state());
}

PagePane::~PagePane() {
  // Set before anything else: waiting afterFrame calls and the importer's alive check read it.
  closed_ = true;
  stopHoldingKeys();
  // Closing order: the contents set, the pending title, then the editor
  // (reading position, pane commands, scroll offset, final flush) while the
  // screen it reads is still there.
  tocSubscription_ = {};
  settingsSubscription_ = {};
  viewSubscription_ = {};
  // Null when the screen was never built, as for a page that was not found.
  if (titleSaver_) titleSaver_->send(TitleDisposed{});
  // Dropped before close(), so that status changes during closing cannot reach showBody, which
  // might switch views or build a screen.
  editorSubscription_ = {};
  editor_->close();
  // The hover was built on the screen and its editor, so it goes before them; it also goes before
  // the actions its callback runs.
  mentionHover_.reset();
  mentionActions_.reset();
  // Out of reach before it goes: its editor's last events (the focus
  // leaving) reach this pane's filter while the screen is half destroyed.
  delete std::exchange(screen_, nullptr);
  // The screen was given pointers to the paste handler and the importer and a reference to the
  // title saver, so these go after it. The paste handler goes first, being built on the importer.
  paste_.reset();
  pageImporter_.reset();
  titleSaver_.reset();
}

// The editor state lives from the constructor on and the screen comes later, so the hooks that
// reach for the screen check it first and do nothing, or answer with an empty value, until it is
// there.
PageEditorHooks PagePane::editorHooks() {
  PageEditorHooks hooks;
  hooks.afterFrame = [this](std::function<void()> then) { afterFrame(std::move(then)); };
  hooks.reveal = [this](EditorController&, const std::string& blockUid, std::optional<std::pair<int, int>> range) {
    if (screen_) screen_->revealBlock(blockUid, range);
  };
  hooks.restoreCaret = [this](EditorController&) {
    // False says that no caret was put back: there is no screen yet, or its editor has not had the
    // focus so far, which eventFilter records in caretPlaced_.
    if (!screen_ || !caretPlaced_) return false;
    screen_->editor().setFocus();
    return true;
  };
  hooks.placeCaretInFirstText = [this](EditorController&) {
    if (screen_) screen_->placeCaretInFirstText();
  };
  hooks.focusTitle = [this] { focusTitleNow(); };
  hooks.publishCommands = [this](bool active) { publish(active); };
  hooks.firstVisibleBlockUid = [this]() -> std::optional<std::string> {
    if (!screen_) return std::nullopt;
    return EditorViewport::firstVisibleBlockUid(screen_->editor());
  };
  hooks.scrollOffset = [this]() -> std::optional<double> {
    // No screen gives nullopt, which is not the same as an offset of 0, an editor that has not
    // been scrolled.
    if (!screen_) return std::nullopt;
    return double(screen_->editor().verticalScrollBar()->value());
  };
  return hooks;
}

void PagePane::publish(bool active) {
  // editor_ is still null while the PageEditorState constructor runs, and the controller is null
  // until the editor is open; in both cases nothing is published.
  EditorController* shown = editor_ ? editor_->controller() : nullptr;
  if (shown && hooks_.publishActive) hooks_.publishActive(*shown, active);
}

// After the current frame: the layout and paint of this turn of the event
// loop come first.
void PagePane::afterFrame(std::function<void()> then) {
  QTimer::singleShot(0, this, [self = QPointer<PagePane>(this), then = std::move(then)] {
    // The guarded pointer covers a pane that was destroyed, closed_ one that has left but still
    // exists.
    if (self && !self->closed_) then();
  });
}

void PagePane::holdKeysForTitle() {
  // A second request while keys are held keeps those already typed.
  if (holdingKeys_) return;
  holdingKeys_ = true;
  setFocus(Qt::OtherFocusReason);
  // Installed on the application, so a key press passes holdsKey before the focused widget gets
  // it. stopHoldingKeys and focusTitleNow take it off again; the filter on the page's editor is a
  // separate one and stays.
  qApp->installEventFilter(this);
}

void PagePane::focusTitleNow() {
  // Without a screen the hold goes on, and the keys wait for a later call.
  if (!screen_) return;
  screen_->focusTitle();
  // The title has the focus by now, and the flag falls before the keys are released. In the other
  // order replayed presses would be caught by holdsKey again. With "Pl" typed during loading, both
  // letters are handed over here, after the focus has moved.
  if (!std::exchange(holdingKeys_, false)) return;
  qApp->removeEventFilter(this);
  heldKeys_.release(*window());
}

// Unlike focusTitleNow this throws the kept keys away. It does nothing when no keys are held, so
// the closing and failure paths can call it without asking.
void PagePane::stopHoldingKeys() {
  if (!std::exchange(holdingKeys_, false)) return;
  qApp->removeEventFilter(this);
  heldKeys_.clear();
}

bool PagePane::holdsKey(QObject* watched, QEvent* event) {
  // Only presses are kept. Presses sent to objects that are not widgets, such as the QWindow, pass
  // on, and the same check makes the cast to QWidget below valid.
  if (!holdingKeys_ || event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  // Another tab brought to the front keeps what is typed into it.
  if (!isVisible()) return false;
  // A menu or dialog that opened meanwhile takes its own keys.
  if (QApplication::activePopupWidget() || QApplication::activeModalWidget()) return false;
  // Keys typed in another top-level window of the application stay there.
  if (static_cast<QWidget*>(watched)->window() != window()) return false;
  return heldKeys_.keep(*static_cast<QKeyEvent*>(event));
}

void PagePane::leave() {
  closed_ = true;
  stopHoldingKeys();
  // The destructor calls close() again after this, so it has to bear a second call. It runs here
  // because the screen it reads from still exists.
  editor_->close();
}

void PagePane::setToolbar(const PaneToolbar& toolbar) {
  // A tab brought to the front or sent back keeps its header's controls.
  const bool place = placesOtherControls(toolbar_, toolbar);
  // Replaced after the comparison, which needs the old toolbar, and before placeToolbar, which
  // reads the new one.
  toolbar_ = toolbar;
  if (place) placeToolbar();
  // Starts from the current route and changes two fields, so a block still to be revealed is not
  // lost.
  PageScreenRoute route = editor_->route();
  route.active = toolbar.active;
  route.focusRequest = toolbar.focusRequest;
  editor_->setRoute(route);
}

void PagePane::updateRoute(std::optional<std::string> blockUid, std::optional<std::pair<int, int>> textRange,
                           bool focusTitle) {
  // Kept for a screen that is not built yet: buildScreen looks at request_.focusTitle. The uid is
  // copied here because it is moved into the route below.
  request_.blockUid = blockUid;
  request_.textRange = textRange;
  request_.focusTitle = focusTitle;
  PageScreenRoute route = editor_->route();
  route.targetBlockUid = std::move(blockUid);
  route.targetRange = textRange;
  editor_->setRoute(route);
  if (!focusTitle) return;
  if (screen_) {
    // With a screen there is nothing to wait for but the layout, so no keys are held; without one
    // they are held until buildScreen asks for the title.
    afterFrame([this] { focusTitleNow(); });
  } else {
    holdKeysForTitle();
  }
}

void PagePane::setTheme(const kits::FwTheme& theme, bool dark) {
  followTheme(theme, dark);
  // A screen built later takes the remembered theme in buildScreen instead.
  if (screen_) screen_->setTheme(theme, dark);
}

void PagePane::followTheme(const kits::FwTheme& theme, bool dark) {
  // Remembered for more than the shade: buildScreen hands both to a new screen, and the highlight
  // and cover dialogs read dark_ when they open.
  theme_ = theme;
  dark_ = dark;
  QPalette shade = palette();
  shade.setColor(QPalette::Window, theme.background.toQColor());
  setPalette(shade);
  // Without this a plain widget does not paint the palette's window colour itself.
  setAutoFillBackground(true);
}

void PagePane::placeToolbar() {
  std::vector<QWidget*> own;
  const PageViewState& state = deps_.view->state();
  const bool actions = hooks_.openPageMenu && state.status == PageViewStatus::ready && !state.page.trashedAt;
  if (actions) {
    // Made again with each placing: the bar owns the views it is given.
    auto* button = new kits::TyIconButton(kits::FwIcons::verticalEllipses, deps_.pageActionsTooltip, header_);
    button->setObjectName(QStringLiteral("page-actions"));
    button->setOnPressed([this, button] {
      // The page is read when the button is pressed, so the menu gets the row as it is then.
      // Before the screen exists the menu starts with no entries of its own.
      hooks_.openPageMenu(button, deps_.view->state().page,
                          screen_ ? screen_->headerMenuEntries() : std::vector<kits::TyMenuEntry>{});
    });
    own.push_back(button);
  }
  // Kept to tell onViewState whether the button is there now; own holds that one button at most.
  pageActions_ = actions ? own.front() : nullptr;
  applyPaneToolbar(*header_, toolbar_, std::move(own), !toolbar_.single);
}

void PagePane::onViewState(const PageViewState& state) {
  // The state carries a count, not a flag, and a difference gives one notice: going from 1 to 3
  // tells the user once. The count is noted even when there is nowhere to tell it.
  if (state.errors != seenErrors_) {
    seenErrors_ = state.errors;
    if (deps_.notices) deps_.notices->push(this, deps_.actionFailed, NoticeKind::error, {});
  }
  const bool hadActions = pageActions_ != nullptr;
  const bool wantsActions = hooks_.openPageMenu && state.status == PageViewStatus::ready && !state.page.trashedAt;
  // The header is laid out again only when the button has to appear or go, not with each save of
  // the page.
  if (hadActions != wantsActions) placeToolbar();
  updatePath(state);
  if (state.status == PageViewStatus::ready) {
    editor_->setReadOnly(state.page.trashedAt.has_value());
    // On the first ready state there is no screen yet; showBody below then builds it with this
    // page.
    if (screen_) screen_->setPage(state.page);
  }
  showBody();
}

void PagePane::updatePath(const PageViewState& state) {
  // Every save of the page moves its times, which the path does not show:
  // the steps are built again only when a uid or a title changed.
  std::vector<std::pair<std::string, QString>> shown;
  if (state.status == PageViewStatus::ready) {
    for (const Page& ancestor : state.ancestors) shown.emplace_back(ancestor.uid, pagePaneTitle(ancestor, deps_.texts));
    shown.emplace_back(state.page.uid, pagePaneTitle(state.page, deps_.texts));
  }
  // shownPath_ starts without a value, so the first call sets the steps even for an empty list.
  // Later, with "Work" above "Plan", a save that only moves times stops here, while renaming
  // "Plan" to "Plans" goes on.
  if (shownPath_ && *shownPath_ == shown) return;
  shownPath_ = std::move(shown);
  std::vector<kits::TyBreadcrumb> steps;
  if (state.status == PageViewStatus::ready) {
    for (const Page& ancestor : state.ancestors) {
      // The uid is copied into the step, since the state it comes from does not last as long as
      // the step.
      steps.push_back({pagePaneTitle(ancestor, deps_.texts), [this, uid = ancestor.uid] {
                         if (hooks_.openPage) hooks_.openPage(uid);
                       }});
    }
    // The page itself is the last step and has no action, being the one already shown.
    steps.push_back({pagePaneTitle(state.page, deps_.texts), {}});
  }
  path_->setSteps(std::move(steps));
  // The header places the path at its size hint, which the new steps change.
  path_->updateGeometry();
}

void PagePane::onEditorStatus(const PageEditorStatus&) { showBody(); }

// The order of the checks decides: a page that is gone wins over an editor that failed to open.
// Both drop the held keys, as no title will come, whereas the blank view keeps them because the
// page may still arrive.
void PagePane::showBody() {
  const PageViewState& view = deps_.view->state();
  if (view.status == PageViewStatus::notFound) {
    stopHoldingKeys();
    body_->setCurrentWidget(notFound_);
    return;
  }
  if (editor_->state().phase == EditorOpenPhase::failed) {
    stopHoldingKeys();
    body_->setCurrentWidget(openFailed_);
    return;
  }
  if (view.status != PageViewStatus::ready || !editor_->controller()) {
    body_->setCurrentWidget(blank_);
    return;
  }
  // Built once only; a return from another view shows the same screen again.
  if (!screen_) buildScreen();
  body_->setCurrentWidget(screen_);
}

// Called only from showBody, after it has found a ready page and a controller; both are used here
// without a check. The helpers come first because the parts refer to them, then the screen, then
// what needs the screen itself.
void PagePane::buildScreen() {
  EditorController& controller = *editor_->controller();
  const Page& page = deps_.view->state().page;
  // Timers and rename are dereferenced here, so both must be set although timers defaults to null.
  titleSaver_ = std::make_unique<PageTitleSaver>(*deps_.timers, *deps_.view, *deps_.rename, page.uid);
  // The constructor above took a plain reference; this gives the saver a share in the service as
  // well.
  titleSaver_->holdWhileSaving(deps_.rename);
  // Copy puts the selection's plain text on the system clipboard and keeps
  // its blocks for a paste inside the app; paste reads the text back.
  if (deps_.blocks) {
    // The controller belongs to an editor from the shared cache and may outlive this pane, so the
    // title lookup holds the editor weakly and the notice goes through a guarded pointer.
    SystemClipboard::connect(controller.host(), *deps_.blocks, linkedTitleOf(editor_->openEditor()),
                             [self = QPointer<PagePane>(this)] {
                               if (!self || !self->deps_.notices) return;
                               self->deps_.notices->push(self, pageCataloguesOf(self).app.pasteTooLong(),
                                                         NoticeKind::error, {});
                             });
  }
  PageScreenParts parts{.controller = controller,
                        .saveQueue = editor_->openEditor()->saveQueue.get(),
                        .titleSaver = *titleSaver_};
  // The texts of deps_ are the base; the header's labels are then replaced by those of the pane's
  // language.
  parts.texts = deps_.texts;
  const AppLocalizations app = pageCataloguesOf(this).app;
  parts.texts.addIcon = app.addIcon();
  parts.texts.addCover = app.addCover();
  parts.texts.chooseImage = app.coverChooseImage();
  parts.texts.chooseColor = app.chooseColorLabel();
  parts.texts.removeCover = app.removeCover();
  parts.iconPickerTexts = PageIconPicker::textsOf(app);
  parts.editorTexts = readTexts();
  parts.setIcon = [this](std::optional<std::string> icon) {
    scope_.start(deps_.view->send(SetPageIcon{std::move(icon)}), kPagePaneArea);
  };
  parts.setCoverValue = [this](std::optional<std::string> cover) {
    scope_.start(deps_.view->send(SetPageCoverValue{std::move(cover)}), kPagePaneArea);
  };
  // Asked once, while the screen is built, and only for a page that belongs to a collection.
  if (page.collectionUid && deps_.entryProperties) parts.underTitle = deps_.entryProperties(page, false);
  parts.restoreFromTrash = [this] {
    if (hooks_.restoreFromTrash) hooks_.restoreFromTrash(deps_.view->state().page);
  };
  if (deps_.importer) {
    // An import can end after the pane has closed. showError and readOnly use the pane directly,
    // so they may be called only while alive answers true, which it stops doing at leave().
    ImportScreen imports{
        .showError = [this](const QString& text) {
          if (deps_.notices) deps_.notices->push(this, text, NoticeKind::error, {});
        },
        .alive = [self = QPointer<PagePane>(this)] { return bool(self) && !self->closed_; },
        .readOnly = [this] { return editor_->state().readOnly; },
        .tooLargeText = pageCataloguesOf(this).app.fileTooLarge(),
        .failedText = pageCataloguesOf(this).core.somethingWentWrong()};
    pageImporter_ = std::make_unique<PageAttachmentImporter>(page.uid, controller, *deps_.importer, std::move(imports));
    parts.attachments = pageImporter_.get();
    parts.editorCallbacks.insertAttachments = [this](bool pictures, std::function<void()> panelClosed) {
      return insertAttachments(pictures, std::move(panelClosed));
    };
    // Without a clock or a folder paste_ stays null, while the importer is still handed to the
    // screen.
    if (deps_.clock && !deps_.pasteFolder.empty()) {
      paste_ = std::make_unique<PagePasteHandler>(*clipboard_, *pageImporter_, deps_.pasteFolder, *deps_.clock,
                                                  [](const QDateTime& time) {
                                                    // MM is the month and mm the minutes: 5 March 2024
                                                    // at 14:07 gives "Pasted image 03-05-2024
                                                    // 14.07.png". The time has a dot because Windows
                                                    // does not allow a colon in file names.
                                                    return QStringLiteral("Pasted image %1.png")
                                                        .arg(time.toString(QStringLiteral("MM-dd-yyyy HH.mm")));
                                                  });
      parts.paste = paste_.get();
    }
  }
  if (deps_.suggestions) {
    // Captures the service and the uid, not the pane, so a search still under way does not depend
    // on it.
    parts.editorCallbacks.pageSuggestions = [suggestions = deps_.suggestions, uid = request_.pageUid](QString query) {
      return suggestPages(suggestions, std::move(query), uid);
    };
  }
  if (deps_.createPage) {
    QPointer<PagePane> self = this;
    parts.editorCallbacks.createPage = [create = deps_.createPage, uid = request_.pageUid, self](QString title,
                                                                                               bool subpage) {
      auto failed = [self] {
        if (self && self->deps_.notices) {
          self->deps_.notices->push(self, self->deps_.actionFailed, NoticeKind::error, {});
        }
      };
      // A subpage gets this page as its parent; otherwise the parent is nullopt.
      return createLinkedPage(create, std::move(title), subpage ? std::optional<std::string>(uid) : std::nullopt,
                              std::move(failed));
    };
  }
  if (deps_.openUrl) parts.editorCallbacks.openUrl = deps_.openUrl;
  fillMentionCallbacks(parts.editorCallbacks);
  // mentionHover_ is looked up at each call because it does not exist until after the screen, and
  // a language change replaces it.
  parts.previewShown = [this] { return mentionHover_ && mentionHover_->preview().current().has_value(); };
  parts.hidePreview = [this] {
    if (mentionHover_) mentionHover_->preview().hide();
  };
  if (blockServices_) {
    // The plain pointer holds for the screen's life: the destructor deletes the screen in its
    // body, before the members go.
    parts.editorCallbacks.attachmentBlock = [services = blockServices_.get()](AttachmentBlockInput input,
                                                                              QWidget* parent) -> QWidget* {
      return new AttachmentBlockView(*services, std::move(input), parent);
    };
  }
  PageHeaderActions* header = nullptr;
  if (deps_.setCover && deps_.coverWrite) {
    PageHeaderServices headerServices;
    headerServices.setCover = deps_.setCover.get();
    headerServices.coverWrite = deps_.coverWrite.get();
    // Download and arrivals may be null here; only the two cover services were checked.
    headerServices.download = deps_.download.get();
    headerServices.arrivals = deps_.arrivals.get();
    headerServices.filePanels = &filePanels();
    headerServices.clock = deps_.clock;
    headerServices.tempFolder = deps_.pasteFolder;
    // Reads the page's cover at the time of the call, through its own share in the view
    // controller.
    headerServices.coverValue = [view = deps_.view] { return view->state().page.cover; };
    headerServices.dark = [this] { return dark_; };
    headerServices.colors = deps_.colors;
    headerServices.failed = [self = QPointer<PagePane>(this), unreadable = app.imageOpenFailed()](
                                const AppFailure& failure) {
      if (!self || !self->deps_.notices) return;
      // A picture that does not decode is the user's to replace, not a
      // moment's trouble.
      const bool unreadableCover = failure.code() == AttachmentImportFailure::kUnreadable;
      self->deps_.notices->push(self, unreadableCover ? unreadable : self->deps_.actionFailed, NoticeKind::error, {});
    };
    header = new PageHeaderActions(page.uid, std::move(headerServices), headerTextsOf(app));
    // Must come before the parts are moved into the screen; the anchor is set after, as it is the
    // screen itself.
    header->fill(parts);
  }
  screen_ = new PageScreen(page, std::move(parts), body_->parentWidget());
  if (header) header->setAnchor(screen_);
  // The pane's own header already shows the path.
  screen_->pathBar()->hide();
  screen_->setEditorConfig(editorConfigOf(deps_.cache->settings()));
  screen_->setTableOfContentsShown(tocPages_.contains(page.uid));
  if (theme_) screen_->setTheme(*theme_, dark_);
  // Lets eventFilter notice when the editor gets the focus, which sets caretPlaced_.
  screen_->editor().installEventFilter(this);
  attachMentionHover();
  body_->addWidget(screen_);
  // Put off by a turn, because showBody makes the screen the current view only after this method
  // returns.
  if (request_.focusTitle) afterFrame([this] { focusTitleNow(); });
}

void PagePane::fillMentionCallbacks(PageEditorCallbacks& callbacks) {
  // Held weakly, so that callbacks kept by the screen do not keep the editor open.
  std::weak_ptr<OpenEditor> open = editor_->openEditor();
  callbacks.titleOf = linkedTitleOf(open);
  callbacks.iconOf = [open](const std::string& uid) -> std::optional<QString> {
    const auto held = open.lock();
    if (!held) return std::nullopt;
    const auto it = held->linkedIcons.find(uid);
    if (it == held->linkedIcons.end()) return std::nullopt;
    return QString::fromStdString(it->second);
  };
  // The cache is held strongly and the editor weakly: a load asked for after the editor is gone
  // ends with false.
  callbacks.loadLinkedPages = [cache = deps_.cache, open](std::vector<std::string> uids) {
    return loadPageTitles(cache, open, std::move(uids));
  };
  callbacks.flush = [open] { return flushEditor(open); };
  callbacks.openPage = [this](const std::string& uid, bool) {
    if (hooks_.openPage) hooks_.openPage(uid);
  };
  callbacks.pickHighlight = [this](QWidget* anchor, std::optional<std::string> current,
                                   std::function<void(ColorChoice)> done) {
    pickHighlight(anchor, std::move(current), std::move(done));
  };
}

FilePanels& PagePane::filePanels() {
  // Chosen at first use and then kept, so the file commands and the cover picker share one set of
  // panels.
  if (!filePanels_) filePanels_ = deps_.filePanels ? deps_.filePanels : std::make_shared<QtFilePanels>(this);
  return *filePanels_;
}

QCoro::Task<int> PagePane::insertAttachments(bool pictures, std::function<void()> panelClosed) {
  if (!pageImporter_) co_return 0;
  FilePanels& panels = filePanels();
  const QString label = pageCataloguesOf(this).app.imagesLabel();
  // The lambda captures by reference, which holds because the label, the flag and panelClosed live
  // in this coroutine's frame until the await ends. The label matters for pictures only.
  const int imported = co_await scope_.await([&] {
    return pictures ? pageImporter_->insertImages(panels, label, std::move(panelClosed))
                    : pageImporter_->insertFiles(panels, std::move(panelClosed));
  });
  co_return imported;
}

// Runs once the screen is there and again after a language change, replacing the actions and the
// hover. It takes its texts from mentionTexts_, so readTexts has to come before it.
void PagePane::attachMentionHover() {
  std::weak_ptr<OpenEditor> open = editor_->openEditor();
  MentionActionHooks actions{
      .titleOf = [open](const std::string& uid) -> std::optional<std::string> {
        const auto held = open.lock();
        if (!held) return std::nullopt;
        const auto it = held->linkedPages.find(uid);
        // Unlike linkedTitleOf, a uid missing from the map gives nullopt here and not "".
        return it == held->linkedPages.end() ? std::nullopt : it->second;
      },
      .flush = [open] { return flushEditor(open); },
      .openPage = [this](const std::string& uid) {
        if (hooks_.openPage) hooks_.openPage(uid);
      },
      .copyLink = hooks_.copyLink,
      .deletedPage = mentionTexts_.deletedPage,
      .untitled = mentionTexts_.untitled};
  mentionActions_ = std::make_unique<MentionActions>(*editor_->controller(), std::move(actions));
  MentionHoverParts hover{
      .timers = deps_.timers,
      .loadPreview = [previews = deps_.previews](std::string uid) { return loadPagePreview(previews, std::move(uid)); },
      .canRemoveLink = [this] { return !editor_->state().readOnly; },
      .onAction = [this](MentionPreviewAction action, const MentionReference& mention) {
        // Looks the actions up at the time of the call, so a hover still there while they are
        // replaced reaches the new ones.
        if (mentionActions_) mentionActions_->run(action, mention);
      },
      .texts = mentionTexts_};
  mentionHover_ = std::make_unique<MentionHover>(screen_->editor(), *screen_, std::move(hover));
}

// Does more than return the editor's texts: it also refreshes mentionTexts_ for the next
// attachMentionHover.
PageEditorTexts PagePane::readTexts() {
  const PageCatalogues c = pageCataloguesOf(this);
  mentionTexts_ = MentionPreviewTexts::of(c.core, c.app);
  return PageEditorTexts::of(c.core, c.app, c.kit);
}

void PagePane::changeEvent(QEvent* event) {
  PaneContent::changeEvent(event);
  // Without a screen there is nothing to update; buildScreen reads the texts in the language of
  // that moment.
  if (event->type() != QEvent::LanguageChange || !screen_) return;
  screen_->editor().setTexts(readTexts());
  attachMentionHover();
}

void PagePane::pickHighlight(QWidget* anchor, std::optional<std::string> current,
                             std::function<void(ColorChoice)> done) {
  // The texts and the dark flag are those of the moment it opens.
  HighlightPopover::show(anchor, HighlightPopover::texts(pageCataloguesOf(this).app), std::move(current), dark_,
                         deps_.colors, std::move(done));
}

bool PagePane::eventFilter(QObject* watched, QEvent* event) {
  // Returning true swallows the press, so the focused widget does not get it as well as the title
  // later. This filter serves both the application, while keys are held, and the page's editor.
  if (holdsKey(watched, event)) return true;
  // A caret the reader placed is the one a focus request puts back.
  if (screen_ && watched == &screen_->editor() && event->type() == QEvent::FocusIn) caretPlaced_ = true;
  return PaneContent::eventFilter(watched, event);
}

}  // namespace vellumo
