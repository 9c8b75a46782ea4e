// MentionPreview: when the preview of a page mention shows and goes.
//
// The pointer resting on a mention shows its preview after 600 ms; moving
// to a mention of another page starts the wait again, to one of the same
// page keeps it. Leaving the mention or the editor, or leaving the preview
// itself, hides a shown preview 250 ms later, unless the pointer comes
// back to it (or into it, which pins it) first. Listeners
// hear every change of the shown preview. UI thread only.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QPointF>

#include "editor/engine/editor_intent.h"

namespace vellumo {

class PendingTimer;
class TimerSource;

// What the preview's buttons and a mention's menu offer.
enum class MentionPreviewAction { open, copyLink, removeLink };

struct ShownMention {
  std::string pageUid;
  MentionReference mention;
  QPointF anchor;  // in the editor's viewport
};

class MentionPreview {
 public:
  static constexpr std::chrono::milliseconds kShowDelay{600};
  static constexpr std::chrono::milliseconds kHideDelay{250};

  // Borrows `timers`, which must outlive this object.
  MentionPreview(TimerSource& timers, std::function<void()> changed);
  MentionPreview(const MentionPreview&) = delete;
  MentionPreview& operator=(const MentionPreview&) = delete;
  ~MentionPreview();

  const std::optional<ShownMention>& current() const { return current_; }
  bool pinned() const { return pinned_; }

  // The mention under the pointer (none: no mention there) at `position`.
  void onHover(const std::optional<MentionReference>& mention, QPointF position);
  // The pointer left the editor.
  void pointerLeftEditor();
  // Shows at once (the chip's accessibility action, at the caret).
  void showAt(const MentionReference& mention, QPointF anchor);
  void scheduleHide();
  void hide();
  void pointerEntered();
  void pointerLeft();

 private:
  void forgetHovered();
  void showHovered();
  void setCurrent(std::optional<ShownMention> shown);

  TimerSource& timers_;
  std::function<void()> changed_;
  std::unique_ptr<PendingTimer> showTimer_;
  std::unique_ptr<PendingTimer> hideTimer_;
  std::optional<ShownMention> hovered_;
  std::optional<ShownMention> current_;
  bool pinned_ = false;
};

}  // namespace vellumo
