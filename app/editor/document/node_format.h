// NodeFormat: where a node's identity and metadata live in the document.
//
// A node is one QTextBlock. Its kind, "blockType" attribution, props, indent
// and list/task flags are user properties of the block format, which are
// part of undo and travel with copied fragments; its id is the block's
// NodeMarker (see NodeIds), so that blocks of one look share one format. A
// paragraph has no kind property and depth 0 no indent property: Qt's layout
// goes through a block's properties for each one it reads, so the common
// blocks hold as few as they can. Semantic text styling
// (marks, highlight, unknown marks) and the inline placeholders are user
// properties of character formats; how they look is decided when painting,
// never stored here (except in blocks of very many runs, see RunLooks).
#pragma once

#include <QTextFormat>

namespace vellumo {

enum class NodeKind : int {
  paragraph = 1,
  listItem,
  task,
  embed,           // a block without editable text: one object character
  horizontalRule,  // never made by us; a rule that arrived some other way
};

struct NodeFormat {
  // Block format properties.
  static constexpr int kKind = QTextFormat::UserProperty + 2;         // int NodeKind
  static constexpr int kBlockType = QTextFormat::UserProperty + 3;    // QString attribution name
  static constexpr int kProps = QTextFormat::UserProperty + 4;        // QString, order-kept JSON object
  static constexpr int kIndent = QTextFormat::UserProperty + 5;       // int
  static constexpr int kOrdered = QTextFormat::UserProperty + 6;      // bool, list items
  static constexpr int kComplete = QTextFormat::UserProperty + 7;     // bool, tasks
  static constexpr int kEmbedType = QTextFormat::UserProperty + 8;    // QString
  static constexpr int kStoredRuns = QTextFormat::UserProperty + 9;   // QString, JSON run list

  // Character format properties.
  static constexpr int kMarks = QTextFormat::UserProperty + 20;         // int, bit per TextMark
  static constexpr int kHighlight = QTextFormat::UserProperty + 21;     // QString colour name
  static constexpr int kUnknownMarks = QTextFormat::UserProperty + 22;  // QStringList, sorted
  static constexpr int kMentionUid = QTextFormat::UserProperty + 23;    // QString page uid
  static constexpr int kUnknownRun = QTextFormat::UserProperty + 24;    // QString, the run's JSON
  // A U+2028 that stands for another character QTextCursor would turn into
  // a block break ("\r", U+2029, the frame markers) or for a literal U+2028.
  static constexpr int kLiteralChar = QTextFormat::UserProperty + 25;   // int code point
  // The stamp of a look written with a run (see RunLooks); not text.
  static constexpr int kLook = QTextFormat::UserProperty + 26;          // int

  // Object types of U+FFFC characters.
  static constexpr int kMentionObject = QTextFormat::UserObject + 1;
  static constexpr int kUnknownRunObject = QTextFormat::UserObject + 2;
  static constexpr int kEmbedObject = QTextFormat::UserObject + 3;
};

}  // namespace vellumo
