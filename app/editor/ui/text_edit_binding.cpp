#include "editor/ui/text_edit_binding.h"

#include "editor/engine/editor_controller.h"

namespace vellumo {

TextEditBinding::TextEditBinding(QTextEdit& edit, EditorController& controller)
    : edit_(&edit), controller_(controller) {
  edit.setDocument(&controller.document().document());
  edit.setAutoFormatting(QTextEdit::AutoNone);
  edit.setTabChangesFocus(false);
  connect(&edit, &QTextEdit::cursorPositionChanged, this, &TextEditBinding::pullSelection);
  connect(&edit, &QTextEdit::selectionChanged, this, &TextEditBinding::pullSelection);
  connect(&edit, &QTextEdit::currentCharFormatChanged, this, [this](const QTextCharFormat& format) {
    if (syncing_) return;
    syncing_ = true;
    controller_.document().composer().setTypingStyle(format);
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
  syncing_ = false;
}

}  // namespace vellumo
