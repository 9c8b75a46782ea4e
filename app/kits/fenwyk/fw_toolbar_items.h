// The buttons of the kit's text toolbars (the text field's selection
// toolbar and the inline bar): their order-dependent padding and labels.
#pragma once
#include <QtCore/QString>
#include <functional>
#include <optional>
#include <vector>

namespace vellumo::kits {

enum class FwToolbarItemType { cut, copy, paste, selectAll, remove, lookUp, searchWeb, share, liveTextInput, custom };

struct FwToolbarItem {
  std::function<void()> onPressed;
  FwToolbarItemType type = FwToolbarItemType::custom;
  std::optional<QString> label;
};

enum class FwToolbarPosition { only, first, middle, last };
FwToolbarPosition fwToolbarPosition(int index, int count);

struct FwToolbarPadding {
  double left, right;
  friend bool operator==(const FwToolbarPadding&, const FwToolbarPadding&) = default;
};
// 14.5 on an outer edge of the bar, 9.5 between buttons.
FwToolbarPadding fwToolbarPadding(FwToolbarPosition position);

// The item's own label, else the toolkit's standard text for its type (the
// delete action's in upper case), empty for a custom item.
QString fwToolbarLabel(const FwToolbarItem& item);

// The actions a one-line editor offers now. An obscured text offers neither
// cut nor copy, so a password never reaches the clipboard.
struct FwEditorState {
  bool hasSelection = false;
  bool readOnly = false;
  bool obscured = false;
  bool clipboardHasText = false;
  bool empty = true;
};
std::vector<FwToolbarItemType> fwEditorActions(const FwEditorState& state);

}  // namespace vellumo::kits
