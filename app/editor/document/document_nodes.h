// DocumentNodes: editor nodes in and out of QTextBlocks.
#pragma once

#include <QString>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>

#include "editor/document/attributed_text.h"
#include "editor/document/editor_node.h"
#include "editor/document/node_ids.h"

namespace vellumo {

struct DocumentNodes {
  // The block format that holds `node`'s metadata (its id is the block's
  // NodeMarker).
  static QTextBlockFormat formatOf(const EditorNode& node);
  // The part of formatOf that blocks of one kind, type and indent share:
  // everything but the props and stored runs.
  static QTextBlockFormat lookOf(const EditorNode& node);
  // Inserts the node's content (its text, or the object character of an
  // embed) at the cursor; the block itself must already carry formatOf.
  static void insertContent(QTextCursor& cursor, const EditorNode& node, RunFormats* formats = nullptr);
  // The node a block holds. A block without node metadata reads as a
  // paragraph node without "blockType" (or a horizontal rule when it has
  // Qt's rule property).
  static EditorNode read(const QTextBlock& block);
  // The id of the node a block holds; empty for a block no node was given.
  static QString idOf(const QTextBlock& block) {
    const NodeMarker* marker = NodeMarker::of(block);
    return marker != nullptr ? marker->id() : QString();
  }
  static NodeKind kindOf(const QTextBlock& block);
  // Whether the format is one of a node (ours, or a rule that arrived some
  // other way), not one the text field gave a block of its own.
  static bool hasNodeData(const QTextBlockFormat& format);
  static int depthOf(const QTextBlock& block);
  static bool isTextBlock(const QTextBlock& block);
  // A paragraph node of "blockType" "paragraph" without text.
  static bool isEmptyPlainParagraph(const QTextBlock& block);
  // A toggle whose "collapsed" prop is true (it hides the deeper blocks below).
  static bool isCollapsedToggle(const QTextBlock& block);
};

}  // namespace vellumo
