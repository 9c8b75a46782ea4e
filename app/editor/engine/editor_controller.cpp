#include "editor/engine/editor_controller.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

#include "model/blocks/block_type.h"
#include "editor/document/attributed_text.h"
#include "editor/document/block_node_factory.h"
#include "editor/document/document_nodes.h"
#include "editor/document/node_change_tracker.h"
#include "editor/document/node_format.h"
#include "editor/engine/todo_depth_repair.h"

namespace vellumo {

EditorController::EditorController(std::string pageUid, EditorHost host, const Clock& clock)
    : pageUid_(std::move(pageUid)), host_(std::move(host)), clock_(clock), sync_(document_, clock, pageUid_) {}

EditorController::~EditorController() { dispose(); }

void EditorController::dispose() {
  // Nothing is edited as the page goes: a paste still landing just ends.
  landingTimer_.reset();
  landing_.reset();
  partTimer_.reset();
  appended_.close();
  pasteLanded_.close();
  flashTimer_.reset();
  flash_.reset();
  document_.onChange(nullptr);
  document_.composer().onChange(nullptr);
  sync_.onAfterChange(nullptr);
  sync_.changes().close();
  formatChanges_.close();
  queries_.changes().close();
}

void EditorController::load(std::vector<Block> blocks, std::optional<std::string> revealBlockUid) {
  if (loaded_) throw std::logic_error("EditorController::load called twice");
  loaded_ = true;
  const auto bySortKey = [](const Block& a, const Block& b) { return a.sortKey < b.sortKey; };
  // The store reads a page's blocks in order already.
  if (!std::is_sorted(blocks.begin(), blocks.end(), bySortKey)) std::stable_sort(blocks.begin(), blocks.end(), bySortKey);
  // A block to reveal may lie anywhere: that page is built whole.
  const bool inParts = !revealBlockUid && blocks.size() > PageParts::kWholeUpTo;
  parts_.reset(std::move(blocks));
  document_.load(parts_.take(inParts ? PageParts::kFirstPart : PageParts::kAll, PageParts::kAll,
                             [this](const QString& id, Block block) { sync_.remember(id, std::move(block)); }));
  sync_.beforeWholePage([this] { ensureComplete(); });
  document_.onChange([this](const DocumentChange& change) {
    // The rest goes after the end first where the edit needs it, leaving
    // the edit's positions and its undo step as they are.
    if (needsWholePage(change)) completeParts();
    noteRemovals(change);
    sync_.onDocumentChanged(change);
  });
  sync_.onAfterChange([this](const DocumentChange& change) {
    ++changesSeen_;
    updateHiddenBlocks(change);
    refreshFormatState();
  });
  document_.composer().onChange([this] { refreshFormatState(); });
  updateHiddenBlocks({});
  if (revealBlockUid) pendingReveal_ = PendingReveal{*revealBlockUid, false};
  if (!parts_.done()) scheduleNextPart();
}

bool EditorController::needsWholePage(const DocumentChange& change) const {
  if (parts_.done()) return false;
  // Undo, redo and anything that names no block are compared over the
  // whole page.
  if (change.edits.empty()) return true;
  const int lastBuilt = document_.nodeCount() - 1;
  return std::any_of(change.edits.begin(), change.edits.end(), [lastBuilt](const NodeEdit& edit) {
    // A new block gets a sort key between its neighbours: below the last
    // block built, its neighbour is still to come. A move may go anywhere.
    return edit.kind == NodeEdit::Kind::moved ||
           (edit.kind == NodeEdit::Kind::inserted && (!edit.block.isValid() || edit.block.blockNumber() >= lastBuilt));
  });
}

void EditorController::scheduleNextPart() {
  TimerSource& timers = host_.timers != nullptr ? *host_.timers : QtTimerSource::instance();
  // On a timer, not as a posted event: a posted turn runs before the repaint
  // a key or a scroll asked for meanwhile, and the frame would wait for it.
  partTimer_ = timers.start(kPartDelay, [this] {
    // One turn lays out one part, never also what the layout still owes
    // (a layout that does not get there in a few dozen turns is not waited for).
    if (!document_.layoutPending() || ++partWaits_ > kMaxPartWaits) {
      partWaits_ = 0;
      appendPart(PageParts::kPart, PageParts::kPartMax);
    }
    if (parts_.done()) {
      partTimer_.reset();
    } else {
      scheduleNextPart();
    }
  });
}

void EditorController::ensureComplete() {
  if (landing_ && !landingNow_) {
    landNext(std::numeric_limits<std::size_t>::max(), std::numeric_limits<std::size_t>::max(), true);
  }
  completeParts();
}

EditorNode EditorController::PasteLanding::nodeOf(const QString& id, const BlockSpec& spec, BlockText text) {
  return BlockNodeFactory::nodeFor(id, BlockContent{spec.type, spec.indent, std::move(text), spec.props});
}

bool EditorController::PasteLanding::refill(bool wait) {
  std::vector<BlockSpec> read = feed->take(wait);
  for (auto& spec : read) pending.push_back(std::move(spec));
  return !read.empty();
}

void EditorController::land(PasteLanding landing) {
  landing.total = qsizetype(document_.nodeCount()) + qsizetype(landing.head.size()) +
                  qsizetype(landing.pending.size() + landing.feed->sizeHint()) + 1;
  landing_ = std::move(landing);
  landNext(kPasteStep, kPastePositions);
}

bool EditorController::reserveNextTable(qsizetype count) {
  if (document_.reserveNodes(count) || sync_.reserveNext(count)) return true;
  if (hidingShape_.capacity() >= count) return false;
  hidingShape_.reserve(count);
  return true;
}

void EditorController::landLast(std::vector<EditRequest>& part) {
  PasteLanding& landing = *landing_;
  std::optional<BlockSpec> last;
  if (!landing.pending.empty()) {
    last = landing.rebased(landing.pending.front());
    landing.pending.pop_front();
  }
  if (last && !landing.tailId.isEmpty() && BlockType::parse(last->type).isTextType()) {
    // The last pasted block takes over the text that followed the caret.
    part.push_back(edit::ReplaceNode{landing.tailId, PasteLanding::nodeOf(landing.tailId, *last,
                                                                          BlockText::concat(last->text, landing.tail.text))});
    landing.caretOffset = int(last->text.length());
    ++landing.landed;
    return;
  }
  if (last) {
    const QString id = NodeChangeTracker::freshId();
    if (landing.caretAtLastBody) landing.caretOffset = int(last->text.length());
    part.push_back(edit::InsertNodeAfter{landing.previous, PasteLanding::nodeOf(id, *last, std::move(last->text))});
    landing.previous = id;
    ++landing.landed;
  }
  if (landing.caretAtLastBody && landing.landed > 0) landing.caretNode = landing.previous;
}

void EditorController::landNext(std::size_t count, std::size_t maxPositions, bool wait) {
  PasteLanding& landing = *landing_;
  std::vector<EditRequest> part;
  const bool first = !landing.headLanded;
  if (first) part = std::move(landing.head);
  const Clock::TimePoint turnStart = clock_.now();
  if (!wait) count = std::min(count, landing.step);
  // Every table kept per node grows to the paste's size early on, one per
  // turn: grown by the turns, they would all grow at once in one of them,
  // and grown together in the first, they would make it as long (a pause
  // as long as the page either way).
  if (!landing.tablesReserved) landing.tablesReserved = !reserveNextTable(landing.total);
  std::size_t positions = 0;
  qsizetype lastLength = 0;  // of the last block landed
  for (std::size_t n = 0; n < count && positions < maxPositions;) {
    // The last block lands with the end, once the feed is known to be done.
    if (landing.pending.size() <= 1 && !landing.feed->done()) {
      if (!landing.refill(wait) && !landing.feed->done()) break;
      continue;
    }
    if (landing.lastReached()) break;
    // Moved out as it lands, so a long paste does not stay in memory twice.
    BlockSpec spec = std::move(landing.pending.front());
    landing.pending.pop_front();
    spec.indent = std::clamp(spec.indent + landing.base, 0, 8);
    positions += spec.text.length();
    lastLength = spec.text.length();
    const bool intoShell = !landing.shellId.isEmpty();
    const QString id = intoShell ? std::exchange(landing.shellId, QString()) : NodeChangeTracker::freshId();
    EditorNode node = PasteLanding::nodeOf(id, spec, std::move(spec.text));
    if (intoShell) {
      part.push_back(edit::ReplaceNode{id, std::move(node)});
    } else {
      part.push_back(edit::InsertNodeAfter{landing.previous, std::move(node)});
    }
    landing.previous = id;
    ++landing.landed;
    ++n;
  }
  // What the feed read meanwhile decides whether a block follows.
  if (!landing.feed->done() && landing.pending.size() < 2) landing.refill(false);
  const bool done = landing.lastReached();
  if (done) {
    landLast(part);
  } else if (!part.empty()) {
    // After a long block, the next text block has its place already (see
    // kLongPastedBlock); a block that may be the last one gets none, as it
    // may take over the text after the caret. The caret follows what
    // landed, so the view shows the paste coming in.
    if (lastLength >= kLongPastedBlock && landing.pending.size() >= 2 &&
        BlockType::parse(landing.pending.front().type).isTextType()) {
      const BlockSpec& next = landing.pending.front();
      landing.shellId = NodeChangeTracker::freshId();
      part.push_back(edit::InsertNodeAfter{
          landing.previous,
          BlockNodeFactory::nodeFor(landing.shellId, BlockContent{next.type, std::clamp(next.indent + landing.base, 0, 8),
                                                                  BlockText(), next.props})});
    }
    const DocPosition start{landing.shellId.isEmpty() ? landing.previous : landing.shellId, 0};
    part.push_back(edit::ChangeSelection{DocSelection{start, start}});
  }
  landingTimer_.reset();
  landingNow_ = true;
  // One undoable step: every later part joins the first.
  if (!part.empty() && first) {
    document_.execute(part);
    landing.headLanded = true;
  } else if (!part.empty()) {
    document_.executeJoined(part);
  }
  landingNow_ = false;
  // Qt lays out a part's blocks as it lands: a turn that ran past its time
  // makes the next parts smaller (and a quick one lets them grow back), so
  // the window keeps painting between turns however slow the blocks are.
  if (const auto took = clock_.now() - turnStart; took > kPasteTurn) {
    landing.step = std::max(kPasteStepLeast, landing.step * std::size_t(kPasteTurn.count()) / std::size_t(took.count()));
  } else if (took < kPasteTurn / 2) {
    landing.step = std::min(kPasteStep, 2 * landing.step);
  }
  if (done) {
    const QString caretNode = landing.caretNode;
    const int caretOffset = landing.caretOffset;
    const auto added = int(landing.landed);
    landing_.reset();
    placeCaretAtTextOffset(caretNode, caretOffset);
    pasteLanded_.publish(added);
    return;
  }
  // The next turn waits on a timer rather than coming as a posted event: a
  // posted one would run before the repaint this turn asked for, and the
  // window would paint only every other turn. (A feed still reading is
  // looked at again shortly rather than on every turn too.)
  const auto delay = std::chrono::milliseconds(1);
  TimerSource& timers = host_.timers != nullptr ? *host_.timers : QtTimerSource::instance();
  landingTimer_ = timers.start(delay, [this] { landNext(kPasteStep, kPastePositions); });
}

void EditorController::stopPaste() {
  landingTimer_.reset();
  // The empty block the next block would have filled goes with the paste.
  if (landing_ && !landing_->shellId.isEmpty()) {
    landingNow_ = true;
    document_.executeJoined({edit::DeleteNode{landing_->shellId}});
    landingNow_ = false;
  }
  landing_.reset();
}

void EditorController::completeParts() {
  if (parts_.done()) return;
  partTimer_.reset();
  // Laid out at once only down to what is shown: the rest of a long page
  // would hold up the key or the action that asked for it.
  appendPart(PageParts::kAll, PageParts::kAll, true);
}

void EditorController::appendPart(std::size_t minimum, std::size_t maximum, bool lazily) {
  const auto nodes =
      parts_.take(minimum, maximum, [this](const QString& id, Block block) { sync_.remember(id, std::move(block)); });
  document_.append(nodes, [this](int first) {
    // A collapsed toggle above the part may hide its first blocks.
    QTextBlock from = document_.blockAt(first);
    while (from.previous().isValid() && DocumentNodes::depthOf(from) > 0) from = from.previous();
    recomputeHidden(from, QTextBlock());
    appended_.publish(first);
  }, lazily);
}

ChangeStream<EditorFormatState>::Subscription EditorController::watchFormatState(
    std::function<void(const EditorFormatState&)> listener) {
  return formatChanges_.subscribe(std::move(listener));
}

ChangeStream<std::optional<FlashTarget>>::Subscription EditorController::watchFlash(
    std::function<void(const std::optional<FlashTarget>&)> listener) {
  return flashChanges_.subscribe(std::move(listener));
}

void EditorController::setFocused(bool focused) {
  focused_ = focused;
  refreshFormatState();
}

QTextBlock EditorController::selectedNode() const {
  const Composer& composer = document_.composer();
  if (!composer.hasSelection()) return {};
  return document_.document().findBlock(composer.cursor().position());
}

std::vector<QTextBlock> EditorController::selectedNodes() const {
  const Composer& composer = document_.composer();
  if (!composer.hasSelection()) return {};
  const QTextCursor cursor = composer.cursor();
  std::vector<QTextBlock> nodes;
  const QTextBlock last = document_.document().findBlock(cursor.selectionEnd());
  for (QTextBlock block = document_.document().findBlock(cursor.selectionStart()); block.isValid(); block = block.next()) {
    nodes.push_back(block);
    if (block == last) break;
  }
  return nodes;
}

std::optional<QString> EditorController::nodeForBlockId(const std::string& blockUid) {
  ensureComplete();
  return builtNodeForBlockId(blockUid);
}

std::optional<QString> EditorController::builtNodeForBlockId(const std::string& blockUid) const {
  for (QTextBlock block = document_.document().begin(); block.isValid(); block = block.next()) {
    const QString id = DocumentNodes::idOf(block);
    if (stripDashes(id) == blockUid) return id;
  }
  return std::nullopt;
}

std::optional<BlockDraft> EditorController::draftForNodeId(const QString& nodeId) {
  ensureComplete();
  const QTextBlock block = document_.blockOf(nodeId);
  if (!block.isValid()) return std::nullopt;
  return sync_.draftFor(block);
}

void EditorController::placeCaret(const QString& nodeId, int documentOffset) {
  execute({edit::ChangeSelection{DocSelection{{nodeId, documentOffset}, {nodeId, documentOffset}}}});
}

void EditorController::placeCaretAtTextOffset(const QString& nodeId, int blockTextOffset) {
  const QTextBlock block = document_.blockOf(nodeId);
  if (!block.isValid()) return;
  placeCaret(nodeId, AttributedText::toDocumentOffset(block, blockTextOffset));
}

void EditorController::refreshFormatState() {
  if (!loaded_) return;
  queries_.react(document_);
  const Composer& composer = document_.composer();
  FormatInputs inputs{.document = &document_.document(),
                      .changes = changesSeen_,
                      .focused = focused_,
                      .typingRevision = composer.typingRevision(),
                      .canUndo = document_.canUndo(),
                      .canRedo = document_.canRedo()};
  if (composer.hasSelection()) {
    const QTextCursor cursor = composer.cursor();
    inputs.position = cursor.position();
    inputs.anchor = cursor.anchor();
  }
  if (formatInputs_ == inputs) return;
  formatInputs_ = inputs;
  EditorFormatState state;
  state.focused = focused_;
  state.canUndo = inputs.canUndo;
  state.canRedo = inputs.canRedo;
  if (composer.hasSelection()) {
    const QTextCursor cursor = composer.cursor();
    state.hasRange = cursor.hasSelection();
    const QTextBlock extent = document_.document().findBlock(cursor.position());
    // Not draftFor: asking for a draft would fix a new node's creation time.
    state.blockUid = stripDashes(DocumentNodes::idOf(extent));
    state.blockType = BlockContent::fromNode(DocumentNodes::read(extent)).type;
    if (!cursor.hasSelection()) {
      const QTextCharFormat& typing = composer.typingStyle();
      for (auto mark : AttributedText::marksOfBits(typing.intProperty(NodeFormat::kMarks))) state.marks.insert(mark);
      if (typing.hasProperty(NodeFormat::kHighlight)) {
        state.highlight = typing.stringProperty(NodeFormat::kHighlight).toStdString();
      }
      const int offset = cursor.position() - extent.position();
      if (DocumentNodes::isTextBlock(extent) && offset >= 1) {
        QTextCursor before(extent);
        before.setPosition(cursor.position());
        const QTextCharFormat format = before.charFormat();  // the character before the caret
        if (format.isAnchor()) state.link = format.anchorHref().toStdString();
      }
    } else {
      std::vector<BlockText> parts;
      const QTextBlock last = document_.document().findBlock(cursor.selectionEnd());
      for (QTextBlock block = document_.document().findBlock(cursor.selectionStart()); block.isValid();
           block = block.next()) {
        if (DocumentNodes::isTextBlock(block)) {
          const int from = std::max(0, cursor.selectionStart() - block.position());
          const int to = std::min(AttributedText::documentLength(block), cursor.selectionEnd() - block.position());
          parts.push_back(AttributedText::read(block, from, to));
        }
        if (block == last) break;
      }
      for (auto mark : TextMark::kAll) {
        bool on = !parts.empty();
        for (const auto& part : parts) {
          if (!part.isEmpty() && !part.allHaveMark(mark)) on = false;
        }
        if (on) state.marks.insert(mark);
      }
      std::optional<std::optional<std::string>> highlight;
      std::optional<std::optional<std::string>> link;
      bool sameHighlight = true;
      bool sameLink = true;
      for (const auto& part : parts) {
        for (const auto& run : part.runs()) {
          const auto* text = std::get_if<TextRun>(&run);
          if (text == nullptr) continue;
          if (!highlight) highlight = text->highlight();
          if (!link) link = text->link();
          sameHighlight = sameHighlight && *highlight == text->highlight();
          sameLink = sameLink && *link == text->link();
        }
      }
      if (highlight && sameHighlight) state.highlight = *highlight;
      if (link && sameLink) state.link = *link;
    }
  }
  if (state == formatState_) return;
  formatState_ = state;
  formatChanges_.publish(formatState_);
}

void EditorController::recomputeHidden(const QTextBlock& from, const QTextBlock& to) {
  std::optional<int> collapsedDepth;
  auto& layoutDocument = document_.document();
  for (QTextBlock block = from; block.isValid() && block != to; block = block.next()) {
    const QString id = DocumentNodes::idOf(block);
    const int depth = DocumentNodes::depthOf(block);
    const bool collapsedToggle = DocumentNodes::isCollapsedToggle(block);
    // Most blocks are top-level and no toggle: the shape a block without
    // an entry has.
    if (collapsedToggle || depth != 0) {
      hidingShape_[id] = {collapsedToggle, depth};
    } else {
      hidingShape_.remove(id);
    }
    const bool hidden = collapsedDepth && depth > *collapsedDepth;
    if (!hidden) collapsedDepth = collapsedToggle ? std::optional<int>(depth) : std::nullopt;
    const bool wasHidden = hidden_.contains(id);
    if (hidden) {
      hidden_.insert(id);
    } else {
      hidden_.remove(id);
    }
    if (block.isVisible() == hidden || wasHidden != hidden) {
      QTextBlock changed = block;
      changed.setVisible(!hidden);
      layoutDocument.markContentsDirty(block.position(), block.length());
    }
  }
}

void EditorController::updateHiddenBlocks(const DocumentChange& change) {
  // Only the subtree of the top-level block around a change can differ.
  const auto topOf = [](QTextBlock block) {
    while (block.previous().isValid() && DocumentNodes::depthOf(block) > 0) block = block.previous();
    return block;
  };
  const auto afterSubtree = [](QTextBlock block) {
    QTextBlock to = block.next();
    while (to.isValid() && DocumentNodes::depthOf(to) > 0) to = to.next();
    return to;
  };
  const bool removesOrMoves = std::any_of(change.edits.begin(), change.edits.end(), [](const NodeEdit& e) {
    return e.kind == NodeEdit::Kind::removed || e.kind == NodeEdit::Kind::moved;
  });
  if (change.edits.empty() || removesOrMoves) {
    hidden_.clear();
    hidingShape_.clear();
    recomputeHidden(document_.document().begin(), QTextBlock());
    return;
  }
  const bool inserts = std::any_of(change.edits.begin(), change.edits.end(), [](const NodeEdit& e) {
    return e.kind == NodeEdit::Kind::inserted;
  });
  if (inserts) {
    // New blocks (a paste lands thousands per step): the stretch from the
    // first to the last edited block, not the whole page.
    QTextBlock first;
    QTextBlock last;
    for (const auto& edit : change.edits) {
      if (!edit.block.isValid()) continue;
      if (!first.isValid() || edit.block.blockNumber() < first.blockNumber()) first = edit.block;
      if (!last.isValid() || edit.block.blockNumber() > last.blockNumber()) last = edit.block;
    }
    if (first.isValid()) recomputeHidden(topOf(first), afterSubtree(last));
    return;
  }
  for (const auto& edit : change.edits) {
    if (!edit.block.isValid()) continue;
    const std::pair<bool, int> shape{DocumentNodes::isCollapsedToggle(edit.block), DocumentNodes::depthOf(edit.block)};
    if (hidingShape_.value(edit.nodeId, {false, 0}) == shape) continue;
    recomputeHidden(topOf(edit.block), afterSubtree(edit.block));
  }
}

void EditorController::applyRemote(std::vector<Block> blocks, const std::vector<std::string>& deletedUids) {
  ensureComplete();
  std::stable_sort(blocks.begin(), blocks.end(), [](const Block& a, const Block& b) {
    return a.sortKey != b.sortKey ? a.sortKey < b.sortKey : a.uid < b.uid;
  });
  for (const auto& block : blocks) {
    const auto existing = nodeForBlockId(block.uid);
    const QString id = existing.value_or(QString::fromStdString(block.uid));
    EditorNode node = BlockNodeFactory::nodeFor(id, BlockContent::fromDraft(block));
    sync_.rememberApplied(id, block, node);
    if (existing) {
      execute({edit::ReplaceNode{id, std::move(node)}});
      continue;
    }
    int index = document_.nodeCount();
    for (QTextBlock candidate = document_.document().begin(); candidate.isValid(); candidate = candidate.next()) {
      const QString candidateId = DocumentNodes::idOf(candidate);
      const auto key = sync_.sortKeyOf(candidateId);
      if (!key || candidateId == id) continue;
      if (*key > block.sortKey || (*key == block.sortKey && stripDashes(candidateId) > block.uid)) {
        index = candidate.blockNumber();
        break;
      }
    }
    execute({edit::InsertNodeAt{index, std::move(node)}});
  }
  for (const auto& uid : deletedUids) {
    const auto id = nodeForBlockId(uid);
    if (!id) continue;
    sync_.forget(*id);
    const QTextBlock block = document_.blockOf(*id);
    const Composer& composer = document_.composer();
    if (composer.hasSelection()) {
      const QTextCursor cursor = composer.cursor();
      const QTextDocument& doc = document_.document();
      if (doc.findBlock(cursor.anchor()) == block || doc.findBlock(cursor.position()) == block) {
        execute({edit::ChangeSelection{std::nullopt}});
      }
    }
    if (document_.nodeCount() > 1) {
      execute({edit::DeleteNode{*id}});
    } else {
      // The last node stays, but not as the deleted block: under its old id
      // the next keystroke would bring the deleted block back everywhere.
      EditorNode empty;
      empty.id = NodeChangeTracker::freshId();
      empty.blockType = "paragraph";
      empty.indent = DocumentNodes::depthOf(block);
      execute({edit::ReplaceNode{*id, std::move(empty)}});
    }
  }
}

void EditorController::applyDrafts(const std::vector<BlockDraft>& drafts) {
  ensureComplete();
  std::vector<EditRequest> requests;
  for (const auto& draft : drafts) {
    const auto id = nodeForBlockId(draft.uid);
    if (!id) continue;
    requests.push_back(edit::ReplaceNode{*id, BlockNodeFactory::nodeFor(*id, BlockContent::fromDraft(draft))});
  }
  if (requests.empty()) return;
  const Composer& composer = document_.composer();
  if (composer.hasSelection()) {
    const QTextCursor cursor = composer.cursor();
    const DocPosition base = document_.positionOf(cursor.anchor());
    const DocPosition extent = document_.positionOf(cursor.position());
    requests.push_back(edit::ChangeSelection{DocSelection{base, extent}});
  }
  execute(std::move(requests));
}

}  // namespace vellumo

