/*
 * Connects a page screen to the page's editor in the cache, from opening to closing. openSession
 * awaits the cache and attach publishes the loaded editor; a failure is logged and sets the failed
 * phase, from which retryOpen starts again. Route changes put off reveal, command and focus work
 * until after a frame. Awaits and callbacks can end after the screen has closed, so closed_ and
 * the scope's token are checked before they act.
 */
#include "pages/page_editor_state.h"

#include <stdexcept>

#include "log/diagnostic_log.h"
#include "platform/detached_task.h"

namespace vellumo {
namespace {

constexpr const char* kPageEditorArea = "page_view";

// Holds a shared pointer in its own frame, so the editor stays alive until the flush ends, even
// when the screen is destroyed first.
QCoro::Task<void> flushPageEditor(std::shared_ptr<OpenEditor> editor) { co_await editor->flush(); }

}  // namespace

PageEditorState::PageEditorState(std::string pageUid, OpenEditorCache& cache, PageEditorHooks hooks,
                                 PageScreenRoute route, bool readOnly)
    : StateHolder(PageEditorStatus{.readOnly = readOnly}),
      pageUid_(std::move(pageUid)),
      cache_(cache),
      hooks_(std::move(hooks)),
      route_(std::move(route)) {}

PageEditorState::~PageEditorState() {
  close();
  // Nothing the editor still holds (its first-visible-block question, a
  // frame callback) reaches this screen from here on.
  scope().end();
}

// Null before an editor is attached and whenever the attached one is not loaded, so callers ask
// again each time instead of keeping the pointer.
EditorController* PageEditorState::controller() const {
  return openEditor_ && openEditor_->isLoaded() ? openEditor_->controller.get() : nullptr;
}

QCoro::Task<void> PageEditorState::openSession() {
  try {
    std::shared_ptr<OpenEditor> editor = co_await scope().await([&] { return cache_.open(pageUid_); });
    // The screen can close during the await; attaching then could publish commands for a page no
    // longer shown.
    if (closed_) co_return;
    // Its page was closed while it loaded.
    if (!editor || !editor->isLoaded()) throw std::runtime_error("the page's editor is not loaded");
    attach(std::move(editor));
  } catch (const std::exception& error) {
    // Recorded before the check of closed_, so a failure after closing still reaches the log but
    // leaves the state alone.
    DiagnosticLog::record(kPageEditorArea, error);
    if (closed_) co_return;
    PageEditorStatus next = state();
    next.phase = EditorOpenPhase::failed;
    setState(next);
  }
}

QCoro::Task<void> PageEditorState::retryOpen() {
  // The phase leaves failed before the await, so a second call during a retry starts no second
  // session.
  if (closed_ || state().phase != EditorOpenPhase::failed) co_return;
  PageEditorStatus next = state();
  next.phase = EditorOpenPhase::opening;
  setState(next);
  co_await openSession();
}

void PageEditorState::attach(std::shared_ptr<OpenEditor> editor) {
  openEditor_ = std::move(editor);
  heldController_ = openEditor_->controller;
  heldQueue_ = openEditor_->saveQueue;
  openEditor_->editable = !state().readOnly;
  // Asked when the program ends while this screen still shows the page.
  openEditor_->firstVisibleBlockUid = [alive = scope().token(), this]() -> std::optional<std::string> {
    // The token is tested first: the editor can outlive this screen, and `this` must not be
    // touched after the scope has ended.
    if (!alive || closed_ || !hooks_.firstVisibleBlockUid) return std::nullopt;
    return hooks_.firstVisibleBlockUid();
  };
  blockCount_ = std::size_t(openEditor_->controller->document().nodeCount());
  PageEditorStatus next = state();
  next.phase = EditorOpenPhase::attached;
  // Rises on each attach, also when setReadOnly attaches the same editor again, so the state
  // changes even though the phase does not.
  ++next.attachments;
  setState(next);
  if (route_.active && hooks_.publishCommands) hooks_.publishCommands(true);
  if (route_.targetBlockUid && !state().targetRevealed) revealTargetLater();
}

void PageEditorState::afterFrame(std::function<void()> then) {
  auto guarded = [alive = scope().token(), this, then = std::move(then)] {
    if (!alive || closed_) return;
    then();
  };
  if (hooks_.afterFrame) {
    hooks_.afterFrame(std::move(guarded));
  } else {
    // Without the hook `then` runs before afterFrame returns, so callers must have set their state
    // by then.
    guarded();
  }
}

void PageEditorState::revealTargetLater() {
  // Waits two frames, then checks everything again, because the editor or the route can change
  // meanwhile. If targets A and B arrive in quick succession, the first callback to run reveals B
  // and sets the flag, and the second stops at it.
  afterFrame([this] {
    afterFrame([this] {
      EditorController* shown = controller();
      if (!shown || !route_.targetBlockUid || state().targetRevealed) return;
      if (hooks_.reveal) hooks_.reveal(*shown, *route_.targetBlockUid, route_.targetRange);
      PageEditorStatus next = state();
      next.targetRevealed = true;
      setState(next);
    });
  });
}

void PageEditorState::setRoute(PageScreenRoute route) {
  if (closed_) return;
  const PageScreenRoute previous = std::exchange(route_, std::move(route));
  // Clearing the target or repeating the same block starts no reveal. For a new one the flag must
  // be lowered first, or the reveal would stop at it. With no editor yet, attach starts the reveal
  // later.
  if (route_.targetBlockUid && route_.targetBlockUid != previous.targetBlockUid) {
    PageEditorStatus next = state();
    next.targetRevealed = false;
    setState(next);
    if (controller()) revealTargetLater();
  }
  if (route_.active != previous.active) {
    afterFrame([this] {
      // Reads the route when the frame comes, so after several quick changes the latest value is
      // published.
      if (controller() && hooks_.publishCommands) hooks_.publishCommands(route_.active);
    });
  }
  if (route_.focusRequest != previous.focusRequest) afterFrame([this] { onFocusRequest(); });
}

// Prefers the restored caret, then the first text. The title takes the focus when there is no
// loaded editor, the page is read-only or it has no blocks.
void PageEditorState::onFocusRequest() {
  EditorController* shown = controller();
  if (!shown || state().readOnly) {
    if (hooks_.focusTitle) hooks_.focusTitle();
    return;
  }
  if (hooks_.restoreCaret && hooks_.restoreCaret(*shown)) return;
  if (blockCount_ < 1) {
    if (hooks_.focusTitle) hooks_.focusTitle();
  } else if (hooks_.placeCaretInFirstText) {
    hooks_.placeCaretInFirstText(*shown);
  }
}

void PageEditorState::setReadOnly(bool readOnly) {
  if (closed_ || readOnly == state().readOnly) return;
  PageEditorStatus next = state();
  next.readOnly = readOnly;
  setState(next);
  // Without an editor the new state is enough, since attach takes `editable` from it.
  if (!openEditor_) return;
  openEditor_->editable = !readOnly;
  if (!openEditor_->isLoaded()) return;
  if (hooks_.publishCommands) hooks_.publishCommands(false);
  // The argument is a copy of the shared pointer, so attach can assign it back to the same member.
  // It publishes the commands again if the route is active.
  attach(openEditor_);
}

void PageEditorState::close() {
  if (closed_) return;
  closed_ = true;
  if (!controller()) return;
  // closed_ is already true, so the callback stored in the editor would answer none; the hook is
  // asked directly, while the screen still exists.
  std::optional<std::string> firstVisible = hooks_.firstVisibleBlockUid ? hooks_.firstVisibleBlockUid() : std::nullopt;
  startDetached(cache_.saveReadingPosition(pageUid_, std::move(firstVisible)), kPageEditorArea);
  startDetached(flushPageEditor(openEditor_), kPageEditorArea);
  if (hooks_.publishCommands) hooks_.publishCommands(false);
  if (hooks_.scrollOffset) {
    if (const std::optional<double> offset = hooks_.scrollOffset()) openEditor_->scrollOffset = *offset;
  }
}

}  // namespace vellumo
