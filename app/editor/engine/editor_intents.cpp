// The bodies of the editor intents: each builds the edit requests of one
// undoable step and runs them through EditorDocument::execute.
#include <algorithm>

#include "editor/document/attributed_text.h"
#include "editor/document/block_node_factory.h"
#include "editor/document/document_nodes.h"
#include "editor/document/node_change_tracker.h"
#include "editor/document/node_format.h"
#include "editor/document/overloaded.h"
#include "editor/engine/editor_controller.h"

namespace vellumo {
namespace {

using nlohmann::ordered_json;

EditorNode emptyParagraph(int depth) { return BlockNodeFactory::emptyParagraph(NodeChangeTracker::freshId(), depth); }

// The length in BlockText units, so it only suits placeCaretAtTextOffset or
// PasteLanding::caretOffset. A DocPosition needs document units, as endOf gives them.
int textLength(const BlockText& text) { return int(text.length()); }

DocPosition endOf(const QTextBlock& block) {
  return {DocumentNodes::idOf(block), AttributedText::documentLength(block)};
}

}  // namespace

// The bodies below rely on ensureComplete having run here: deleteBlock, moveSelectedBy and
// indentSelected count or walk blocks without calling it. Methods that are also called from
// outside the intents, such as convertBlock or toggleTaskNode, call it again themselves. The depth
// repair comes last because it needs the removals the body caused. A paste is a coroutine and may
// still be waiting for the clipboard when this returns.
void EditorController::handleIntent(const EditorIntent& intent) {
  if (!loaded_) return;
  ensureComplete();
  handleIntentBody(intent);
  repairTodoDepths();
}

void EditorController::handleIntentBody(const EditorIntent& intent) {
  std::visit(
      Overloaded{
          [&](const SelectAllIntent&) {
            const QTextBlock first = document_.document().begin();
            const QTextBlock last = document_.document().lastBlock();
            execute({edit::ChangeSelection{DocSelection{{DocumentNodes::idOf(first), 0}, endOf(last)}}});
          },
          [&](const PasteIntent&) { scope_.start(paste(), "editor"); },
          [&](const CopyIntent& i) { copySelection(i.cut); },
          [&](const ToggleCollapsedIntent& i) {
            const auto id = nodeForBlockId(i.blockUid);
            if (!id) return;
            const EditorNode node = document_.nodeAt(document_.blockOf(*id));
            const auto collapsed = node.props.find("collapsed");
            // A missing or non-boolean value counts as expanded, so the first toggle stores true.
            // The type is checked first because get<bool> throws on any other JSON type.
            const bool isCollapsed = collapsed != node.props.end() && collapsed->is_boolean() && collapsed->get<bool>();
            execute({edit::SetBlockProp{*id, "collapsed", ordered_json(!isCollapsed)}});
          },
          [&](const ToggleTodoIntent&) {
            const QTextBlock block = selectedNode();
            if (!block.isValid()) return;
            if (DocumentNodes::kindOf(block) == NodeKind::task) {
              toggleTaskNode(DocumentNodes::idOf(block));
            } else {
              convertBlock(BlockType::todo);
            }
          },
          [&](const RedoIntent&) { undoOrRedo(true); },
          [&](const UndoIntent&) { undoOrRedo(false); },
          [&](const MoveBlockToIntent& i) {
            const auto id = nodeForBlockId(i.blockUid);
            if (!id) return;
            const QTextBlock block = document_.blockOf(*id);
            // The target is an index in the whole page, which is why the page must be complete by
            // now. A block already at the target sends no request.
            const int target = std::clamp(i.index, 0, document_.nodeCount() - 1);
            if (target != block.blockNumber()) execute({edit::MoveNode{*id, target}});
          },
          [&](const MoveBlockDownIntent&) { moveSelectedBy(1); },
          [&](const MoveBlockUpIntent&) { moveSelectedBy(-1); },
          [&](const OutdentIntent&) { indentSelected(-1); },
          [&](const IndentIntent&) { indentSelected(1); },
          [&](const ClosePopupIntent&) { queries_.dismiss(); },
          [&](const DismissQueryIntent&) {
            if (!queries_.active()) return;
            const InlineQuery query = *queries_.active();
            // The caret is put at the start of the deleted range within the same step, so undo
            // brings back the text and the deletion leaves no caret inside the range that went.
            const DocPosition start{query.nodeId, query.start};
            execute({edit::DeleteContent{start, {query.nodeId, query.end}},
                     edit::ChangeSelection{DocSelection{start, start}}});
            queries_.setActive(std::nullopt);
          },
          [&](const SetBlockPropIntent& i) {
            if (const auto id = nodeForBlockId(i.blockUid)) execute({edit::SetBlockProp{*id, i.key, i.value}});
          },
          [&](const DuplicateBlockIntent& i) { duplicateBlock(i.blockUid); },
          [&](const FocusBlockEndIntent& i) {
            const auto id = nodeForBlockId(i.blockUid);
            if (!id) return;
            const QTextBlock block = document_.blockOf(*id);
            const DocPosition end = endOf(block);
            // In a text block the caret collapses at the end. Any other node is selected whole,
            // from 0 to its end.
            const DocPosition start = DocumentNodes::isTextBlock(block) ? end : DocPosition{*id, 0};
            execute({edit::ChangeSelection{DocSelection{start, end}}});
            if (host_.requestFocus) host_.requestFocus();
          },
          [&](const DeleteBlockIntent& i) { deleteBlock(i.blockUid); },
          [&](const UnlinkMentionIntent& i) { unlinkMention(i.mention, i.text); },
          [&](const CompleteMentionIntent& i) { completeMention(i.pageUid); },
          [&](const InsertTextIntent& i) {
            if (!document_.composer().hasSelection()) return;
            execute({edit::InsertAtCaret{BlockText({TextRun(i.text)})}});
          },
          [&](const ApplyStoredBlockIntent& i) { applyStoredBlock(i.draft); },
          [&](const InsertBlockIntent& i) { insertBlock(i.spec); },
          [&](const ConvertBlockIntent& i) { convertBlock(i.type); },
          [&](const SetLinkIntent& i) { setLink(i.link, i.label); },
          [&](const HighlightIntent& i) { highlight(i.color); },
          [&](const ToggleMarkIntent& i) { toggleMark(i.mark); },
      },
      intent);
}

// Files are tried first, and only when they were not handled are the clipboard's blocks asked for.
// Both waits give control back to the event loop, so the caret may move meanwhile: insertFeed
// reads it afterwards, and the paste lands where the caret is then. A null feed is dropped there.
QCoro::Task<void> EditorController::paste() {
  if (host_.pasteFiles) {
    const bool handled = co_await scope_.await([&] { return host_.pasteFiles(); });
    if (handled) co_return;
  }
  if (!host_.clipboardBlocks) co_return;
  std::unique_ptr<BlockFeed> blocks = co_await scope_.await([&] { return host_.clipboardBlocks(); });
  insertFeed(std::move(blocks));
}

std::vector<BlockSpec> EditorController::selectionSpecs() {
  ensureComplete();
  const Composer& composer = document_.composer();
  // A bare caret gives no specs, so copying or cutting without a range does nothing.
  if (!composer.hasSelection() || !composer.cursor().hasSelection()) return {};
  const QTextCursor cursor = composer.cursor();
  const auto& doc = document_.document();
  const QTextBlock first = doc.findBlock(cursor.selectionStart());
  const QTextBlock last = doc.findBlock(cursor.selectionEnd());
  std::vector<BlockSpec> specs;
  for (QTextBlock block = first; block.isValid(); block = block.next()) {
    BlockContent content = BlockContent::fromNode(document_.nodeAt(block));
    // Only text blocks are cut to the selection: the first from its start, the last up to its end,
    // those between whole. With 3 to 7 selected inside one block, both limits apply to it. Other
    // nodes are copied whole, since they have no text to cut.
    if (DocumentNodes::isTextBlock(block)) {
      const int from = block == first ? cursor.selectionStart() - block.position() : 0;
      const int to = block == last ? cursor.selectionEnd() - block.position() : AttributedText::documentLength(block);
      content.text = AttributedText::read(block, from, to);
    }
    specs.push_back(BlockSpec{content.type, content.depth, content.text, content.props});
    if (block == last) break;
  }
  // Depths become relative to the shallowest block: 2, 3, 2 turn into 0, 1, 0. A paste adds the
  // depth at the new caret again (PasteLanding::rebased), so the nesting survives in another
  // place.
  int shallowest = EditorDocument::kMaxDepth;
  for (const auto& spec : specs) shallowest = std::min(shallowest, spec.indent);
  for (auto& spec : specs) spec.indent -= shallowest;
  return specs;
}

void EditorController::copySelection(bool cut) {
  const std::vector<BlockSpec> specs = selectionSpecs();
  if (specs.empty()) return;
  if (host_.copyBlocks) host_.copyBlocks(specs);
  if (!cut) return;
  const QTextCursor cursor = document_.composer().cursor();
  // Both ends are turned into node positions before the step runs, as the cursor's raw positions
  // shift once text is deleted. The caret then collapses at the start.
  const DocPosition start = document_.positionOf(cursor.selectionStart());
  execute({edit::DeleteContent{start, document_.positionOf(cursor.selectionEnd())},
           edit::ChangeSelection{DocSelection{start, start}}});
}

void EditorController::toggleTaskNode(const QString& nodeId) {
  ensureComplete();
  const QTextBlock block = document_.blockOf(nodeId);
  // The id may be of a node that has gone or is no longer a to-do, and then nothing changes. A
  // to-do without the property reads as not complete, so it becomes complete.
  if (!block.isValid() || DocumentNodes::kindOf(block) != NodeKind::task) return;
  execute({edit::SetTaskComplete{nodeId, !block.blockFormat().boolProperty(NodeFormat::kComplete)}});
}

// Keeps the selection when both nodes it had before the undo or redo still exist. Otherwise the
// caret goes to the end of the page. Missing ids count as gone too: if there was no selection
// before the step and there is one after it, that one is replaced as well.
void EditorController::repairSelection(const std::optional<QString>& baseId, const std::optional<QString>& extentId) {
  if (!document_.composer().hasSelection()) return;
  const bool valid = baseId && extentId && document_.blockOf(*baseId).isValid() && document_.blockOf(*extentId).isValid();
  if (valid) return;
  execute({edit::ChangeSelection{DocSelection{endOf(document_.document().lastBlock()), endOf(document_.document().lastBlock())}}});
}

void EditorController::undoOrRedo(bool redo) {
  ensureComplete();
  std::optional<QString> baseId;
  std::optional<QString> extentId;
  // The ends are remembered by node id, not by position, because the step may insert or remove
  // blocks above them. They must be read before it runs.
  if (document_.composer().hasSelection()) {
    const QTextCursor cursor = document_.composer().cursor();
    baseId = DocumentNodes::idOf(document_.document().findBlock(cursor.anchor()));
    extentId = DocumentNodes::idOf(document_.document().findBlock(cursor.position()));
  }
  if (redo ? !document_.canRedo() : !document_.canUndo()) return;
  if (redo) {
    document_.redo();
  } else {
    document_.undo();
  }
  repairSelection(baseId, extentId);
}

// Moves one block, the one at the selection's extent, even when several are selected. At the edge
// of the page the clamp gives back the block's own index and nothing runs: in a page of 5, block 4
// plus 1 is clamped to 4.
void EditorController::moveSelectedBy(int delta) {
  const QTextBlock block = selectedNode();
  if (!block.isValid()) return;
  const int target = std::clamp(block.blockNumber() + delta, 0, document_.nodeCount() - 1);
  if (target == block.blockNumber()) return;
  const QString id = DocumentNodes::idOf(block);
  const QTextCursor cursor = document_.composer().cursor();
  // The caret is kept as an id and an offset within the node, which stay true after the move,
  // while its position in the document changes.
  const DocSelection keep{{id, cursor.anchor() - block.position()}, {id, cursor.position() - block.position()}};
  execute({edit::MoveNode{id, target}, edit::ChangeSelection{keep}});
}

void EditorController::indentSelected(int delta) {
  // One request per node but a single execute, so one undo takes back the whole indent.
  std::vector<EditRequest> requests;
  for (const auto& block : selectedNodes()) {
    requests.push_back(edit::SetBlockDepth{DocumentNodes::idOf(block), DocumentNodes::depthOf(block) + delta});
  }
  if (!requests.empty()) execute(std::move(requests));
}

// Copies this one node only; blocks nested under it are not duplicated with it.
void EditorController::duplicateBlock(const std::string& uid) {
  const auto id = nodeForBlockId(uid);
  if (!id) return;
  const BlockContent content = BlockContent::fromNode(document_.nodeAt(document_.blockOf(*id)));
  // A block with an "att" prop is left alone, whatever its type.
  if (content.props.is_object() && content.props.contains("att")) return;
  EditorNode copy = BlockNodeFactory::nodeFor(NodeChangeTracker::freshId(), content);
  // The id and the kind are read now because the node is moved into the request below.
  const QString copyId = copy.id;
  const bool text = copy.isTextNode();
  execute({edit::InsertNodeAfter{*id, std::move(copy)}});
  // This comes after execute since turning a BlockText offset into document units needs the new
  // node to be in the document.
  if (text) placeCaretAtTextOffset(copyId, textLength(content.text));
}

// The requests run in order, and the deletion is last: by then the caret has left the block, and
// the document has another block to hold.
void EditorController::deleteBlock(const std::string& uid) {
  const auto id = nodeForBlockId(uid);
  if (!id) return;
  const QTextBlock block = document_.blockOf(*id);
  std::vector<EditRequest> requests;
  // The only block of a page is replaced by an empty paragraph of the same depth, so there is
  // still a line to type in.
  if (document_.nodeCount() == 1) {
    EditorNode empty = emptyParagraph(DocumentNodes::depthOf(block));
    const DocPosition start{empty.id, 0};
    requests.push_back(edit::InsertNodeAfter{*id, std::move(empty)});
    requests.push_back(edit::ChangeSelection{DocSelection{start, start}});
  } else if (const Composer& composer = document_.composer(); composer.hasSelection()) {
    const QTextCursor cursor = composer.cursor();
    const auto& doc = document_.document();
    // The selection is moved only when one of its ends lies in this block. One that merely spans
    // it, or lies elsewhere, stays as it is.
    if (doc.findBlock(cursor.anchor()) == block || doc.findBlock(cursor.position()) == block) {
      const QTextBlock previous = block.previous();
      const QTextBlock next = block.next();
      // The nearest text wins: the end of the block above, else the start of the block below.
      // Between two nodes without text there is no place for a caret, so the selection is cleared.
      if (previous.isValid() && DocumentNodes::isTextBlock(previous)) {
        requests.push_back(edit::ChangeSelection{DocSelection{endOf(previous), endOf(previous)}});
      } else if (next.isValid() && DocumentNodes::isTextBlock(next)) {
        const DocPosition start{DocumentNodes::idOf(next), 0};
        requests.push_back(edit::ChangeSelection{DocSelection{start, start}});
      } else {
        requests.push_back(edit::ChangeSelection{std::nullopt});
      }
    }
  }
  requests.push_back(edit::DeleteNode{*id});
  execute(std::move(requests));
}

// The reference may be out of date if the page was edited since it was made. An exact hit ends the
// search; until then the first mention of the same page is held as the fallback. When the page is
// mentioned nowhere, nothing changes.
void EditorController::unlinkMention(const MentionReference& mention, const std::string& text) {
  std::optional<DocPosition> found;
  std::optional<DocPosition> fallback;
  for (QTextBlock block = document_.document().begin(); block.isValid() && !found; block = block.next()) {
    if (!DocumentNodes::isTextBlock(block)) continue;
    const QString id = DocumentNodes::idOf(block);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const QTextCharFormat format = fragment.charFormat();
      if (format.objectType() != NodeFormat::kMentionObject ||
          format.stringProperty(NodeFormat::kMentionUid).toStdString() != mention.pageUid) {
        continue;
      }
      const int from = fragment.position() - block.position();
      // A range is tested, not just the start, because Qt joins neighbouring characters of equal
      // format into one fragment. Two mentions of one page side by side may form a fragment from 4
      // with length 2, and offset 5 is then the second of them.
      if (id == mention.nodeId && mention.offset >= from && mention.offset < from + fragment.length()) {
        found = DocPosition{id, mention.offset};
        break;
      }
      if (!fallback) fallback = DocPosition{id, from};
    }
  }
  const auto at = found ? found : fallback;
  if (!at) return;
  // A mention is one object character, hence the range of one position. The text goes in where it
  // stood, in the same step.
  execute({edit::DeleteContent{*at, {at->nodeId, at->offset + 1}}, edit::InsertText{*at, text}});
}

