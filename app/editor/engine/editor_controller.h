// EditorController: one open page's document and everything that edits it.
//
// Other parts change the page only through handleIntent; each intent is one
// call of EditorDocument::execute (one undoable step), and every change runs
// through DocumentBlockSync to the change stream before the call returns.
// The controller also keeps the format state of the selection and the set
// of nodes hidden under collapsed toggles; a change touches only the
// affected toggle's subtree.
//
// Offsets of BlockText (an unknown run counts 0) and of the document (an
// unknown run takes a position) differ; the controller converts wherever a
// BlockText length places the caret.
#pragma once

#include <QCoroTask>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QHash>
#include <QSet>
#include <QString>

#include "editor/document/block_records.h"
#include "editor/document/editor_document.h"
#include "editor/engine/block_feed.h"
#include "editor/engine/change_stream.h"
#include "editor/engine/document_block_sync.h"
#include "editor/engine/editor_format_state.h"
#include "editor/engine/editor_intent.h"
#include "editor/engine/inline_query_detector.h"
#include "editor/engine/page_parts.h"
#include "platform/clock.h"
#include "platform/task_scope.h"
#include "platform/timer_source.h"

namespace vellumo {

// The callbacks the editor calls (set by the open-editor cache and the page
// screen). Every member may be empty.
struct EditorHost {
  // Files or images on the clipboard became attachments: the paste is done.
  std::function<QCoro::Task<bool>()> pasteFiles;
  // The clipboard's text as blocks (the blocks copied last, or an import
  // read as they land); none when there is nothing to paste or the text
  // was refused.
  std::function<QCoro::Task<std::unique_ptr<BlockFeed>>()> clipboardBlocks;
  // Puts the copied blocks on the clipboard (with their plain text).
  std::function<void(const std::vector<BlockSpec>&)> copyBlocks;
  std::function<void()> requestFocus;
  bool markdownShortcuts = true;
  // Delays (the flash, the later parts of a long page); the Qt timers when
  // none is given.
  TimerSource* timers = nullptr;
};

// The block a reveal flashes, and the part of its text when one was asked.
struct FlashTarget {
  QString nodeId;
  std::optional<std::pair<int, int>> range;  // document offsets in the node
  friend bool operator==(const FlashTarget&, const FlashTarget&) = default;
};

struct PendingReveal {
  std::string blockUid;
  bool flash = false;
  friend bool operator==(const PendingReveal&, const PendingReveal&) = default;
};

class EditorController {
 public:
  // Borrows `clock`, which must outlive the controller.
  EditorController(std::string pageUid, EditorHost host, const Clock& clock);
  ~EditorController();
  EditorController(const EditorController&) = delete;
  EditorController& operator=(const EditorController&) = delete;

  // Builds the document from stored blocks (sorted by sort key); once only.
  // A long page (see PageParts) gets its first part now and the rest at its
  // end on later turns of the event loop, with no edit reported and nothing
  // for undo (the steps typed meanwhile stay); with a block to reveal it is
  // built whole.
  void load(std::vector<Block> blocks, std::optional<std::string> revealBlockUid = std::nullopt);
  bool isLoaded() const { return loaded_; }
  void dispose();
  // Whether the document holds every stored block of the page.
  bool isComplete() const { return parts_.done(); }
  // Appends whatever the document does not hold yet, and lands the rest of
  // a paste still landing, at once. Everything that moves blocks, saves,
  // compares or reads the page as a whole calls it first; typing, splitting
  // and joining among the blocks built so far, painting and layout need
  // only the part built, and the rest keeps coming after such edits without
  // touching their undo steps.
  void ensureComplete();
  // A paste of more than kPasteStep blocks lands kPasteStep of them per turn
  // of the event loop, all in one undoable step, with the caret following
  // what landed; anything else that edits the page lands the rest first.
  static constexpr std::size_t kPasteStep = 200;
  // A turn also ends once it landed this many text positions (a long line
  // lands as blocks of thousands of positions, each far slower to lay out).
  static constexpr std::size_t kPastePositions = 10000;
  // A turn that ends with a block of at least this many positions leaves an
  // empty block after it, which the next block then fills: Qt lays out again
  // the block that a new one is put after, and this one would be laid out
  // twice.
  static constexpr qsizetype kLongPastedBlock = 5000;
  // A turn that takes longer than kPasteTurn on the clock makes the next
  // parts smaller in proportion, down to kPasteStepLeast blocks; one that
  // takes less than half of it lets them grow back to kPasteStep.
  static constexpr std::chrono::milliseconds kPasteTurn{30};
  // The wait before each later part of a long page is built.
  static constexpr std::chrono::milliseconds kPartDelay{1};
  static constexpr std::size_t kPasteStepLeast = 20;
  bool isPasting() const { return landing_.has_value(); }
  // Called with the number of blocks a paste added, once all of it landed
  // and the caret is after it (the view brings the caret into view).
  [[nodiscard]] ChangeStream<int>::Subscription watchPasteLanded(std::function<void(const int&)> listener) {
    return pasteLanded_.subscribe(std::move(listener));
  }
  // Ends a paste still landing where it is (the page closes): what landed
  // stays and is saved, the text after the caret included.
  void stopPaste();
  // The page's block count: the document's, or while it is still being
  // built, the count of blocks loaded.
  int blockCount() const { return isComplete() ? document_.nodeCount() : int(parts_.total()); }
  // Called with the index of the first block of each part appended after
  // the load, while the part's edit is open (see EditorDocument::append):
  // listeners bring what they keep per block up to date for the new blocks.
  [[nodiscard]] ChangeStream<int>::Subscription watchAppended(std::function<void(const int&)> listener) {
    return appended_.subscribe(std::move(listener));
  }

