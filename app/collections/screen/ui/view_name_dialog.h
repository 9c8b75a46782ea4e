// ViewNameDialog: the small dialogs that ask for a view's name: adding a
// view (which also asks for its layout, list preselected) and renaming one.
// Enter in the name field confirms like the confirming button.
#pragma once

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <string>

#include "model/collections/view_type.h"

namespace vellumo {

struct ViewNameDialogTexts {
  QString title, message, cancel, confirm;
  QString tableType, listType;
};

struct ViewNameInput {
  std::string name;
  ViewType type = ViewType::list;
};

struct ViewNameDialog {
  // The name (trimmed; the type's label when left empty) and the type, on
  // confirm; nothing otherwise.
  static void add(QWidget* opener, const ViewNameDialogTexts& texts,
                  std::function<void(std::string name, ViewType type)> done);
  // The trimmed new name, on confirm with a name that is not blank.
  static void rename(QWidget* opener, const ViewNameDialogTexts& texts, const std::string& current,
                     std::function<void(std::string name)> done);
  // What confirming the add dialog with `input` gives.
  static std::pair<std::string, ViewType> addResult(const ViewNameInput& input, const ViewNameDialogTexts& texts);
  // What confirming the rename dialog gives; none for a blank name.
  static std::optional<std::string> renameResult(const std::string& typed);
};

}  // namespace vellumo
