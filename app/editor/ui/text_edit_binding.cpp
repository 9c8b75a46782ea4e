#include "editor/ui/text_edit_binding.h"

#include "editor/document/node_format.h"
#include "editor/engine/editor_controller.h"

namespace vellumo {
namespace {

// The typing style as characters typed next take it: a caret beside a
// mention or a kept run has that object's format, which typed text never
// carries.
QTextCharFormat typedFormat(QTextCharFormat format) {
  format.setObjectType(QTextFormat::NoObject);
  for (int property : {NodeFormat::kMentionUid, NodeFormat::kUnknownRun, NodeFormat::kLiteralChar}) {
    format.clearProperty(property);
  }
  return format;
}

}  // namespace

TextEditBinding::TextEditBinding(QTextEdit& edit, EditorController& controller)
    : edit_(&edit), controller_(controller), shownTypingRevision_(controller.document().composer().typingRevision()) {
  edit.setDocument(&controller.document().document());
  edit.setAutoFormatting(QTextEdit::AutoNone);
  edit.setTabChangesFocus(false);
  connect(&edit, &QTextEdit::cursorPositionChanged, this, &TextEditBinding::pullSelection);
  connect(&edit, &QTextEdit::selectionChanged, this, &TextEditBinding::pullSelection);
  connect(&edit, &QTextEdit::currentCharFormatChanged, this, [this](const QTextCharFormat& format) {
    if (syncing_) return;
    syncing_ = true;
    Composer& composer = controller_.document().composer();
    composer.setTypingStyle(format);
    shownTypingRevision_ = composer.typingRevision();
    syncing_ = false;
  });
  controller.document().composer().onChange([this] { pushSelection(); });
  pullSelection();
}

TextEditBinding::~TextEditBinding() {
  EditorController& controller = controller_;
  controller.document().composer().onChange([&controller] { controller.refreshFormatState(); });
}

void TextEditBinding::pullSelection() {
  if (syncing_ || !edit_) return;
  syncing_ = true;
  controller_.document().composer().set(edit_->textCursor());
  syncing_ = false;
}

void TextEditBinding::pushSelection() {
  controller_.refreshFormatState();
  if (syncing_ || !edit_) return;
  syncing_ = true;
  const Composer& composer = controller_.document().composer();
  if (composer.hasSelection()) edit_->setTextCursor(composer.cursor());
  // A mark switched on or off at a collapsed caret (Ctrl+B, then typing)
  // is what the next typed characters carry.
  if (composer.typingRevision() != shownTypingRevision_) {
    shownTypingRevision_ = composer.typingRevision();
    if (!edit_->textCursor().hasSelection()) edit_->setCurrentCharFormat(typedFormat(composer.typingStyle()));
  }
  syncing_ = false;
}

}  // namespace vellumo
