// PageEditorState: the editor side of a page screen, without widgets.
//
// It asks the open-editor cache for the page's OpenEditor and binds it to
// the screen (opening -> attached, or failed until the retry), follows the
// route values the workspace hands the screen (a block and text range to
// reveal, whether its pane is the active one, a focus request), switches
// read-only with the page's trash state, and on close starts saving the
// reading position and the final flush without waiting. The OpenEditor
// stays in the cache; its controller is never closed here.
//
// What needs the screen's widgets (scrolling to a block, moving the focus,
// the first visible block) comes in through PageEditorHooks; "after the
// next frame" comes from the screen's frame callback. UI thread only.
#pragma once

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "editor/engine/open_editor_cache.h"
#include "platform/state_holder.h"

namespace vellumo {

enum class EditorOpenPhase { opening, attached, failed };

struct PageEditorStatus {
  EditorOpenPhase phase = EditorOpenPhase::opening;
  bool readOnly = false;
  bool targetRevealed = false;
  // How often an OpenEditor was bound; a read-only switch binds it again.
  int attachments = 0;
  friend bool operator==(const PageEditorStatus&, const PageEditorStatus&) = default;
};

// What the workspace gives the screen with each build of its pane.
struct PageScreenRoute {
  std::optional<std::string> targetBlockUid;
  std::optional<std::pair<int, int>> targetRange;  // offsets in the block's text
  bool active = false;
  int focusRequest = 0;
  friend bool operator==(const PageScreenRoute&, const PageScreenRoute&) = default;
};

struct PageEditorHooks {
  // Calls the function once the next frame has been drawn.
  std::function<void(std::function<void()>)> afterFrame;
  // Scrolls the block into view and flashes it (and the range in it).
  std::function<void(EditorController&, const std::string& blockUid, std::optional<std::pair<int, int>> range)> reveal;
  // Puts back the selection the editor had and focuses it; false when it
  // had none (or its node is gone).
  std::function<bool(EditorController&)> restoreCaret;
  std::function<void(EditorController&)> placeCaretInFirstText;
  std::function<void()> focusTitle;
  // The pane became active (true) or stopped being active (false) while an
  // editor is bound: the workspace's commands follow the active page.
  std::function<void(bool active)> publishCommands;
  // Read when the screen closes.
  std::function<std::optional<std::string>()> firstVisibleBlockUid;
  std::function<std::optional<double>()> scrollOffset;  // none: no scroll view
};

class PageEditorState : public StateHolder<PageEditorStatus> {
 public:
  // Borrows `cache`, which must outlive this object.
  PageEditorState(std::string pageUid, OpenEditorCache& cache, PageEditorHooks hooks, PageScreenRoute route = {},
                  bool readOnly = false);
  ~PageEditorState();

  const std::string& pageUid() const { return pageUid_; }
  const std::shared_ptr<OpenEditor>& openEditor() const { return openEditor_; }
  const PageScreenRoute& route() const { return route_; }
  // The bound editor's controller, or none.
  EditorController* controller() const;
  std::size_t blockCount() const { return blockCount_; }

  QCoro::Task<void> openSession();
  // The failure view's button: back to opening, then a fresh open.
  QCoro::Task<void> retryOpen();
  void setRoute(PageScreenRoute route);
  // The page's trash state: the editor binds again in the new mode.
  void setReadOnly(bool readOnly);
  // The screen goes away: reading position, pane commands, scroll offset,
  // final flush. Further calls do nothing.
  void close();

 private:
  void attach(std::shared_ptr<OpenEditor> editor);
  void revealTargetLater();
  void onFocusRequest();
  void afterFrame(std::function<void()> then);

  std::string pageUid_;
  OpenEditorCache& cache_;
  PageEditorHooks hooks_;
  PageScreenRoute route_;
  std::shared_ptr<OpenEditor> openEditor_;
  std::shared_ptr<EditorController> heldController_;
  std::shared_ptr<BlockSaveQueue> heldQueue_;
  std::size_t blockCount_ = 0;
  bool closed_ = false;
};

}  // namespace vellumo
