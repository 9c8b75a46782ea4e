// PropertyOptionsEditor: the options section of the property dialog for a
// select, multi-select or status property: the live options (a status's
// under their group), each row with its grip, its name in its colour, a
// colour button and a menu (rename, colour, group, move, delete), and add
// buttons. Every action is one event of the dialog's state holder, which
// keeps the draft; a drag moves an option only within its own list, so a
// status option never changes group by being dragged.
#pragma once

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/properties/property_draft.h"
#include "collections/screen/ui/property_dialog_texts.h"
#include "kits/tessary/ty_menu_entry.h"

class QVBoxLayout;

namespace vellumo {

class ColorSettings;
class PropertyController;

// An option with its index in the draft's whole option list.
struct ListedOption {
  int fullIndex = 0;
  OptionDraft option;
};

class PropertyOptionsEditor final : public QWidget {
 public:
  // Borrows `controller`, which must outlive the editor.
  // `colors` may be null: the colour popover then offers no recent or
  // saved colours.
  PropertyOptionsEditor(const PropertyDialogTexts& texts, PropertyController& controller,
                        std::shared_ptr<ColorSettings> colors, QWidget* parent = nullptr);
  void show(const PropertyDraft& draft);

  // The live options of `group` (all live ones for none), in list order;
  // an option without a group counts as to-do.
  static std::vector<ListedOption> listed(const PropertyDraft& draft, std::optional<StatusGroup> group);
  // The drop target of a drag from `from` to `to` within `list` (to counted
  // without the dragged row): the full index the moved option goes before,
  // or one past the list's last; none when nothing moves.
  static std::optional<int> moveTarget(const std::vector<ListedOption>& list, int from, int to);

  // The colour entry opens the colour popover under `anchor` (none: this editor).
  std::vector<kits::TyMenuEntry> optionMenu(const ListedOption& entry, bool first, bool last,
                                            QWidget* anchor = nullptr);
  // The colour popover of the option's colour; a choice made there while
  // the dialog is open replaces the option's colour (none: no colour).
  void pickOptionColor(const ListedOption& entry, QWidget* anchor);
  void promptOptionName(std::optional<StatusGroup> group);
  void renameOption(const ListedOption& entry);

 private:
  struct List {
    std::vector<ListedOption> entries;
    std::vector<QWidget*> rows;
  };
  void addList(QVBoxLayout* column, std::vector<ListedOption> entries, QWidget* parent);
  QWidget* optionRow(const ListedOption& entry, int position, std::size_t list, QWidget* parent);
  void dropped(std::size_t list, int position, QPoint global);

  PropertyDialogTexts texts_;
  PropertyController& controller_;
  std::shared_ptr<ColorSettings> colors_;
  PropertyType type_ = PropertyType::select;
  QVBoxLayout* column_ = nullptr;
  QWidget* body_ = nullptr;
  std::vector<List> lists_;
};

}  // namespace vellumo
