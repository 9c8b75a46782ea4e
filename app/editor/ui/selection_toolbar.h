// SelectionToolbar: the formatting bar above a text selection.
//
// Eight buttons in this order: bold, italic, underline, strike, code, then
// highlight and link, then turn-into (with a separator between the
// groups). A mark button is selected when every selected run has the mark
// and toggles it; highlight and link open their picker or popover anchored
// at the button; turn-into opens the list of the eleven text block types
// with the current one checked (the editor's commands). The bar shows 150 ms after the selection
// settled while the editor has the focus, follows the selection, and goes
// when it collapses or the editor loses the focus. Its buttons never take
// the focus from the editor.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QPointer>
#include <QString>

#include "editor/engine/change_stream.h"
#include "editor/engine/editor_format_state.h"
#include "editor/input/selection_settle.h"
#include "editor/input/selection_toolbar_texts.h"
#include "kits/fenwyk/fw_icons.h"

class QTextEdit;
class QWidget;

namespace vellumo {

class EditorController;
class PageEditorCommands;

namespace kits {
class TyToolbarButton;
}

enum class SelectionToolbarButton { bold, italic, underline, strike, code, highlight, link, turnInto };

class SelectionToolbar {
 public:
  static constexpr int kMaxHeight = 480;
  static constexpr const char* kKeyPrefix = "selection-toolbar-";

  struct ButtonInfo {
    SelectionToolbarButton id;
    const char* name;
    kits::FwIcons icon;
  };
  static const std::vector<ButtonInfo>& buttons();
  // Whether the button is drawn selected for this format state.
  static bool selected(SelectionToolbarButton id, const EditorFormatState& state);
  // Borrows all of them; the texts are the view's own.
  SelectionToolbar(QTextEdit& view, EditorController& controller, PageEditorCommands& commands,
                   const SelectionToolbarTexts& texts);
  ~SelectionToolbar();
  SelectionToolbar(const SelectionToolbar&) = delete;
  SelectionToolbar& operator=(const SelectionToolbar&) = delete;

  void selectionChanged();
  void focusChanged() { selectionChanged(); }
  // Escape over a range (the page's dismiss signal).
  void dismiss() { settle_.dismiss(); }
  void setEnabled(bool enabled);
  // Builds the buttons again in the current texts, shown or not.
  void retranslate();
  void place();

  QWidget* panel() const { return panel_; }
  bool isShown() const;
  kits::TyToolbarButton* button(SelectionToolbarButton id) const;
  // Runs a button's action as its press does.
  void press(SelectionToolbarButton id);

 private:
  void build();
  void refresh();

  QTextEdit& view_;
  EditorController& controller_;
  PageEditorCommands& commands_;
  const SelectionToolbarTexts& texts_;
  bool enabled_ = true;
  SelectionSettle settle_;
  QPointer<QWidget> panel_;
  std::vector<std::pair<SelectionToolbarButton, kits::TyToolbarButton*>> buttons_;
  ChangeStream<EditorFormatState>::Subscription formatSubscription_;
};

}  // namespace vellumo