void EditorController::completeMention(const std::string& pageUid) {
  const std::optional<InlineQuery> query = queries_.active();
  if (!document_.composer().hasSelection() && !query) return;
  std::vector<EditRequest> requests;
  // The order matters: the typed query goes first, then the caret moves to its start, and
  // InsertAtCaret puts the mention there. Without a mention query, the mention goes in at the
  // present caret and no text is deleted.
  if (query && query->kind == InlineQuery::Kind::mention) {
    const DocPosition start{query->nodeId, query->start};
    requests.push_back(edit::DeleteContent{start, {query->nodeId, query->end}});
    requests.push_back(edit::ChangeSelection{DocSelection{start, start}});
  }
  requests.push_back(edit::InsertAtCaret{BlockText({MentionRun{pageUid}})});
  execute(std::move(requests));
  queries_.setActive(std::nullopt);
}

// Puts a stored block back at the place its sort key gives it, then leaves the caret in a text
// block below it, adding an empty paragraph when there is none.
void EditorController::applyStoredBlock(const BlockDraft& draft) {
  ensureComplete();
  const QString id = QString::fromStdString(draft.uid);
  EditorNode node = BlockNodeFactory::nodeFor(id, BlockContent::fromDraft(draft));
  // This must come before execute, which runs the change through the sync before it returns.
  sync_.rememberApplied(id, draft, node);
  // The block goes before the first node with a greater key, or at the end when there is none.
  // Nodes without a key are passed over: with nodes keyed a, none, c and a draft keyed b, the
  // index is 2, after the node without a key. An equal key also stays before it.
  int j = document_.nodeCount();
  for (QTextBlock block = document_.document().begin(); block.isValid(); block = block.next()) {
    const auto key = sync_.sortKeyOf(DocumentNodes::idOf(block));
    if (key && DocumentNodes::idOf(block) != id && *key > draft.sortKey) {
      j = block.blockNumber();
      break;
    }
  }
  std::vector<EditRequest> requests{edit::InsertNodeAt{j, std::move(node)}};
  const QTextBlock before = j > 0 ? document_.blockAt(j - 1) : QTextBlock();
  // An empty paragraph right above that the sync does not know gives way to the block. One it
  // knows stays, even though it is empty.
  if (before.isValid() && DocumentNodes::isEmptyPlainParagraph(before) && !sync_.isKnown(DocumentNodes::idOf(before))) {
    requests.push_back(edit::DeleteNode{DocumentNodes::idOf(before)});
  }
  // The requests have not run yet, so index j still means the node that will follow the inserted
  // one. From here on nodes are named by id, which the insertion and the deletion above do not
  // shift.
  const QTextBlock after = j < document_.nodeCount() ? document_.blockAt(j) : QTextBlock();
  if (after.isValid() && DocumentNodes::isTextBlock(after)) {
    const DocPosition start{DocumentNodes::idOf(after), 0};
    requests.push_back(edit::ChangeSelection{DocSelection{start, start}});
  } else {
    EditorNode empty = emptyParagraph(draft.depth);
    const DocPosition start{empty.id, 0};
    requests.push_back(edit::InsertNodeAfter{id, std::move(empty)});
    requests.push_back(edit::ChangeSelection{DocSelection{start, start}});
  }
  execute(std::move(requests));
}