  const std::string& pageUid() const { return pageUid_; }
  EditorDocument& document() { return document_; }
  DocumentBlockSync& sync() { return sync_; }
  ChangeStream<BlockChangeBatch>& changes() { return sync_.changes(); }
  EditorHost& host() { return host_; }

  void handleIntent(const EditorIntent& intent);

  // The node at the selection's extent, or an invalid block.
  QTextBlock selectedNode() const;
  std::vector<QTextBlock> selectedNodes() const;
  std::optional<QString> nodeForBlockId(const std::string& blockUid);
  // The same among the blocks built so far (for what only shows them).
  std::optional<QString> builtNodeForBlockId(const std::string& blockUid) const;
  std::optional<BlockDraft> draftForNodeId(const QString& nodeId);

  // Inserts blocks at the caret (a paste): at once, or for a long list
  // over several turns (see kPasteStep).
  void insertSpecs(std::vector<BlockSpec> specs);
  // The same for the blocks of a feed, landing each part as it is read.
  void insertFeed(std::unique_ptr<BlockFeed> feed);
  // The selected nodes as blocks, texts cut to the selection, the smallest
  // depth made 0; empty when nothing is selected.
  std::vector<BlockSpec> selectionSpecs();
  void convertBlock(BlockType type);
  void insertBlock(const BlockSpec& spec);
  void applyStoredBlock(const BlockDraft& draft);
  void toggleTaskNode(const QString& nodeId);

  // Remote and outside changes.
  void applyRemote(std::vector<Block> blocks, const std::vector<std::string>& deletedUids);
  void applyDrafts(const std::vector<BlockDraft>& drafts);

  const EditorFormatState& formatState() const { return formatState_; }
  [[nodiscard]] ChangeStream<EditorFormatState>::Subscription watchFormatState(
      std::function<void(const EditorFormatState&)> listener);
  void setFocused(bool focused);
  const QSet<QString>& hiddenBlocks() const { return hidden_; }
  const std::optional<InlineQuery>& activeQuery() const { return queries_.active(); }
  void setActiveQuery(std::optional<InlineQuery> query) { queries_.setActive(std::move(query)); }
  // The query the user closed; the detector does not offer it again.
  const std::optional<std::pair<QString, int>>& dismissedQuery() const { return queries_.dismissed(); }
  [[nodiscard]] ChangeStream<std::optional<InlineQuery>>::Subscription watchActiveQuery(
      std::function<void(const std::optional<InlineQuery>&)> listener) {
    return queries_.changes().subscribe(std::move(listener));
  }
  std::optional<PendingReveal> takePendingReveal() { return std::exchange(pendingReveal_, std::nullopt); }

  static constexpr std::chrono::milliseconds kFlashDuration{2000};
  // Flashes the block for two seconds (restarted by a later flash); false
  // when no node holds the block.
  bool flashBlock(const std::string& blockUid, std::optional<std::pair<int, int>> range = std::nullopt);
  const std::optional<FlashTarget>& flash() const { return flash_; }
  // Called with the new value whenever a flash starts or ends.
  [[nodiscard]] ChangeStream<std::optional<FlashTarget>>::Subscription watchFlash(
      std::function<void(const std::optional<FlashTarget>&)> listener);
  // The range when it is a real part of the node's text, else none (the
  // whole block flashes).
  std::optional<std::pair<int, int>> validFlashRange(const QString& nodeId, std::optional<std::pair<int, int>> range) const;

  void refreshFormatState();
  void updateHiddenBlocks(const DocumentChange& change);
  // After a step that removed blocks: brings the to-dos that follow the
  // removal up to valid depths (TodoDepthRepair), within the same undoable
  // step. Called by the view after each key and at the end of every intent.
  void repairTodoDepths();

 private:
  void execute(std::vector<EditRequest> requests) { document_.execute(requests); }
  // Appends the parts of a long page that are not built yet.
  void completeParts();
  // Whether a change of the page still being built needs its rest first:
  // an edit inside the blocks built so far (typing, a block split or
  // joined among them) does not.
  bool needsWholePage(const DocumentChange& change) const;
  // A paste: `head` lands first, then each block of `feed`, built as it
  // lands, after the one before it (`previous`). The last block waits for
  // the feed's end: when the paste split a text block, the text after the
  // caret went into a block of its own (`tailId`), which a last text block
  // takes over.
  struct PasteLanding {
    std::vector<EditRequest> head;
    std::unique_ptr<BlockFeed> feed;
    std::deque<BlockSpec> pending;  // read, not landed; indents still relative to `base`
    int base = 0;           // the depth at the caret
    std::size_t landed = 0;  // blocks of the feed landed
    bool headLanded = false;
    std::size_t step = kPasteStep;  // blocks per turn, from the last turn's time
    qsizetype total = 0;            // nodes of the page once all landed (as far as known)
    bool tablesReserved = false;    // the per-node tables have room for `total`
    QString previous;
    QString caretNode;      // where the caret goes once all landed, unless
    bool caretAtLastBody = false;  // it goes to the last block of the feed
    int caretOffset = 0;    // in BlockText units
    QString tailId;         // none when nothing followed the caret
    BlockContent tail;
    QString shellId;        // the empty block the first pending block fills; none mostly

