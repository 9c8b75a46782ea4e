#include "editor/document/editor_document.h"

#include "editor/document/base_direction.h"

#include <QTextFrame>

#include <algorithm>

#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextLayout>

#include "editor/document/attributed_text.h"
#include "editor/document/block_geometry.h"
#include "editor/document/document_nodes.h"
#include "editor/document/inline_object_handler.h"
#include "editor/document/lazy_relayout.h"
#include "editor/document/node_change_tracker.h"
#include "editor/document/overloaded.h"
#include "editor/document/undo_recording_pause.h"

namespace vellumo {
namespace {

using nlohmann::ordered_json;

QString withBlockNewlines(const std::string& text) {
  QString out = QString::fromStdString(text);
  out.replace(QChar(u'\n'), QChar(QChar::LineSeparator));
  return out;
}

}  // namespace

EditorDocument::EditorDocument()
    : document_(std::make_unique<QTextDocument>()),
      objects_(std::make_unique<InlineObjectHandler>()),
      ids_(std::make_shared<NodeIds>()) {
  document_->setDocumentMargin(0);
  direction_ = std::make_unique<BaseDirection>(*document_);
  objects_->registerWith(*document_);
  tracker_ = std::make_unique<NodeChangeTracker>(
      *document_, [this](const DocumentChange& change) { notify(change); }, ids_);
}

EditorDocument::~EditorDocument() {
  composer_.onChange(nullptr);
  tracker_.reset();
}

void EditorDocument::notify(const DocumentChange& change) {
  if (listener_) listener_(change);
}

bool EditorDocument::setInsets(qreal top, qreal bottom, qreal laidOutTo) {
  QTextFrame* root = document_->rootFrame();
  QTextFrameFormat format = root->frameFormat();
  if (format.topMargin() == top && format.bottomMargin() == bottom) return true;
  // Turning the history off clears it: with history the margins stay.
  if (canUndo() || canRedo()) return false;
  format.setTopMargin(top);
  format.setBottomMargin(bottom);
  LazyRelayout::run(
      *document_,
      [&] {
        document_->setUndoRedoEnabled(false);
        root->setFrameFormat(format);
        document_->setUndoRedoEnabled(true);
      },
      laidOutTo);
  return true;
}

qreal EditorDocument::topInset() const { return document_->rootFrame()->frameFormat().topMargin(); }

void EditorDocument::registerObjectHandlers() { objects_->registerWith(*document_); }

void EditorDocument::load(const std::vector<EditorNode>& nodes) {
  tracker_.reset();
  direction_.reset();
  composer_.clear();
  // Filled before it has a layout: with one, every inserted block would be
  // laid out again and again, and a long page would open in quadratic time.
  auto fresh = std::make_unique<QTextDocument>();
  fresh->setDocumentMargin(0);
  fresh->setUndoRedoEnabled(false);
  QTextCursor cursor(fresh.get());
  auto ids = std::make_shared<NodeIds>();
  std::vector<EditorNode> fallback;
  if (nodes.empty()) {
    EditorNode empty;
    empty.id = NodeChangeTracker::freshId();
    empty.blockType = "paragraph";
    fallback.push_back(std::move(empty));
  }
  const auto& all = nodes.empty() ? fallback : nodes;
  // One edit block: a cursor outside one keeps its visual x after every
  // insertion, which creates the layout and lays out each block as it is
  // filled.
  cursor.beginEditBlock();
  fill(cursor, all, true, ids);
  cursor.endEditBlock();
  fresh->setUndoRedoEnabled(true);
  // No layout work until a view gives the document its width: the layout
  // the handlers create would otherwise lay out the first blocks at once,
  // without a width, only for the view to lay them out again.
  fresh->setPageSize(QSizeF(0, 0));
  direction_ = std::make_unique<BaseDirection>(*fresh);
  document_ = std::move(fresh);
  ids_ = std::move(ids);
  objects_->registerWith(*document_);
  tracker_ = std::make_unique<NodeChangeTracker>(
      *document_, [this](const DocumentChange& change) { notify(change); }, ids_);
}

void EditorDocument::fill(QTextCursor& cursor, const std::vector<EditorNode>& nodes, bool intoCurrent,
                          const std::shared_ptr<NodeIds>& ids) {
  RunFormats formats;
  const QTextCharFormat noFormat;
  bool first = intoCurrent;
  for (const auto& node : nodes) {
    if (first) {
      cursor.setBlockFormat(DocumentNodes::formatOf(node));
      first = false;
    } else {
      cursor.insertBlock(DocumentNodes::formatOf(node), noFormat);
    }
    NodeMarker::label(cursor.block(), ids, node.id, false);
    DocumentNodes::insertContent(cursor, node, &formats);
  }
}

void EditorDocument::append(const std::vector<EditorNode>& nodes, const std::function<void(int firstBlock)>& whileOpen,
                            bool lazily) {
  if (nodes.empty()) return;
  const int first = nodeCount();
  // Qt moves every cursor at the insertion point along with the new text:
  // a caret at the end of the last block is put back.
  const bool selected = composer_.hasSelection();
  const int anchor = selected ? composer_.cursor().anchor() : 0;
  const int position = selected ? composer_.cursor().position() : 0;
  const bool signalsWereBlocked = document_->blockSignals(true);
  const auto appendAll = [&] {
    // The history the user made meanwhile stays: it refers to places
    // before the end, where nothing moves.
    const UndoRecordingPause unrecorded(*document_);
    QTextCursor cursor(document_.get());
    cursor.movePosition(QTextCursor::End);
    const int start = cursor.position();
    cursor.beginEditBlock();
    fill(cursor, nodes, false, ids_);
    // Before Qt lays the new blocks out, with the document's signals quiet.
    direction_->arrived(start, cursor.position() - start);
    if (whileOpen) whileOpen(first);
    cursor.endEditBlock();
  };
  if (lazily) {
    LazyRelayout::run(*document_, appendAll, shownBottom_ ? shownBottom_() : 0);
  } else {
    appendAll();
  }
  document_->blockSignals(signalsWereBlocked);
  if (selected && (composer_.cursor().anchor() != anchor || composer_.cursor().position() != position)) {
    QTextCursor kept(document_.get());
    kept.setPosition(anchor);
    kept.setPosition(position, QTextCursor::KeepAnchor);
    composer_.set(kept);
  }
}

bool EditorDocument::layoutPending() const {
  if (document_->pageSize().width() <= 0) return false;
  QTextBlock last = document_->lastBlock();
  while (last.isValid() && !last.isVisible()) last = last.previous();
  return last.isValid() && last.layout() != nullptr && last.layout()->lineCount() == 0;
}

QTextBlock EditorDocument::blockOf(const QString& id) const {
  // The node inserted last is looked at first: a paste inserts each block
  // after the one before it, and the caret goes to the last.
  if (!lastInsertedId_.isEmpty() && id == lastInsertedId_) {
    const QTextBlock block = blockAt(lastInsertedNumber_);
    if (block.isValid() && DocumentNodes::idOf(block) == id) return block;
  }
  for (QTextBlock block = document_->begin(); block.isValid(); block = block.next()) {
    if (DocumentNodes::idOf(block) == id) return block;
  }
  return {};
}

bool EditorDocument::reserveNodes(qsizetype count) { return tracker_->reserve(count); }

EditorNode EditorDocument::nodeAt(const QTextBlock& block) const { return DocumentNodes::read(block); }

std::vector<EditorNode> EditorDocument::nodes() const {
  std::vector<EditorNode> all;
  all.reserve(nodeCount());
  for (QTextBlock block = document_->begin(); block.isValid(); block = block.next()) all.push_back(nodeAt(block));
  return all;
}

std::optional<int> EditorDocument::absolute(const DocPosition& position) const {
  const QTextBlock block = blockOf(position.nodeId);
  if (!block.isValid()) return std::nullopt;
  return block.position() + std::clamp(position.offset, 0, AttributedText::documentLength(block));
}

DocPosition EditorDocument::positionOf(int absolutePosition) const {
  const QTextBlock block = document_->findBlock(absolutePosition);
  return {DocumentNodes::idOf(block), absolutePosition - block.position()};
}

void EditorDocument::execute(const std::vector<EditRequest>& requests) {
  QTextCursor cursor(document_.get());
  cursor.beginEditBlock();
  applyAll(cursor, requests);
  cursor.endEditBlock();
}

void EditorDocument::executeJoined(const std::vector<EditRequest>& requests) {
  QTextCursor cursor(document_.get());
  cursor.joinPreviousEditBlock();
  applyAll(cursor, requests);
  cursor.endEditBlock();
}

void EditorDocument::applyAll(QTextCursor& cursor, const std::vector<EditRequest>& requests) {
  // A run of nodes each inserted after the one inserted before (a paste)
  // moves none of the blocks it made: their ids make one undo record.
  bool inRun = false;
  for (const auto& request : requests) {
    const auto* insert = std::get_if<edit::InsertNodeAfter>(&request);
    const bool continues = insert != nullptr && inRun && insert->afterId == lastInsertedId_;
    if (inRun && !continues) tracker_->recordGathered();
    inRun = insert != nullptr;
    if (inRun) tracker_->gather();
    apply(cursor, request);
  }
  if (inRun) tracker_->recordGathered();
}

void EditorDocument::executeSteps(const std::function<void()>& steps) {
  // Nested edit blocks join the outer one: one undoable step, one change.
  QTextCursor group(document_.get());
  group.beginEditBlock();
  steps();
  group.endEditBlock();
}

void EditorDocument::joinLastStep(const std::function<void()>& steps) {
  QTextCursor group(document_.get());
  group.joinPreviousEditBlock();
  steps();
  group.endEditBlock();
}

void EditorDocument::undo() {
  tracker_->replay([this] { document_->undo(); });
}

void EditorDocument::redo() {
  tracker_->replay([this] { document_->redo(); });
}

void EditorDocument::insertNodeAt(QTextCursor& cursor, int index, const EditorNode& node) {
  index = std::clamp(index, 0, nodeCount());
  if (index > 0) {
    const QTextBlock previous = blockAt(index - 1);
    cursor.setPosition(previous.position() + AttributedText::documentLength(previous));
    cursor.insertBlock(DocumentNodes::formatOf(node), QTextCharFormat());
    insertContent(cursor, node);
    tracker_->assign(cursor.block(), node.id);
    lastInsertedId_ = node.id;
    lastInsertedNumber_ = index;
    return;
  }
  // Before the first block: a split at the start, whose empty first part
  // takes the new node; the old content moves on under its id.
  const QTextBlock firstBlock = blockAt(0);
  const QTextBlockFormat oldFormat = firstBlock.blockFormat();
  const QString oldId = DocumentNodes::idOf(firstBlock);
  tracker_->forget(firstBlock);
  cursor.setPosition(0);
  cursor.insertBlock(oldFormat, QTextCharFormat());
  tracker_->assign(blockAt(1), oldId);
  cursor.setPosition(0);
  cursor.setBlockFormat(DocumentNodes::formatOf(node));
  insertContent(cursor, node);
  tracker_->assign(blockAt(0), node.id);
  lastInsertedId_ = node.id;
  lastInsertedNumber_ = 0;
}

void EditorDocument::deleteBlock(QTextCursor& cursor, const QTextBlock& block) {
  if (nodeCount() <= 1 || !block.isValid()) return;
  const QTextBlock previous = block.previous();
  if (previous.isValid()) {
    // Removing the previous block's separator and this block's text frees
    // this block and keeps the previous one, except that Qt lets an empty
    // block go with its separator: what is left is then this block, emptied,
    // and takes the previous node back.
    const int kept = previous.position();
    const QTextBlockFormat keptFormat = previous.blockFormat();
    const QString keptId = DocumentNodes::idOf(previous);
    tracker_->forget(block);
    tracker_->forget(previous);
    cursor.setPosition(previous.position() + AttributedText::documentLength(previous));
    cursor.setPosition(block.position() + AttributedText::documentLength(block), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    if (const QTextBlock left = document_->findBlock(kept); DocumentNodes::idOf(left) != keptId) {
      cursor.setPosition(kept);
      cursor.setBlockFormat(keptFormat);
      tracker_->assign(left, keptId);
    }
    return;
  }
  // The first block's data stays and takes the next node.
  const QTextBlock next = block.next();
  const QTextBlockFormat nextFormat = next.blockFormat();
  const QString nextId = DocumentNodes::idOf(next);
  tracker_->forget(block);
  tracker_->forget(next);
  cursor.setPosition(block.position());
  cursor.setPosition(next.position(), QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
  cursor.setBlockFormat(nextFormat);
  tracker_->assign(cursor.block(), nextId);
}

void EditorDocument::replaceBlock(QTextCursor& cursor, const QTextBlock& block, const EditorNode& node) {
  const bool otherNode = DocumentNodes::idOf(block) != node.id;
  if (otherNode) tracker_->forget(block);
  cursor.setPosition(block.position());
  cursor.setPosition(block.position() + AttributedText::documentLength(block), QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
  cursor.setBlockFormat(DocumentNodes::formatOf(node));
  // A block's char format lives on the separator before it, which is the
  // block before's: setting it even unchanged would have that block laid
  // out again.
  if (block.charFormat() != QTextCharFormat()) cursor.setBlockCharFormat(QTextCharFormat());
  insertContent(cursor, node);
  if (otherNode) tracker_->assign(cursor.block(), node.id);
}

void EditorDocument::insertContent(QTextCursor& cursor, const EditorNode& node) {
  if (runLooks_ == nullptr || !node.isTextNode() || node.text.runs().size() < RunLooks::kManyRuns) {
    DocumentNodes::insertContent(cursor, node);
    return;
  }
  RunFormats looked(*runLooks_, cursor.block());
  DocumentNodes::insertContent(cursor, node, &looked);
}

void EditorDocument::apply(QTextCursor& cursor, const EditRequest& request) {
  std::visit(
      Overloaded{
          [&](const edit::ReplaceNode& r) {
            if (const QTextBlock block = blockOf(r.nodeId); block.isValid()) replaceBlock(cursor, block, r.node);
          },
          [&](const edit::InsertNodeAfter& r) {
            const QTextBlock block = blockOf(r.afterId);
            if (block.isValid()) insertNodeAt(cursor, block.blockNumber() + 1, r.node);
          },
          [&](const edit::InsertNodeAt& r) { insertNodeAt(cursor, r.index, r.node); },
          [&](const edit::SplitNode& r) {
            const auto at = absolute(r.at);
            if (!at) return;
            cursor.setPosition(*at);
            cursor.insertBlock(DocumentNodes::formatOf(r.tail), QTextCharFormat());
            tracker_->assign(cursor.block(), r.tail.id);
          },
          [&](const edit::DeleteNode& r) { deleteBlock(cursor, blockOf(r.nodeId)); },
          [&](const edit::MoveNode& r) {
            const QTextBlock block = blockOf(r.nodeId);
            if (!block.isValid() || nodeCount() <= 1) return;
            const int target = std::clamp(r.index, 0, nodeCount() - 1);
            if (target == block.blockNumber()) return;
            const EditorNode node = nodeAt(block);
            // Qt lays out again every block between the first and the last
            // place one edit touched: the removal and the insertion are two
            // edits of one undo step, so only their neighbourhoods are laid
            // out (inside a larger step they stay one edit). The tracker
            // reports both as one change, with the node moved.
            tracker_->hold();
            deleteBlock(cursor, block);
            cursor.endEditBlock();
            cursor.joinPreviousEditBlock();
            tracker_->release();
            insertNodeAt(cursor, target, node);
          },
          [&](const edit::SetBlockProp& r) {
            const QTextBlock block = blockOf(r.nodeId);
            if (!block.isValid()) return;
            EditorNode node = nodeAt(block);
            ordered_json props = node.props.is_object() ? node.props : ordered_json::object();
            if (r.value) {
              props[r.key] = *r.value;
            } else {
              props.erase(r.key);
            }
            QTextBlockFormat format = block.blockFormat();
            if (props.empty() && node.kind == NodeKind::paragraph) {
              format.clearProperty(NodeFormat::kProps);
            } else {
              format.setProperty(NodeFormat::kProps, QString::fromStdString(props.dump()));
            }
            if (format == block.blockFormat()) return;
            cursor.setPosition(block.position());
            cursor.setBlockFormat(format);
          },
          [&](const edit::SetBlockDepth& r) {
            const QTextBlock block = blockOf(r.nodeId);
            if (!block.isValid()) return;
            const NodeKind kind = DocumentNodes::kindOf(block);
            if (kind == NodeKind::horizontalRule) return;
            const QTextBlock previous = block.previous();
            const int maximum =
                previous.isValid() ? std::clamp(DocumentNodes::depthOf(previous) + 1, 0, kMaxDepth) : 0;
            const int depth = std::clamp(r.depth, 0, maximum);
            if (depth == DocumentNodes::depthOf(block)) return;
            QTextBlockFormat format = block.blockFormat();
            if (depth == 0) {
              format.clearProperty(NodeFormat::kIndent);
            } else {
              format.setProperty(NodeFormat::kIndent, depth);
            }
            BlockGeometry::apply(format);
            cursor.setPosition(block.position());
            cursor.setBlockFormat(format);
          },
          [&](const edit::SetTaskComplete& r) {
            const QTextBlock block = blockOf(r.nodeId);
            if (!block.isValid() || DocumentNodes::kindOf(block) != NodeKind::task) return;
            QTextBlockFormat format = block.blockFormat();
            format.setProperty(NodeFormat::kComplete, r.complete);
            cursor.setPosition(block.position());
            cursor.setBlockFormat(format);
          },
          [&](const edit::ChangeSelection& r) {
            if (!r.selection) {
              composer_.clear();
              return;
            }
            const auto base = absolute(r.selection->base);
            const auto extent = absolute(r.selection->extent);
            if (!base || !extent) return;
            QTextCursor selection(document_.get());
            selection.setPosition(*base);
            selection.setPosition(*extent, QTextCursor::KeepAnchor);
            composer_.set(selection);
          },
          [&](const edit::DeleteContent& r) {
            const auto from = absolute(r.from);
            const auto to = absolute(r.to);
            if (!from || !to || *from == *to) return;
            cursor.setPosition(*from);
            cursor.setPosition(*to, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
          },
          [&](const edit::InsertText& r) {
            const auto at = absolute(r.at);
            if (!at) return;
            cursor.setPosition(*at);
            cursor.insertText(withBlockNewlines(r.text), QTextCharFormat());
          },
          [&](const edit::InsertAtCaret& r) {
            if (!composer_.hasSelection()) return;
            QTextCursor caret = composer_.cursor();
            cursor.setPosition(caret.position());
            AttributedText::insert(cursor, r.text);
            caret.setPosition(cursor.position());
            composer_.set(caret);
          },
          [&](const edit::EditFormats& r) {
            const auto from = absolute(r.from);
            const auto to = absolute(r.to);
            if (!from || !to || *from >= *to) return;
            struct Piece {
              int start;
              int end;
              QTextCharFormat format;
            };
            std::vector<Piece> pieces;  // collected first: rewriting splits fragments
            for (QTextBlock block = document_->findBlock(*from); block.isValid() && block.position() < *to;
                 block = block.next()) {
              for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                const int start = std::max(fragment.position(), *from);
                const int end = std::min(fragment.position() + fragment.length(), *to);
                if (start >= end || fragment.charFormat().objectType() != 0) continue;
                QTextCharFormat format = fragment.charFormat();
                r.edit(format);
                if (format != fragment.charFormat()) pieces.push_back({start, end, format});
              }
            }
            for (const auto& piece : pieces) {
              cursor.setPosition(piece.start);
              cursor.setPosition(piece.end, QTextCursor::KeepAnchor);
              cursor.setCharFormat(piece.format);
            }
          },
      },
      request);
}

}  // namespace vellumo