void EditorController::insertBlock(const BlockSpec& spec) {
  ensureComplete();
  QTextBlock anchor = selectedNode();
  // Without a selection the block goes to the end of the page.
  if (!anchor.isValid()) anchor = document_.document().lastBlock();
  if (!anchor.isValid()) return;
  const int depth = DocumentNodes::depthOf(anchor);
  const QString anchorId = DocumentNodes::idOf(anchor);
  // An empty plain paragraph is used up rather than left above the new block, and the new node
  // keeps its id. In both cases the depth is the anchor's; spec.indent is not used.
  const bool replace = DocumentNodes::isEmptyPlainParagraph(anchor);
  const QString id = replace ? anchorId : NodeChangeTracker::freshId();
  EditorNode node = BlockNodeFactory::nodeFor(id, BlockContent{spec.type, depth, spec.text, spec.props});
  // The second test leaves out a type string that differs from the name of the type it parses to;
  // such a block is treated as one without text.
  const bool text = BlockType::parse(spec.type).isTextType() && spec.type == BlockType::parse(spec.type).name();
  std::vector<EditRequest> requests;
  if (replace) {
    requests.push_back(edit::ReplaceNode{anchorId, std::move(node)});
  } else {
    requests.push_back(edit::InsertNodeAfter{anchorId, std::move(node)});
  }
  if (!text) {
    // A block without text cannot take the caret, so it goes to the text block below or to a new
    // empty paragraph. `next` is read before the step runs, so it is the block after the anchor,
    // not the inserted one.
    const QTextBlock next = anchor.next();
    if (next.isValid() && DocumentNodes::isTextBlock(next)) {
      const DocPosition start{DocumentNodes::idOf(next), 0};
      requests.push_back(edit::ChangeSelection{DocSelection{start, start}});
    } else {
      EditorNode empty = emptyParagraph(depth);
      const DocPosition start{empty.id, 0};
      requests.push_back(edit::InsertNodeAfter{id, std::move(empty)});
      requests.push_back(edit::ChangeSelection{DocSelection{start, start}});
    }
  }
  execute(std::move(requests));
  if (text) placeCaretAtTextOffset(id, textLength(spec.text));
}