namespace vellumo {

std::optional<std::pair<int, int>> EditorController::validFlashRange(const QString& nodeId,
                                                                   std::optional<std::pair<int, int>> range) const {
  if (!range || range->first < 0 || range->second < 0 || range->first == range->second) return std::nullopt;
  const QTextBlock block = document_.blockOf(nodeId);
  if (!block.isValid() || !DocumentNodes::isTextBlock(block)) return std::nullopt;
  if (AttributedText::documentLength(block) < range->second) return std::nullopt;
  return range;
}

bool EditorController::flashBlock(const std::string& blockUid, std::optional<std::pair<int, int>> range) {
  ensureComplete();
  const auto id = nodeForBlockId(blockUid);
  if (!id) return false;
  flashTimer_.reset();
  flash_ = FlashTarget{*id, validFlashRange(*id, range)};
  TimerSource& timers = host_.timers != nullptr ? *host_.timers : QtTimerSource::instance();
  flashTimer_ = timers.start(kFlashDuration, [this] {
    flash_.reset();
    flashChanges_.publish(flash_);
  });
  flashChanges_.publish(flash_);
  return true;
}

void EditorController::noteRemovals(const DocumentChange& change) {
  // Any removed block counts, not only a to-do: a paragraph that was a to-do
  // a moment ago, merged away, leaves the same gap in the run.
  const bool removed = std::any_of(change.edits.begin(), change.edits.end(),
                                   [](const NodeEdit& edit) { return edit.kind == NodeEdit::Kind::removed; });
  if (!removed) return;
  for (const auto& edit : change.edits) {
    if (edit.kind != NodeEdit::Kind::removed && edit.block.isValid()) {
      todoRepairPlaces_.append({edit.nodeId, edit.block.position()});
    }
  }
}

void EditorController::repairTodoDepths() {
  const auto places = std::exchange(todoRepairPlaces_, {});
  std::vector<EditRequest> requests;
  for (const auto& [id, position] : places) {
    // Found by position (no walk over the page); a block that moved since is skipped.
    const QTextBlock block = document_.document().findBlock(position);
    if (!block.isValid() || DocumentNodes::idOf(block) != id) continue;
    for (auto& request : TodoDepthRepair::requestsFrom(block)) requests.push_back(std::move(request));
  }
  if (!requests.empty()) document_.executeJoined(requests);
}

}  // namespace vellumo