    BlockSpec rebased(const BlockSpec& spec) const {
      return spec.copyWith(std::nullopt, std::clamp(spec.indent + base, 0, 8));
    }
    static EditorNode nodeOf(const QString& id, const BlockSpec& spec, BlockText text);
    // Moves what the feed has read to `pending`; false when nothing came.
    bool refill(bool wait);
    // Whether the feed is done and at most its last block is pending.
    bool lastReached() const { return feed->done() && pending.size() <= 1; }
  };
  void land(PasteLanding landing);
  // Room for `count` nodes in one more of the tables kept per node; false
  // once every one has it.
  bool reserveNextTable(qsizetype count);
  // Lands up to `count` more blocks of the paste, ending after the block
  // that reaches `maxPositions` text positions (with `wait`, waiting for the
  // feed), then schedules the next turn or places the caret when none are
  // left.
  void landNext(std::size_t count, std::size_t maxPositions, bool wait = false);
  // The requests that end a paste: its last block, the caret.
  void landLast(std::vector<EditRequest>& part);
  void handleIntentBody(const EditorIntent& intent);
  // Appends the next part of the page (see PageParts::take).
  void appendPart(std::size_t minimum, std::size_t maximum, bool lazily = false);
  void scheduleNextPart();
  // The caret at a BlockText offset of a node (converted to document units).
  void placeCaretAtTextOffset(const QString& nodeId, int blockTextOffset);
  void placeCaret(const QString& nodeId, int documentOffset);
  void repairSelection(const std::optional<QString>& baseId, const std::optional<QString>& extentId);
  void recomputeHidden(const QTextBlock& from, const QTextBlock& to);
  // Notes where a change removed blocks, for repairTodoDepths.
  void noteRemovals(const DocumentChange& change);
  void undoOrRedo(bool redo);
  void moveSelectedBy(int delta);
  void indentSelected(int delta);
  void deleteBlock(const std::string& uid);
  void duplicateBlock(const std::string& uid);
  void unlinkMention(const MentionReference& mention, const std::string& text);
  void completeMention(const std::string& pageUid);
  void setLink(const std::optional<std::string>& link, const std::optional<std::string>& label);
  void highlight(const std::optional<std::string>& color);
  void toggleMark(TextMark mark);
  QCoro::Task<void> paste();
  void copySelection(bool cut);

  std::string pageUid_;
  EditorHost host_;
  const Clock& clock_;
  EditorDocument document_;
  DocumentBlockSync sync_;
  bool loaded_ = false;
  bool focused_ = false;
  EditorFormatState formatState_;
  // What the format state was last worked out from: the document and the
  // changes seen of it, the selection, the focus, the typing style and what can be undone.
  // A key typed asks twice (after the edit, then as the caret moves on):
  // the second time nothing it reads has changed.
  struct FormatInputs {
    const QTextDocument* document = nullptr;
    std::uint64_t changes = 0;
    int position = -1;
    int anchor = -1;
    bool focused = false;
    int typingRevision = 0;
    bool canUndo = false;
    bool canRedo = false;
    friend bool operator==(const FormatInputs&, const FormatInputs&) = default;
  };
  std::uint64_t changesSeen_ = 0;
  std::optional<FormatInputs> formatInputs_;
  ChangeStream<EditorFormatState> formatChanges_;
  QSet<QString> hidden_;
  // Per node: whether it is a collapsed toggle, and its depth (what hiding
  // depends on); a node without an entry is a top-level block, no toggle.
  QHash<QString, std::pair<bool, int>> hidingShape_;
  InlineQueryDetector queries_;
  // Nodes a removal touched (id and block position), until repairTodoDepths runs.
  QList<std::pair<QString, int>> todoRepairPlaces_;
  std::optional<PendingReveal> pendingReveal_;
  std::optional<FlashTarget> flash_;
  ChangeStream<std::optional<FlashTarget>> flashChanges_;
  std::unique_ptr<PendingTimer> flashTimer_;
  PageParts parts_;
  std::unique_ptr<PendingTimer> partTimer_;
  static constexpr int kMaxPartWaits = 40;
  int partWaits_ = 0;  // turns the next part waited for the layout
  ChangeStream<int> appended_;
  std::optional<PasteLanding> landing_;
  ChangeStream<int> pasteLanded_;
  std::unique_ptr<PendingTimer> landingTimer_;
  bool landingNow_ = false;  // inside landNext (its own notifications)
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace vellumo
