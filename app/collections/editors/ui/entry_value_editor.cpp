/*
 * Routes the editing of one property value to the input that suits its type, and carries the
 * result back through the request's callbacks. edit() turns away what edits() refuses, flips a
 * checkbox on the spot, asks for text, numbers and addresses through ValuePrompt, and puts an
 * option, date or relation editor into an anchored popover. The checkbox and the prompts finish in
 * report(), which sends a change and then the end of editing. The popover editors get onChange
 * directly, and the end of editing comes from the popover's own callback.
 */
#include "collections/editors/ui/entry_value_editor.h"

#include <QtCore/QPointer>

#include "collections/editors/ui/date_value_editor.h"
#include "collections/editors/ui/option_value_editor.h"
#include "collections/editors/ui/relation_value_editor.h"
#include "collections/editors/ui/value_prompt.h"
#include "collections/editors/value_prompt_rules.h"
#include "collections/number_property_format.h"
#include "collections/screen/cell_input.h"
#include "collections/screen/number_input.h"
#include "model/blocks/inline_content.h"
#include "kits/tessary/ui/ty_anchored_popover.h"

namespace vellumo {
namespace {

// Sends the value before `ended`, so a caller that drops its editing state on `ended` has the
// value by then. An unchanged answer skips onChange but still ends the editing.
void report(const EntryEditRequest& request, const ValueChange& change) {
  if (change.changed && request.onChange) request.onChange(change.value);
  if (request.ended) request.ended();
}

using HeldPopover = std::shared_ptr<QPointer<kits::TyAnchoredPopover>>;

// Closes the popover an editor sits in (nothing once it is gone).
std::function<void()> closerOf(const HeldPopover& held) {
  // An editor needs its closer before the popover exists, since the popover is opened around the
  // finished editor. The closure therefore shares the slot that openPopover() fills later; a
  // pointer copied here would stay null.
  return [held] {
    if (*held) (*held)->finish(QVariant(true));
  };
}

// The current value when it is of the kind `T`.
template <typename T>
std::optional<T> currentAs(const EntryEditRequest& request) {
  // A value of another kind reads as no value, so the editor starts empty.
  const T* value = request.current ? request.current->as<T>() : nullptr;
  return value ? std::optional<T>(*value) : std::nullopt;
}

// Opens `content` in an anchored popover; `close` then closes it.
void openPopover(QWidget* context, const EntryEditRequest& request, QWidget* content, double width, double maxHeight,
                 const HeldPopover& held) {
  // Holds its own copy of the callback, because the popover is still open after edit() has
  // returned and its `request` is gone. The popover's result is dropped: values travel through
  // onChange.
  auto ended = [ended = request.ended](const QVariant&) {
    if (ended) ended();
  };
  if (request.anchor) {
    *held = kits::TyAnchoredPopover::openAt(context, *request.anchor, content, width, maxHeight, request.title, ended);
  } else {
    *held = kits::TyAnchoredPopover::open(context, content, width, maxHeight, request.title, ended);
  }
  // The route takes the focus once it is shown; the editor's input has it
  // from there.
  (*held)->setFocusProxy(content);
}

}  // namespace

bool EntryValueEditor::edits(const PropertyDef& property) {
  // A property the user may not edit is refused whatever its type. The list below has to match the
  // cases of edit(), so a new type needs an entry in both.
  if (!isUserEditable(property)) return false;
  switch (property.propertyType().value()) {
    case PropertyType::checkbox:
    case PropertyType::text:
    case PropertyType::number:
    case PropertyType::url:
    case PropertyType::select:
    case PropertyType::status:
    case PropertyType::multiSelect:
    case PropertyType::date:
    case PropertyType::relation:
      return true;
    default:
      return false;
  }
}

void EntryValueEditor::edit(QWidget* context, EntryEditRequest request, const EntryEditServices& services) {
  // A refused property still ends the editing, so a caller waiting for `ended` is not left
  // hanging.
  if (!edits(request.property)) {
    if (request.ended) request.ended();
    return;
  }
  const auto type = request.property.propertyType().value();
  const ValueEditorTexts& texts = services.texts;
  switch (type) {
    case PropertyType::checkbox:
      // No popover opens: the flip is marked as a change outright, so onChange and then `ended`
      // run before edit() returns.
      report(request, ValueChange{true, toggledCheckbox(request.current)});
      return;
    case PropertyType::text: {
      const auto* text = request.current ? request.current->as<TextValue>() : nullptr;
      // The runs are flattened to plain text. The same flat string fills the field and goes to
      // textPromptChange() with the answer, so both sides of that call are plain text.
      const std::string initial = text ? InlineContent::toPlainText(text->runs) : std::string();
      ValuePrompt::show(
          context, request.anchor, request.title, texts,
          [initial](const PromptParts& parts) { return new TextValueEditor(parts, QString::fromStdString(initial)); },
          [request, initial](std::optional<std::string> answer) {
            report(request, textPromptChange(initial, answer));
          });
      return;
    }
    case PropertyType::number: {
      const auto* number = request.current ? request.current->as<NumberValue>() : nullptr;
      // A missing number is kept apart from 0: without a value the field starts empty, while a
      // stored 0 goes through numberEditText() and shows as text.
      const std::optional<double> initial = number ? std::optional(number->n) : std::nullopt;
      const QString initialText = initial ? QString::fromStdString(numberEditText(*initial, texts.locale)) : QString();
      const auto config = request.property.config;
      const std::string locale = texts.locale;
      ValuePrompt::show(
          context, request.anchor, request.title, texts,
          [initialText, config, locale](const PromptParts& parts) {
            // The callback turns a number into the property's display form. It captures config and
            // locale by value, so it does not depend on `request` or `services` lasting.
            return new NumberValueEditor(parts, initialText, [config, locale](double n) {
              return QString::fromStdString(NumberPropertyFormat::format(config, locale, n));
            });
          },
          [request, initial](std::optional<std::string> answer) {
            report(request, numberPromptChange(initial, answer));
          });
      return;
    }
    case PropertyType::url: {
      const auto* url = request.current ? request.current->as<UrlValue>() : nullptr;
      const std::string initial = url ? url->url : std::string();
      ValuePrompt::show(
          context, request.anchor, request.title, texts,
          [initial, open = services.openLink](const PromptParts& parts) {
            return new UrlValueEditor(parts, QString::fromStdString(initial), open);
          },
          [request, initial](std::optional<std::string> answer) {
            report(request, urlPromptChange(initial, answer));
          });
      return;
    }
    case PropertyType::select:
    case PropertyType::status:
    case PropertyType::multiSelect: {
      auto held = std::make_shared<QPointer<kits::TyAnchoredPopover>>();
      OptionEditorParams params;
      params.property = request.property;
      params.title = request.title;
      params.options = request.schema.optionsOf(request.property.uid);
      // The whole value is handed over, not one kind of it, because three property types share
      // this editor.
      params.value = request.current;
      params.onChange = request.onChange;
      params.addOption = services.addOption;
      params.close = closerOf(held);
      params.texts = texts;
      auto* editor = new OptionValueEditor(std::move(params));
      openPopover(context, request, editor, OptionValueEditor::kWidth, OptionValueEditor::kMaxHeight, held);
      return;
    }
    case PropertyType::date: {
      auto held = std::make_shared<QPointer<kits::TyAnchoredPopover>>();
      DateEditorParams params;
      params.property = request.property;
      params.title = request.title;
      params.value = currentAs<DateValue>(request);
      params.entryIsTemplate = request.entryIsTemplate;
      params.onChange = request.onChange;
      params.close = closerOf(held);
      // A missing clock falls back to the system clock in whole microseconds, so the editor gets a
      // callable `now` either way.
      params.now = services.now ? services.now : [] {
        return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
      };
      params.zone = services.zone;
      params.texts = texts;
      auto* editor = new DateValueEditor(std::move(params));
      openPopover(context, request, editor, DateValueEditor::kWidth, DateValueEditor::kMaxHeight, held);
      return;
    }
    case PropertyType::relation: {
      auto held = std::make_shared<QPointer<kits::TyAnchoredPopover>>();
      RelationEditorParams params;
      params.property = request.property;
      params.title = request.title;
      params.value = currentAs<RelationValue>(request);
      params.onChange = request.onChange;
      params.ports = services.relation;
      // The popover goes first; the page then opens where the user asked.
      params.close = [close = closerOf(held), openPage = services.openPage](std::optional<OpenRelatedPage> open) {
        close();
        // `open` is empty when the user simply closes the editor, and openPage may be absent; in
        // both cases the popover closes and no page opens.
        if (open && openPage) openPage(open->pageUid, open->inNewTab);
      };
      params.texts = texts;
      auto* editor = new RelationValueEditor(std::move(params));
      openPopover(context, request, editor, RelationValueEditor::kWidth, RelationValueEditor::kMaxHeight, held);
      return;
    }
    // edits() has already turned these types away. Ending here as well means that a type added to
    // edits() alone would not leave the caller waiting.
    default:
      if (request.ended) request.ended();
      return;
  }
}

}  // namespace vellumo
