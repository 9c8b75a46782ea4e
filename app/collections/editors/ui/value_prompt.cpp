/*
 * Runs a one-field prompt in a popover and hands back its text. A PromptResult is shared by the
 * editor and the closing callback: the editor writes to it at each change, and the callback reads
 * it once the popover closes. The editors build on a base with a header, a field and a row of
 * buttons. Where an editor checks its text, a refused text leaves the result empty, and Enter and
 * Done have no effect until the text passes.
 */
#include "collections/editors/ui/value_prompt.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

#include "collections/editors/ui/editor_header.h"
#include "collections/editors/ui/editor_key_handler.h"
#include "collections/editors/ui/styled_text.h"
#include "collections/editors/value_prompt_rules.h"
#include "collections/screen/number_input.h"
#include "kits/tessary/ty_platform.h"
#include "kits/tessary/ty_shortcut.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_anchored_popover_route.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_text_field.h"

namespace vellumo {

void ValuePrompt::show(QWidget* context, std::optional<QRectF> anchor, const QString& title,
                       const ValueEditorTexts& texts, Builder builder,
                       std::function<void(std::optional<std::string>)> done) {
  auto result = std::make_shared<PromptResult>();
  // The route is opened after the content is built, yet the content needs keep and cancel while it
  // is being built. Both therefore share this holder, which is filled below; until then, or once
  // the route is gone, they find a null pointer and finish nothing.
  auto popover = std::make_shared<QPointer<kits::TyAnchoredPopoverRoute>>();
  PromptParts parts;
  parts.result = result;
  parts.keep = [popover] {
    if (*popover) (*popover)->finish(QVariant(true));
  };
  parts.cancel = [result, popover] {
    // The flag must be set before finish, because the closing callback reads it.
    result->cancelled = true;
    if (*popover) (*popover)->finish(QVariant());
  };
  parts.title = title;
  parts.texts = texts;
  QWidget* content = builder(parts);
  // The route's own value is ignored: a close that did not go through cancel hands over the
  // current text. An empty result reaches done as none, the same as a cancel.
  auto closed = [result, done = std::move(done)](const QVariant&) {
    done(result->cancelled ? std::nullopt : result->text);
  };
  if (anchor) {
    *popover = kits::TyAnchoredPopoverRoute::openAt(context, *anchor, content, kWidth, kMaxHeight, title, std::move(closed));
  } else {
    *popover = kits::TyAnchoredPopoverRoute::open(context, content, kWidth, kMaxHeight, title, std::move(closed));
  }
  // The route takes the focus once it is shown; the field has it from there.
  (*popover)->setFocusProxy(content);
}

PromptEditorBase::PromptEditorBase(const PromptParts& parts, const QString& subtitle, kits::TyTextField* field)
    : parts_(parts), field_(field) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(8);
  header_ = new EditorHeader(parts.title, subtitle, this);
  column->addWidget(header_);
  field_->setParent(this);
  field_->setObjectName(QStringLiteral("value-editor-field"));
  field_->setSemanticLabel(parts.title);
  column->addWidget(field_);
  buttons_ = new QWidget(this);
  auto* row = new QHBoxLayout(buttons_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  row->addStretch(1);
  column->addWidget(buttons_);
  done_ = new kits::TyButton(parts.texts.done, kits::TyButtonKind::primary, buttons_);
  done_->setObjectName(QStringLiteral("value-editor-done"));
  done_->setOnPressed(parts.keep);
  row->addWidget(done_);
  // The popover gives the focus to its route; the field takes it from there.
  field_->input()->setFocus();
  // Completes the focus chain set up in show: from the route to the content, and from the content
  // to the input.
  setFocusProxy(field_->input());
}

// Inserts right under the field, so after several calls the last widget stands on top. The cast
// relies on the column made in the constructor.
void PromptEditorBase::addBelowField(QWidget* widget) {
  auto* column = static_cast<QVBoxLayout*>(layout());
  column->insertWidget(column->indexOf(field_) + 1, widget);
}

void PromptEditorBase::addButton(kits::TyButton* button) {
  auto* row = static_cast<QHBoxLayout*>(buttons_->layout());
  button->setParent(buttons_);
  // Inserting at Done's index keeps Done last and leaves added buttons in the order of the calls.
  row->insertWidget(row->indexOf(done_), button);
}

// The shared result is read at the key press, not now, so Enter follows the latest check and does
// nothing while no text is held. Escape cancels whatever the text.
void PromptEditorBase::keepOnEnterWhenValid(QWidget* input) {
  EditorKeyActions keys;
  keys.onEnter = [result = parts_.result, keep = parts_.keep] {
    if (result->text) keep();
  };
  keys.onEscape = parts_.cancel;
  EditorKeyHandler::wrap(input, std::move(keys));
}

TextValueEditor::TextValueEditor(const PromptParts& parts, const QString& initial, QWidget* parent)
    : PromptEditorBase(parts, parts.texts.textHint, new kits::TyTextField(kits::TyTextLines{.maxLines = 8, .minLines = 3})) {
  setParent(parent);
  // Seeds the result, so Done without an edit returns the initial text; the change callback is
  // attached after setText. An emptied field gives an empty string here, not none.
  parts_.result->text = initial.toStdString();
  field_->setPlaceholder(parts.texts.valuePlaceholder);
  field_->setText(initial);
  QPlainTextEdit* edit = field_->multiLineEditor();
  edit->moveCursor(QTextCursor::End);
  auto result = parts_.result;
  field_->setOnChanged([result](const QString& text) { result->text = text.toStdString(); });
  EditorKeyActions keys;
  keys.onEnter = parts.keep;
  // Plain Enter keeps the text, so Shift+Enter has to insert the line break itself, at the cursor
  // or over the selection.
  keys.onShiftEnter = [edit] { edit->textCursor().insertText(QStringLiteral("\n")); };
  keys.onEscape = parts.cancel;
  EditorKeyHandler::wrap(edit, std::move(keys));
  const bool apple = kits::TyPlatform::isApple(parent ? static_cast<QObject*>(parent) : this);
  const QString keep = kits::TyShortcutLabel::format(kits::TyKeyCombo{.key = Qt::Key_Return}, apple);
  const QString line = kits::TyShortcutLabel::format(kits::TyKeyCombo{.key = Qt::Key_Return, .shift = true}, apple);
  auto* caption = new QLabel(parts.texts.textKeys(keep, line), this);
  caption->setObjectName(QStringLiteral("value-editor-keys"));
  caption->setWordWrap(true);
  applyTextStyle(caption, kits::TyText::captionSecondary);
  addBelowField(caption);
}

NumberValueEditor::NumberValueEditor(const PromptParts& parts, const QString& initial,
                                     std::function<QString(double)> format, QWidget* parent)
    : PromptEditorBase(parts, parts.texts.numberHint, new kits::TyTextField), format_(std::move(format)) {
  setParent(parent);
  field_->setPlaceholder(parts.texts.valuePlaceholder);
  field_->editor()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  field_->setText(initial);
  // Selected, so typing replaces the old value.
  field_->editor()->selectAll();
  field_->setOnChanged([this](const QString& text) { changed(text); });
  keepOnEnterWhenValid(field_->editor());
  // The callback was attached after setText, so this call sets the result, the error, Done and the
  // subtitle for the initial text.
  changed(initial);
}

void NumberValueEditor::changed(const QString& text) {
  // Setting the filtered text below can report a change of its own; the flag stops that nested
  // call.
  if (filtering_) return;
  // Letters and other characters never reach the field.
  const std::string kept = numberFieldCharacters(text.toStdString());
  if (kept != text.toStdString()) {
    filtering_ = true;
    QLineEdit* edit = field_->editor();
    // Read before setText, which moves the caret to the end, and moved back by the number of
    // characters dropped: an a typed between the digits of 12 gives 1a2 with the caret at 2, and
    // the caret returns to 1.
    const int caret = std::max(0, edit->cursorPosition() - int(text.size() - qsizetype(kept.size())));
    edit->setText(QString::fromStdString(kept));
    edit->setCursorPosition(caret);
    filtering_ = false;
  }
  const bool valid = isValidNumberText(kept);
  // Holds the filtered text, not the parsed number. None stops Enter in keepOnEnterWhenValid, and
  // Done loses its action below.
  parts_.result->text = valid ? std::optional(kept) : std::nullopt;
  field_->setErrorText(valid ? QString() : parts_.texts.notANumber);
  done_->setOnPressed(valid ? parts_.keep : std::function<void()>());
  const auto number = parseNumberInput(kept);
  // Previews the number through the formatter as it is typed; with no number or no formatter the
  // hint stands instead.
  header_->setSubtitle(number && format_ ? format_(*number) : parts_.texts.numberHint);
}

UrlValueEditor::UrlValueEditor(const PromptParts& parts, const QString& initial,
                               std::function<void(const std::string&)> openLink, QWidget* parent)
    : PromptEditorBase(parts, parts.texts.urlHint, new kits::TyTextField) {
  setParent(parent);
  field_->setPlaceholder(parts.texts.urlPlaceholder);
  field_->editor()->setInputMethodHints(Qt::ImhUrlCharactersOnly);
  field_->setText(initial);
  field_->editor()->selectAll();
  open_ = new kits::TyButton(parts.texts.open, kits::TyButtonKind::secondary);
  open_->setObjectName(QStringLiteral("value-editor-open"));
  open_->setIcon(kits::FwIcons::openExternal);
  addButton(open_);
  field_->setOnChanged([this](const QString& text) { changed(text); });
  keepOnEnterWhenValid(field_->editor());
  // Must be set before changed runs, which uses openLink_ and open_ to give the Open button its
  // action for the initial address.
  openLink_ = std::move(openLink);
  changed(initial);
}

void UrlValueEditor::changed(const QString& text) {
  const std::string typed = text.toStdString();
  const bool valid = isValidUrlText(typed);
  parts_.result->text = valid ? std::optional(typed) : std::nullopt;
  field_->setErrorText(valid ? QString() : parts_.texts.urlInvalid);
  done_->setOnPressed(valid ? parts_.keep : std::function<void()>());
  // Open is judged apart from Done: it needs a link from urlFieldLink and a handler. The address
  // is copied into the action, so each change has to replace or remove the action, or Open would
  // keep an earlier address.
  const auto link = urlFieldLink(typed);
  if (link && openLink_) {
    open_->setOnPressed([open = openLink_, address = *link] { open(address); });
  } else {
    open_->setOnPressed({});
  }
}

}  // namespace vellumo
