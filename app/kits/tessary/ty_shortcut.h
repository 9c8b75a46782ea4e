// TyShortcut: one key combination per command for Apple platforms and one
// for the others, and the text that shows it to the user.
//
//   const TyShortcut undo = TyShortcut::primary(Qt::Key_Z);   // ⌘Z / Ctrl+Z
//   TyShortcutLabel::format(undo, FwTargetPlatform::macOS);   // "⌘Z"
//
// The platform is the app theme's target platform (TyPlatform), never the
// process's own, so both forms are produced and tested anywhere.
#pragma once
#include <QtCore/QString>
#include <QtGui/QKeySequence>
#include <Qt>

#include "kits/fenwyk/app_theme.h"

class QKeyEvent;

namespace vellumo::kits {

// A trigger key and four modifier flags. `keypad` tells the numpad keys
// (Enter, Add, Subtract) from the main ones; Num Lock is otherwise ignored.
struct TyKeyCombo {
  Qt::Key key = Qt::Key_unknown;
  bool control = false, shift = false, alt = false, meta = false;
  bool keypad = false;

  // True when `event` presses this combination (repeats included). On macOS
  // Qt reports Command as Control and Control as Meta; this undoes that.
  bool matches(const QKeyEvent& event) const;
  // The sequence Qt matches for this combination (a QShortcut's). On macOS
  // Qt names the Command key Control and the Control key Meta.
  QKeySequence keySequence(bool macHost = kMacHost) const;
  friend bool operator==(const TyKeyCombo&, const TyKeyCombo&) = default;

#if defined(Q_OS_MACOS)
  static constexpr bool kMacHost = true;
#else
  static constexpr bool kMacHost = false;
#endif
};

struct TyShortcut {
  TyKeyCombo apple, other;

  // The usual form: Command on Apple platforms, Control elsewhere, with the
  // same Shift and Alt (and the keypad's key when `keypad`).
  static TyShortcut primary(Qt::Key key, bool shift = false, bool alt = false, bool keypad = false);
  // The same combination on every platform.
  static TyShortcut same(TyKeyCombo combo) { return {combo, combo}; }

  // `apple` on macOS and iOS, `other` elsewhere.
  const TyKeyCombo& activatorFor(FwTargetPlatform platform) const;
  const TyKeyCombo& activatorFor(bool applePlatform) const { return applePlatform ? apple : other; }
  friend bool operator==(const TyShortcut&, const TyShortcut&) = default;
};

// The keys of the text editing commands, one set for every place that
// offers them (the Edit menu, the editor's context menu).
struct TyEditShortcuts {
  static TyShortcut undo();
  static TyShortcut redo();
  static TyShortcut cut();
  static TyShortcut copy();
  static TyShortcut paste();
  static TyShortcut selectAll();
};

struct TyShortcutLabel {
  // "⌃⌥⇧⌘" + key on Apple platforms; "Ctrl", "Alt", "Shift", "Win" and the
  // key joined by "+" elsewhere.
  static QString format(const TyShortcut& shortcut, FwTargetPlatform platform);
  // One combination in the Apple form or the other one.
  static QString format(const TyKeyCombo& combo, bool apple);
  // The key's name alone in the platform's form.
  static QString keyName(const TyKeyCombo& combo, bool apple);
};

}  // namespace vellumo::kits