void EditorController::convertBlock(BlockType type) {
  ensureComplete();
  const QTextBlock block = selectedNode();
  if (!block.isValid()) return;
  // A type without text cannot take over the block's text, so it is inserted as a new block;
  // insertBlock replaces the current one only when it is an empty plain paragraph.
  if (!type.isTextType()) {
    insertBlock(BlockSpec::forType(type));
    return;
  }
  if (!DocumentNodes::isTextBlock(block)) return;
  const QString id = DocumentNodes::idOf(block);
  const BlockContent content = BlockContent::fromNode(document_.nodeAt(block));
  // Returning here keeps the props of a block that already has the type; the replacement below
  // would reset them to the defaults.
  if (content.type == type.name()) return;
  const QTextCursor cursor = document_.composer().cursor();
  // The replacement has the same id and text, so offsets taken before it still fit afterwards. The
  // selection has to be set again within the step because its node is exchanged.
  const DocSelection keep{document_.positionOf(cursor.anchor()), document_.positionOf(cursor.position())};
  execute({edit::ReplaceNode{id, BlockNodeFactory::nodeFor(
                                     id, BlockContent{std::string(type.name()), content.depth, content.text,
                                                      type.defaultProps()})},
           edit::ChangeSelection{keep}});
}

void EditorController::insertSpecs(std::vector<BlockSpec> specs) {
  insertFeed(std::make_unique<ReadyBlockFeed>(std::move(specs)));
}

