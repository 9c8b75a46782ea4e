// MentionHover: the preview of the page mention under the pointer in a page
// editor, and the menu of a right click on a mention.
//
// The pointer's moves over the editor go to a MentionPreview; when it shows
// a mention, the card is placed in the kit's popover surface below the
// mention (above it when there is no room below), 320 px wide and at most
// 480 high, over the host widget. A right click on a mention opens the
// kit's context menu with Open, Copy link and, in an editable page, Remove
// link. Both end in the same action callback, after the preview is hidden.
#pragma once

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>

#include "editor/engine/editor_intent.h"
#include "kits/tessary/ty_menu_entry.h"
#include "pages/mention_preview.h"
#include "pages/ui/mention_preview_card.h"
#include "platform/task_scope.h"

class QWidget;

namespace vellumo {

class PageEditorView;
class TimerSource;

struct MentionHoverParts {
  // Must outlive the hover.
  TimerSource* timers = nullptr;
  // A new load each time a preview shows.
  std::function<QCoro::Task<PagePreview>(std::string pageUid)> loadPreview;
  std::function<bool()> canRemoveLink;
  std::function<void(MentionPreviewAction, const MentionReference&)> onAction;
  MentionPreviewTexts texts;
};

class MentionHover final : public QObject {
 public:
  static constexpr int kWidth = 320;
  static constexpr int kMaxHeight = 480;
  static constexpr int kAnchorHeight = 24;
  static constexpr int kHitSlop = 2;

  // The panel is a child of `host`; both widgets must outlive the hover.
  MentionHover(PageEditorView& editor, QWidget& host, MentionHoverParts parts, QObject* parent = nullptr);
  ~MentionHover() override;

  MentionPreview& preview() { return *preview_; }
  // The shown panel, or none.
  QWidget* panel() const { return panel_; }
  MentionPreviewCard* card() const { return card_; }
  // The mention whose chip (grown by 2 px) holds the point of the editor's
  // viewport, or none.
  static std::optional<MentionReference> mentionAt(PageEditorView& editor, QPoint viewportPoint);
  // The right-click menu's rows for a mention, and the menu with them.
  std::vector<kits::TyMenuEntry> menuEntries(const MentionReference& mention);
  void showMenu(const MentionReference& mention, QPoint globalPos);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rebuild();
  void run(MentionPreviewAction action, const MentionReference& mention);
  QCoro::Task<void> load(std::string pageUid, QPointer<MentionPreviewCard> card);
  void place();

  PageEditorView& editor_;
  QWidget& host_;
  MentionHoverParts parts_;
  std::unique_ptr<MentionPreview> preview_;
  QPointer<QWidget> panel_;
  QPointer<MentionPreviewCard> card_;
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace vellumo
