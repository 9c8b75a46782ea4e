// TyMenuEntry: the kit's one description of menu contents, shared by the
// context menu, the dropdown and the application menu bar.
//
//   std::vector<TyMenuEntry> entries{
//       TyMenuItem{.label = "Rename", .onSelected = rename, .shortcut = f2},
//       TyMenuDivider{},
//       TySubmenu{.label = "Move to", .items = targets}};
//
// Before showing, a list is normalised (provided items and stray dividers
// dropped), and its rows get a 16-point leading slot when any entry carries
// a check state or an icon.
#pragma once
#include <QtCore/QString>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include "kits/fenwyk/fw_icons.h"
#include "kits/tessary/ty_shortcut.h"

namespace vellumo::kits {

struct TyMenuEntry;

struct TyMenuItem {
  QString label;
  std::function<void()> onSelected;
  std::optional<TyShortcut> shortcut;  // shown only; bound elsewhere
  std::optional<FwIcons> icon;
  std::optional<bool> checked;  // none: not a toggle
  bool enabled = true;
  QString disabledReason;  // tooltip of an inactive row; empty: none

  bool isActive() const { return enabled && bool(onSelected); }
};

struct TySubmenu {
  QString label;
  std::vector<TyMenuEntry> items;
  std::optional<FwIcons> icon;
  bool enabled = true;
};

struct TyMenuDivider {};

// The items only the platform's own menu bar provides.
enum class TyProvidedMenuItemType { about, quit, services, hide, hideOthers, showAll, minimize, zoom, bringAllToFront, toggleFullScreen };
QString textForm(TyProvidedMenuItemType type);

struct TyProvidedMenuItem {
  TyProvidedMenuItemType type = TyProvidedMenuItemType::about;
};

struct TyMenuEntry {
  std::variant<TyMenuItem, TySubmenu, TyMenuDivider, TyProvidedMenuItem> kind;

  TyMenuEntry(TyMenuItem item) : kind(std::move(item)) {}
  TyMenuEntry(TySubmenu submenu) : kind(std::move(submenu)) {}
  TyMenuEntry(TyMenuDivider divider) : kind(divider) {}
  TyMenuEntry(TyProvidedMenuItem provided) : kind(provided) {}

  const TyMenuItem* item() const { return std::get_if<TyMenuItem>(&kind); }
  const TySubmenu* submenu() const { return std::get_if<TySubmenu>(&kind); }
  bool isDivider() const { return std::holds_alternative<TyMenuDivider>(kind); }
  const TyProvidedMenuItem* provided() const { return std::get_if<TyProvidedMenuItem>(&kind); }
};

struct TyMenuEntries {
  // Provided items dropped, no divider first, last or after another.
  static std::vector<TyMenuEntry> normalise(const std::vector<TyMenuEntry>& entries);
  // Any item with a check state, or any item or submenu with an icon.
  static bool hasLeadingColumn(const std::vector<TyMenuEntry>& entries);
};

// The entrance animation of a menu, for animation value t in 0..1.
struct TyMenuAnimation {
  static constexpr double kRowFade = 0.4;
  // Fraction of the rows' height that is revealed, from the top.
  static double heightFactor(double t);
  // Opacity of row `index` of `count`.
  static double rowOpacity(int index, int count, double t);
  // Factor on the panel's background, shadow and outline opacity.
  static double panelOpacity(double t);
};

}  // namespace vellumo::kits