void EditorController::insertFeed(std::unique_ptr<BlockFeed> feed) {
  ensureComplete();  // a paste still landing lands first
  if (!feed || !document_.composer().hasSelection()) return;
  // Whether the paste is one block decides how it joins the caret's block.
  std::vector<BlockSpec> specs = feed->take(true);
  // A feed may hand over one block and still have more to come, so it is read until there are two
  // blocks or it ends.
  while (specs.size() < 2 && !feed->done()) {
    for (auto& spec : feed->take(true)) specs.push_back(std::move(spec));
  }
  // Nothing was read, so this returns before the selected range is deleted.
  if (specs.empty()) return;
  if (QTextCursor selection = document_.composer().cursor(); selection.hasSelection()) {
    const DocPosition start = document_.positionOf(selection.selectionStart());
    execute({edit::DeleteContent{start, document_.positionOf(selection.selectionEnd())},
             edit::ChangeSelection{DocSelection{start, start}}});
  }
  // Read only after the deletion, which may have removed or joined blocks.
  const QTextBlock anchor = selectedNode();
  if (!anchor.isValid()) return;
  const QString anchorId = DocumentNodes::idOf(anchor);
  PasteLanding landing;
  landing.base = DocumentNodes::depthOf(anchor);
  // These values suit an anchor without text: the pasted blocks go after it and the caret ends in
  // the last of them. A text anchor changes them below.
  landing.previous = anchorId;
  landing.caretNode = anchorId;
  landing.caretAtLastBody = true;
  auto isText = [](const BlockSpec& spec) { return BlockType::parse(spec.type).isTextType(); };

  if (DocumentNodes::isTextBlock(anchor)) {
    landing.caretAtLastBody = false;
    const BlockContent content = BlockContent::fromNode(document_.nodeAt(anchor));
    const int caret = document_.composer().cursor().position() - anchor.position();
    // slice counts BlockText units, the caret document units. With "ab", an unknown run and "cd",
    // a caret after the c is at document offset 4 but text offset 3; slicing at 4 would cut one
    // character too late.
    const auto t = std::size_t(AttributedText::toBlockTextOffset(anchor, caret));
    BlockText head = content.text.slice(0, t);
    BlockText tail = content.text.slice(t);
    const BlockSpec first = landing.rebased(specs.front());
    const bool textFirst = isText(first);
    // An empty plain paragraph takes on the type and props of the first pasted text block. Any
    // other anchor keeps its own, and only the text is joined to it.
    const bool takeType = DocumentNodes::isEmptyPlainParagraph(anchor) && textFirst;
    auto anchorNode = [&](BlockText text) {
      return takeType ? PasteLanding::nodeOf(anchorId, first, std::move(text))
                      : BlockNodeFactory::nodeFor(anchorId, BlockContent{content.type, content.depth, std::move(text),
                                                                          content.props});
    };
    // One text block is joined into the line without a split: "big " pasted at the caret in "Hello
    // |world" gives "Hello big world", with the caret at 6 + 4 = 10. The feed must be done, or
    // later blocks would have to land between the two halves.
    if (specs.size() == 1 && textFirst && feed->done()) {
      landing.head.push_back(
          edit::ReplaceNode{anchorId, anchorNode(BlockText::concat(BlockText::concat(head, first.text), tail))});
      landing.caretOffset = textLength(head) + textLength(first.text);
      specs.clear();
    } else {
      if (textFirst) {
        // A first text block continues the anchor's line and is taken off the list so that it does
        // not land twice. A first block of another kind stays in `specs` and lands below the head.
        head = BlockText::concat(head, first.text);
        specs.erase(specs.begin());
      }
      landing.head.push_back(edit::ReplaceNode{anchorId, anchorNode(head)});
      landing.caretOffset = textLength(head);
      // The old tail goes in first, as a block of its own, and the last
      // pasted block takes it over at the end: a paste that lands in parts
      // and is cut short still keeps the text that followed the caret.
      if (!tail.isEmpty()) {
        landing.tailId = NodeChangeTracker::freshId();
        // The tail keeps the type, depth and props of the block it was cut from.
        landing.tail = BlockContent{content.type, content.depth, std::move(tail), content.props};
        landing.head.push_back(
            edit::InsertNodeAfter{anchorId, BlockNodeFactory::nodeFor(landing.tailId, landing.tail)});
        // Unless the landing changes it, the caret ends at the start of the old tail, which is
        // right after what was pasted.
        landing.caretNode = landing.tailId;
        landing.caretOffset = 0;
      } else {
        // Nothing followed the caret, so it belongs in the last pasted block instead of the
        // anchor.
        landing.caretAtLastBody = true;
      }
    }
  }
  // These keep their relative indents. Only `first` was rebased above, because it may become the
  // anchor's own node at once.
  for (auto& spec : specs) landing.pending.push_back(std::move(spec));
  landing.feed = std::move(feed);
  if (landing.head.empty() && landing.pending.empty() && landing.feed->done()) return;
  land(std::move(landing));
}

