// Text added at the end of a document while Qt's undo recording is paused
// is no step of its own, and every step recorded before, undone or not,
// still takes back or brings back exactly what it did.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "editor/document/undo_recording_pause.h"

namespace vellumo {
namespace {

void appendPaused(QTextDocument& document, const QString& text) {
  const UndoRecordingPause paused(document);
  QTextCursor end(&document);
  end.movePosition(QTextCursor::End);
  end.beginEditBlock();
  end.insertBlock();
  end.insertText(text);
  end.endEditBlock();
}

void typeAt(QTextDocument& document, int position, const QString& text) {
  QTextCursor cursor(&document);
  cursor.setPosition(position);
  cursor.insertText(text);
}

TEST(UndoRecordingPauseTest, AppendedTextKeepsTheStepsBeforeItAndTheirRedo) {
  struct Case {
    const char* name;
    int undoneBeforeAppend;  // of the two steps typed first
  };
  const Case cases[] = {{"nothing undone", 0}, {"the last step undone", 1}, {"both steps undone", 2}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    QTextDocument document;
    document.setPlainText(QStringLiteral("first\nlast"));
    ASSERT_FALSE(document.isUndoAvailable());
    typeAt(document, 0, QStringLiteral("A"));  // "Afirst"
    QTextCursor separate(&document);
    separate.beginEditBlock();  // a step of its own, not merged with the first
    separate.setPosition(document.characterCount() - 1);
    separate.insertText(QStringLiteral("Z"));  // at the very end: "lastZ"
    separate.endEditBlock();
    for (int i = 0; i < row.undoneBeforeAppend; ++i) document.undo();
    const int undoSteps = document.availableUndoSteps();
    const bool redo = document.isRedoAvailable();

    appendPaused(document, QStringLiteral("appended"));

    EXPECT_EQ(document.availableUndoSteps(), undoSteps);
    EXPECT_EQ(document.isRedoAvailable(), redo);
    EXPECT_TRUE(document.isUndoRedoEnabled());
    EXPECT_EQ(document.lastBlock().text(), QStringLiteral("appended"));
    for (int i = 0; i < row.undoneBeforeAppend; ++i) document.redo();
    EXPECT_EQ(document.toPlainText(), QStringLiteral("Afirst\nlastZ\nappended"));
    document.undo();
    EXPECT_EQ(document.toPlainText(), QStringLiteral("Afirst\nlast\nappended"));
    document.undo();
    EXPECT_EQ(document.toPlainText(), QStringLiteral("first\nlast\nappended"));
    EXPECT_FALSE(document.isUndoAvailable());
    document.redo();
    document.redo();
    EXPECT_EQ(document.toPlainText(), QStringLiteral("Afirst\nlastZ\nappended"));
    // A step typed after the pause is recorded as any other.
    const int before = document.availableUndoSteps();
    typeAt(document, document.characterCount() - 1, QStringLiteral("!"));
    EXPECT_GT(document.availableUndoSteps(), before);
    document.undo();
    EXPECT_EQ(document.toPlainText(), QStringLiteral("Afirst\nlastZ\nappended"));
  }
}

TEST(UndoRecordingPauseTest, APauseInsideAPauseAndOnADocumentWithoutHistoryLeaveItsStateAsItWas) {
  QTextDocument recording;
  {
    const UndoRecordingPause outer(recording);
    appendPaused(recording, QStringLiteral("inner"));
    EXPECT_FALSE(recording.isUndoAvailable());
  }
  typeAt(recording, 0, QStringLiteral("x"));
  EXPECT_TRUE(recording.isUndoAvailable());

  QTextDocument withoutHistory;
  withoutHistory.setUndoRedoEnabled(false);
  appendPaused(withoutHistory, QStringLiteral("more"));
  EXPECT_FALSE(withoutHistory.isUndoRedoEnabled());
  typeAt(withoutHistory, 0, QStringLiteral("x"));
  EXPECT_FALSE(withoutHistory.isUndoAvailable());
}

}  // namespace
}  // namespace vellumo
