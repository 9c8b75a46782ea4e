// ValuePrompt: the small anchored popover that asks for one value as text,
// with the editors it hosts: TextValueEditor (several lines; Enter keeps,
// Shift+Enter breaks the line), NumberValueEditor (only number characters;
// invalid text shows an error and cannot be kept) and UrlValueEditor (the
// link check; Open opens a valid link and leaves the popover open).
//
// Closing the popover any other way than Escape answers the text the editor
// holds at that moment: a valid one is taken, an invalid number or address
// answers none.
#pragma once

#include <QtCore/QRectF>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "collections/editors/ui/value_editor_texts.h"
#include "model/collections/property_def.h"

namespace vellumo {

namespace kits {
class TyButton;
class TyTextField;
}  // namespace kits

class EditorHeader;

// What the prompt answers: the editor keeps `text` current (none while it
// is invalid); Escape sets `cancelled`.
struct PromptResult {
  std::optional<std::string> text;
  bool cancelled = false;
};

// What a hosted editor gets from its prompt.
struct PromptParts {
  std::shared_ptr<PromptResult> result;
  std::function<void()> keep;    // closes with the held text
  std::function<void()> cancel;  // closes with none
  QString title;                 // the property's display name
  ValueEditorTexts texts;
};

struct ValuePrompt {
  static constexpr double kWidth = 320, kMaxHeight = 480;
  using Builder = std::function<QWidget*(const PromptParts&)>;
  // Opens over `context` under `anchor` (global coordinates; none: the
  // context itself) and calls `done` once with the answer when it closes.
  static void show(QWidget* context, std::optional<QRectF> anchor, const QString& title, const ValueEditorTexts& texts,
                   Builder builder, std::function<void(std::optional<std::string>)> done);
};

// The column the three editors share: header, field, what goes under it
// and the buttons.
class PromptEditorBase : public QWidget {
  Q_OBJECT

 public:
  kits::TyTextField* field() const { return field_; }
  EditorHeader* header() const { return header_; }
  kits::TyButton* doneButton() const { return done_; }

 protected:
  PromptEditorBase(const PromptParts& parts, const QString& subtitle, kits::TyTextField* field);
  void addBelowField(QWidget* widget);
  void addButton(kits::TyButton* button);
  // Enter keeps the value while the typed text is one (Escape cancels),
  // through the key handler and its input-method guard.
  void keepOnEnterWhenValid(QWidget* input);
  PromptParts parts_;
  kits::TyTextField* field_;
  EditorHeader* header_;
  kits::TyButton* done_;

 private:
  QWidget* buttons_;
};

class TextValueEditor final : public PromptEditorBase {
  Q_OBJECT

 public:
  TextValueEditor(const PromptParts& parts, const QString& initial, QWidget* parent = nullptr);
};

class NumberValueEditor final : public PromptEditorBase {
  Q_OBJECT

 public:
  // `format` writes a number in the property's format (the subtitle).
  NumberValueEditor(const PromptParts& parts, const QString& initial, std::function<QString(double)> format,
                    QWidget* parent = nullptr);

 private:
  void changed(const QString& text);
  std::function<QString(double)> format_;
  bool filtering_ = false;
};

class UrlValueEditor final : public PromptEditorBase {
  Q_OBJECT

 public:
  UrlValueEditor(const PromptParts& parts, const QString& initial, std::function<void(const std::string&)> openLink,
                 QWidget* parent = nullptr);
  kits::TyButton* openButton() const { return open_; }

 private:
  void changed(const QString& text);
  kits::TyButton* open_;
  std::function<void(const std::string&)> openLink_;
};

}  // namespace vellumo
