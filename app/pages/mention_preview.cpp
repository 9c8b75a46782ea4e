/*
 * Decides from pointer events and two timers which mention preview is shown. A hovered mention
 * waits in hovered_ until the show timer makes it current_; leaving starts the hide timer.
 * Resetting a timer's pointer calls off its wait, and current_ changes only through setCurrent, so
 * that the listener hears of it.
 */
#include "pages/mention_preview.h"

#include "platform/timer_source.h"

namespace vellumo {

MentionPreview::MentionPreview(TimerSource& timers, std::function<void()> changed)
    : timers_(timers), changed_(std::move(changed)) {}

MentionPreview::~MentionPreview() = default;

void MentionPreview::setCurrent(std::optional<ShownMention> shown) {
  current_ = std::move(shown);
  if (changed_) changed_();
}

void MentionPreview::forgetHovered() {
  hovered_.reset();
  showTimer_.reset();
}

void MentionPreview::onHover(const std::optional<MentionReference>& mention, QPointF position) {
  if (!mention) {
    forgetHovered();
    // A hide already under way is left alone; otherwise each further move outside a mention would
    // push it back another 250 ms.
    if (!pinned_ && current_ && !hideTimer_) scheduleHide();
    return;
  }
  if (current_ && current_->pageUid == mention->pageUid) {
    hideTimer_.reset();
    return;
  }
  // Moves within the waiting mention must not restart the 600 ms, or the preview would be put off
  // with each of them.
  if (hovered_ && hovered_->pageUid == mention->pageUid) return;
  hovered_ = ShownMention{mention->pageUid, *mention, position};
  showTimer_ = timers_.start(kShowDelay, [this] { showHovered(); });
}

void MentionPreview::showHovered() {
  if (!hovered_) return;
  const ShownMention shown = *hovered_;
  showTimer_.reset();
  hideTimer_.reset();
  setCurrent(shown);
}

void MentionPreview::pointerLeftEditor() {
  forgetHovered();
  if (!pinned_ && current_) scheduleHide();
}

void MentionPreview::showAt(const MentionReference& mention, QPointF anchor) {
  showTimer_.reset();
  hideTimer_.reset();
  setCurrent(ShownMention{mention.pageUid, mention, anchor});
}

void MentionPreview::scheduleHide() {
  hideTimer_ = timers_.start(kHideDelay, [this] { hide(); });
}

void MentionPreview::hide() {
  showTimer_.reset();
  hideTimer_.reset();
  hovered_.reset();
  pinned_ = false;
  // With no preview shown there is no change to report, so the listener is not called.
  if (current_) setCurrent(std::nullopt);
}

void MentionPreview::pointerEntered() {
  pinned_ = true;
  hideTimer_.reset();
}

void MentionPreview::pointerLeft() {
  pinned_ = false;
  scheduleHide();
}

}  // namespace vellumo
