#include "editor/document/undo_recording_pause.h"

#include <QTextDocument>
#include <QtGui/private/qtextdocument_p.h>

namespace vellumo {
namespace {

// Qt has no public switch that stops recording without clearing: its own
// flag is private. An explicit instantiation may name a private member (the
// language checks no access there), which hands us a pointer to it.
bool QTextDocumentPrivate::*recordingFlag();

template <bool QTextDocumentPrivate::*Flag>
struct RecordingFlagOf {
  friend bool QTextDocumentPrivate::*recordingFlag() { return Flag; }
};
template struct RecordingFlagOf<&QTextDocumentPrivate::undoEnabled>;

bool& recording(QTextDocument& document) { return QTextDocumentPrivate::get(&document)->*recordingFlag(); }

}  // namespace

UndoRecordingPause::UndoRecordingPause(QTextDocument& document)
    : document_(document), wasRecording_(recording(document)) {
  recording(document_) = false;
}

UndoRecordingPause::~UndoRecordingPause() { recording(document_) = wasRecording_; }

}  // namespace vellumo