void EditorController::setLink(const std::optional<std::string>& link, const std::optional<std::string>& label) {
  const Composer& composer = document_.composer();
  if (!composer.hasSelection()) return;
  const QTextCursor cursor = composer.cursor();
  if (cursor.hasSelection()) {
    const QString href = link ? QString::fromStdString(*link) : QString();
    execute({edit::EditFormats{document_.positionOf(cursor.selectionStart()), document_.positionOf(cursor.selectionEnd()),
                               [link, href](QTextCharFormat& format) {
                                 // The old link is cleared in any case, so the same function
                                 // replaces a link and, without a new one, removes it. The label
                                 // plays no part here: the selected text stays as it is.
                                 format.clearProperty(QTextFormat::IsAnchor);
                                 format.clearProperty(QTextFormat::AnchorHref);
                                 if (link) {
                                   format.setAnchor(true);
                                   format.setAnchorHref(href);
                                 }
                               }}});
    return;
  }
  if (!link) return;
  const std::string text = label && !label->empty() ? *label : *link;
  execute({edit::InsertAtCaret{BlockText({TextRun(text, {}, std::nullopt, *link)})}});
}

void EditorController::highlight(const std::optional<std::string>& color) {
  Composer& composer = document_.composer();
  if (!composer.hasSelection()) return;
  const QTextCursor cursor = composer.cursor();
  auto apply = [color](QTextCharFormat& format) {
    format.clearProperty(NodeFormat::kHighlight);
    if (color) format.setProperty(NodeFormat::kHighlight, QString::fromStdString(*color));
  };
  // With a bare caret only the style of the text typed next changes. The document does not, so
  // there is no undoable step, and the format state is worked out again here.
  if (!cursor.hasSelection()) {
    QTextCharFormat typing = composer.typingStyle();
    apply(typing);
    composer.setTypingStyle(typing);
    refreshFormatState();
    return;
  }
  execute({edit::EditFormats{document_.positionOf(cursor.selectionStart()), document_.positionOf(cursor.selectionEnd()),
                             apply}});
}

