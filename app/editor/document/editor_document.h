// EditorDocument: one open page as a QTextDocument of nodes.
//
// Each node is a QTextBlock (see NodeFormat and DocumentNodes). Changes made
// by execute(), by a view typing into the QTextDocument, and by undo and redo
// reach the listener as one DocumentChange per step (NodeChangeTracker).
// Embeds and inline placeholders are drawn by our own object handlers.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QTextBlock>
#include <QTextDocument>

#include "editor/document/composer.h"
#include "editor/document/document_change.h"
#include "editor/document/edit_request.h"
#include "editor/document/editor_node.h"
#include "editor/document/node_ids.h"
#include "editor/document/run_looks.h"

namespace vellumo {

class BaseDirection;

class InlineObjectHandler;
class NodeChangeTracker;

class EditorDocument {
 public:
  static constexpr int kMaxDepth = 8;

  EditorDocument();
  ~EditorDocument();
  EditorDocument(const EditorDocument&) = delete;
  EditorDocument& operator=(const EditorDocument&) = delete;

  QTextDocument& document() { return *document_; }
  const QTextDocument& document() const { return *document_; }
  Composer& composer() { return composer_; }
  const Composer& composer() const { return composer_; }

  // Replaces the whole content by `nodes` (at least one: an empty list gives
  // one empty paragraph with a fresh id). Not undoable, no notification. The
  // QTextDocument is a new one afterwards: load before a view shows it.
  void load(const std::vector<EditorNode>& nodes);
  // Adds `nodes` after the last node as blocks the page always had: not
  // undoable (the steps recorded before stay as they are), no notification,
  // the document's signals quiet. `whileOpen` runs with the index of the
  // first new block before the layout sees them, to read and style the new
  // blocks (never to edit them). A selection at the end stays where it was.
  // The layout takes in the new blocks at once, or with `lazily` down to
  // what a view shows (see setShownBottom) and the rest in the background.
  void append(const std::vector<EditorNode>& nodes, const std::function<void(int firstBlock)>& whileOpen,
              bool lazily = false);
  // How far down a view shows the document (its scroll position plus its
  // height); none without a view.
  void setShownBottom(std::function<qreal()> bottom) { shownBottom_ = std::move(bottom); }
  // Whoever shows the document: blocks of very many runs that edits write
  // from here on carry their runs' looks (see RunLooks); none to stop.
  void setRunLooks(RunLooks* looks) { runLooks_ = looks; }
  RunLooks* runLooks() const { return runLooks_; }
  // Whether a view's layout (the document has a width) has yet to reach
  // the last shown block: Qt lays what it was given out in the background,
  // and an append lays out at once what it adds and all that was pending.
  bool layoutPending() const;
  // Room above the first block for the page header and below the last
  // one, margins of the root frame. Qt records a frame format change as an
  // undo step, so the margins change only while there is no history yet
  // (the screen sets them right after load): with history nothing changes
  // and the answer is false (the view makes room of its own instead). No
  // edit is reported, and the layout starts again incrementally, down to
  // `laidOutTo` at once (see LazyRelayout).
  bool setInsets(qreal top, qreal bottom, qreal laidOutTo = 0);
  qreal topInset() const;
  // Gives the document's own object handlers back their object types (after
  // a view that drew them its own way goes).
  void registerObjectHandlers();
  // Receives every change; set once by the owner.
  void onChange(std::function<void(const DocumentChange&)> listener) { listener_ = std::move(listener); }

  int nodeCount() const { return document_->blockCount(); }
  // Room for `count` nodes in all in what is kept per node (before a long
  // paste, so that no turn of it grows a table of every node at once);
  // false when there was room already.
  bool reserveNodes(qsizetype count);
  QTextBlock blockAt(int index) const { return document_->findBlockByNumber(index); }
  // The block of node `id`, or an invalid block: the node inserted last at
  // once, any other by a walk of the document.
  QTextBlock blockOf(const QString& id) const;
  EditorNode nodeAt(const QTextBlock& block) const;
  std::vector<EditorNode> nodes() const;

  // Runs the requests in order as one undoable step.
  void execute(const std::vector<EditRequest>& requests);
  // Runs the requests as part of the last undoable step (a repair that
  // belongs to the edit just made).
  void executeJoined(const std::vector<EditRequest>& requests);
  // Runs `steps`, which may call execute several times and read the
  // document in between, as one undoable step with one notification.
  void executeSteps(const std::function<void()>& steps);
  // Runs `steps` as part of the last undoable step (the text that ends an
  // input method's composition joins the removal its first preedit made).
  void joinLastStep(const std::function<void()>& steps);
  bool canUndo() const { return document_->isUndoAvailable(); }
  bool canRedo() const { return document_->isRedoAvailable(); }
  // Undo and redo report the nodes the step touched, as any edit does.
  void undo();
  void redo();

  // The absolute position of a node position; none when the node is gone.
  std::optional<int> absolute(const DocPosition& position) const;
  DocPosition positionOf(int absolutePosition) const;

 private:
  // Inserts `nodes` at the cursor, the first into the cursor's block when
  // `intoCurrent`, each later one as a new block.
  // Each block gets its node's id as a block the page always had.
  static void fill(QTextCursor& cursor, const std::vector<EditorNode>& nodes, bool intoCurrent,
                   const std::shared_ptr<NodeIds>& ids);
  void applyAll(QTextCursor& cursor, const std::vector<EditRequest>& requests);
  void apply(QTextCursor& cursor, const EditRequest& request);
  void insertNodeAt(QTextCursor& cursor, int index, const EditorNode& node);
  void deleteBlock(QTextCursor& cursor, const QTextBlock& block);
  void replaceBlock(QTextCursor& cursor, const QTextBlock& block, const EditorNode& node);
  // The node's content into the cursor's block, with its runs' looks when
  // it has very many runs and someone shows the document.
  void insertContent(QTextCursor& cursor, const EditorNode& node);
  void notify(const DocumentChange& change);

  std::unique_ptr<QTextDocument> document_;
  std::unique_ptr<BaseDirection> direction_;
  std::unique_ptr<InlineObjectHandler> objects_;
  std::shared_ptr<NodeIds> ids_;
  std::unique_ptr<NodeChangeTracker> tracker_;
  Composer composer_;
  std::function<void(const DocumentChange&)> listener_;
  std::function<qreal()> shownBottom_;
  RunLooks* runLooks_ = nullptr;
  // The node insertNodeAt made last and its block number, checked again
  // before use: an edit in between may have moved or removed it.
  QString lastInsertedId_;
  int lastInsertedNumber_ = -1;
};

}  // namespace vellumo
