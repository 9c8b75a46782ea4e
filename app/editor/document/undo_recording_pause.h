// UndoRecordingPause: edits that Qt's undo history does not record, with the
// steps recorded so far kept.
//
// QTextDocument::setUndoRedoEnabled(false) throws the whole history away,
// so a long page whose later blocks arrive after the user has typed would
// lose every step typed meanwhile. While a pause lives, Qt records nothing
// and keeps what it had. That is sound only for text added after every
// position the history refers to: the end of the document, where the later
// parts of a page go. Qt's steps keep their positions there, and undoing or
// redoing them leaves the added blocks in place.
#pragma once

class QTextDocument;

namespace vellumo {

class UndoRecordingPause {
 public:
  explicit UndoRecordingPause(QTextDocument& document);
  ~UndoRecordingPause();
  UndoRecordingPause(const UndoRecordingPause&) = delete;
  UndoRecordingPause& operator=(const UndoRecordingPause&) = delete;

 private:
  QTextDocument& document_;
  bool wasRecording_;
};

}  // namespace vellumo
