// The entries of the command palette, as its caller builds them for every
// rebuild: TyCommandItem values in TyCommandGroup lists.
//
// The palette paints its rows (a few hundred of them are rebuilt on every
// keystroke), so the caller's extra content (leading picture, badge, detail
// lines) is a TyCommandPiece: a size and a painter, never a widget per row.
#pragma once
#include <QtCore/QPointer>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "kits/fenwyk/fw_icons.h"
#include "kits/tessary/ty_menu_entry.h"
#include "kits/tessary/ty_shortcut.h"

class QPainter;

namespace vellumo::kits {

// An entry's identity across rebuilds (the callers use texts).
using TyCommandId = QString;

// One run of a styled title: `strong` runs are drawn at weight 600 (the
// callers emphasise the matched parts with them), on `background` when given.
struct TyTextRun {
  QString text;
  bool strong = false;
  std::optional<QColor> background;
};
using TyStyledText = std::vector<TyTextRun>;

// Content the caller paints inside a row.
struct TyCommandPiece {
  // The size it wants within `maxWidth`.
  std::function<QSizeF(double maxWidth)> measure;
  // Draws into `box`; `disabled` asks for the dimmed look.
  std::function<void(QPainter&, const QRectF& box, bool disabled)> paint;
  explicit operator bool() const { return bool(paint); }
};

struct TyCommandItem {
  TyCommandId id;
  QString title;
  std::optional<TyStyledText> titleSpan;  // replaces `title` when given
  std::optional<QString> subtitle;
  TyCommandPiece details;  // under the subtitle
  TyCommandPiece leading;  // replaces the icon
  std::optional<FwIcons> icon;
  TyCommandPiece badge;  // after the text
  std::optional<TyShortcut> shortcut;
  bool enabled = true;
  std::optional<QString> disabledReason;  // shown only while disabled
  std::function<void()> onSelected;
  // Runs instead of onSelected with the primary modifier or the middle button.
  std::function<void()> onSelectedAlternate;
  // The context menu's entries, asked for each time it opens.
  std::function<std::vector<TyMenuEntry>()> menuItems;
  bool closesPalette = false;
};

struct TyCommandGroup {
  std::optional<QString> title;
  // Shown at the end of the header (a text button); the palette takes it
  // into its list and deletes it when a rebuild no longer passes it.
  QPointer<QWidget> trailing;
  std::vector<TyCommandItem> items;
};

}  // namespace vellumo::kits