void EditorController::toggleMark(TextMark mark) {
  Composer& composer = document_.composer();
  if (!composer.hasSelection()) return;
  const QTextCursor cursor = composer.cursor();
  const int bit = 1 << mark.value();
  if (!cursor.hasSelection()) {
    QTextCharFormat typing = composer.typingStyle();
    // XOR flips this mark and leaves the others: with value 2 the bit is 4, and marks 5 become 1.
    // At zero the property is removed rather than stored, because Qt treats a format holding 0 as
    // different from one without the property.
    const int marks = typing.intProperty(NodeFormat::kMarks) ^ bit;
    if (marks == 0) {
      typing.clearProperty(NodeFormat::kMarks);
    } else {
      typing.setProperty(NodeFormat::kMarks, marks);
    }
    composer.setTypingStyle(typing);
    return;
  }
  // On everywhere already: take it off; otherwise put it on everywhere.
  bool allOn = true;
  const QTextBlock last = document_.document().findBlock(cursor.selectionEnd());
  for (QTextBlock block = document_.document().findBlock(cursor.selectionStart()); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      // Each fragment is cut to the selection, so one that only touches its edge does not count:
      // for 5 to 8 selected, a fragment from 2 to 5 gives start 5 and end 5. Objects such as
      // mentions are passed over, or they could keep the mark from ever being taken off.
      const int start = std::max(fragment.position(), cursor.selectionStart());
      const int end = std::min(fragment.position() + fragment.length(), cursor.selectionEnd());
      if (start < end && fragment.charFormat().objectType() == 0 &&
          (fragment.charFormat().intProperty(NodeFormat::kMarks) & bit) == 0) {
        allOn = false;
      }
    }
    if (block == last) break;
  }
  execute({edit::EditFormats{document_.positionOf(cursor.selectionStart()), document_.positionOf(cursor.selectionEnd()),
                             [allOn, bit](QTextCharFormat& format) {
                               // The whole range gets the same result, which flipping each part
                               // would not give. With bit 4, parts with marks 1 and 5 both become
                               // 5, and the next call finds the mark everywhere and makes both 1.
                               const int marks = allOn ? format.intProperty(NodeFormat::kMarks) & ~bit
                                                       : format.intProperty(NodeFormat::kMarks) | bit;
                               if (marks == 0) {
                                 format.clearProperty(NodeFormat::kMarks);
                               } else {
                                 format.setProperty(NodeFormat::kMarks, marks);
                               }
                             }}});
}

}  // namespace vellumo
