/*
 * Matches key events against combinations, builds Qt key sequences from them and writes their
 * labels. For a label, the platform passed in picks one of a shortcut's two combinations; format
 * then writes the modifiers and adds keyName's text, from the table first and from Qt otherwise.
 * Matching depends instead on the system the code is built for, because Qt exchanges Control and
 * Command on macOS.
 */
#include "kits/tessary/ty_shortcut.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QKeySequence>
#include <QtCore/QStringList>
#include <map>

#include "kits/tessary/ty_platform.h"

namespace vellumo::kits {
namespace {

struct KeyNames {
  QString apple, other;
};

// Keyed by (key, keypad). Built once, on first use.
const std::map<std::pair<int, bool>, KeyNames>& keyNameTable() {
  static const std::map<std::pair<int, bool>, KeyNames> table = [] {
    // The typographic minus sign, used for display in place of the ASCII hyphen.
    const QString minus = QStringLiteral("\u2212");
    std::map<std::pair<int, bool>, KeyNames> t;
    auto both = [&](Qt::Key k, bool keypad, QString apple, QString other) { t[{int(k), keypad}] = {apple, other}; };
    auto same = [&](Qt::Key k, bool keypad, QString name) { both(k, keypad, name, name); };
    both(Qt::Key_Return, false, QStringLiteral("\u23CE"), QStringLiteral("Enter"));
    // Qt's code for the numpad's Enter. It is stored without the keypad flag because keyName looks
    // up every key but Plus and Minus that way.
    both(Qt::Key_Enter, false, QStringLiteral("\u23CE"), QStringLiteral("Enter"));
    both(Qt::Key_Escape, false, QStringLiteral("\u238B"), QStringLiteral("Esc"));
    both(Qt::Key_Tab, false, QStringLiteral("\u21E5"), QStringLiteral("Tab"));
    both(Qt::Key_Backspace, false, QStringLiteral("\u232B"), QStringLiteral("Backspace"));
    both(Qt::Key_Delete, false, QStringLiteral("\u2326"), QStringLiteral("Del"));
    same(Qt::Key_Space, false, QStringLiteral("Space"));
    same(Qt::Key_Up, false, QStringLiteral("\u2191"));
    same(Qt::Key_Down, false, QStringLiteral("\u2193"));
    same(Qt::Key_Left, false, QStringLiteral("\u2190"));
    same(Qt::Key_Right, false, QStringLiteral("\u2192"));
    both(Qt::Key_Home, false, QStringLiteral("\u2196"), QStringLiteral("Home"));
    both(Qt::Key_End, false, QStringLiteral("\u2198"), QStringLiteral("End"));
    both(Qt::Key_PageUp, false, QStringLiteral("\u21DE"), QStringLiteral("PgUp"));
    both(Qt::Key_PageDown, false, QStringLiteral("\u21DF"), QStringLiteral("PgDn"));
    same(Qt::Key_Menu, false, QStringLiteral("Menu"));
    same(Qt::Key_Plus, false, QStringLiteral("+"));
    same(Qt::Key_Equal, false, QStringLiteral("="));
    same(Qt::Key_Minus, false, minus);
    // Plus and Minus have the same key code on the numpad and the main block, so they need a
    // second row under the keypad flag; without it keyName would fall through to Qt's own name.
    same(Qt::Key_Plus, true, QStringLiteral("+"));
    same(Qt::Key_Minus, true, minus);
    same(Qt::Key_Comma, false, QStringLiteral(","));
    same(Qt::Key_Period, false, QStringLiteral("."));
    same(Qt::Key_Slash, false, QStringLiteral("/"));
    same(Qt::Key_Backslash, false, QStringLiteral("\\"));
    same(Qt::Key_BracketLeft, false, QStringLiteral("["));
    same(Qt::Key_BracketRight, false, QStringLiteral("]"));
    same(Qt::Key_Semicolon, false, QStringLiteral(";"));
    same(Qt::Key_Apostrophe, false, QStringLiteral("'"));
    same(Qt::Key_QuoteLeft, false, QStringLiteral("`"));
    return t;
  }();
  return table;
}

}  // namespace

bool TyKeyCombo::matches(const QKeyEvent& e) const {
  if (e.key() != key) return false;
  const Qt::KeyboardModifiers m = e.modifiers();
  // The keypad flag decides only for Plus and Minus, where the key code can't tell the two keys
  // apart. For other keys a difference in the flag is ignored.
  if (keypad != bool(m & Qt::KeypadModifier) && (key == Qt::Key_Plus || key == Qt::Key_Minus)) return false;
#if defined(Q_OS_MACOS)
  const bool ctrl = m & Qt::MetaModifier, cmd = m & Qt::ControlModifier;
#else
  // Off macOS Qt's names apply directly, and cmd stands for the Windows key.
  const bool ctrl = m & Qt::ControlModifier, cmd = m & Qt::MetaModifier;
#endif
  // Each modifier must be equal, not merely present: Ctrl+Shift+Z does not match a combination of
  // Ctrl+Z.
  return ctrl == control && cmd == meta && bool(m & Qt::ShiftModifier) == shift && bool(m & Qt::AltModifier) == alt;
}

QKeySequence TyKeyCombo::keySequence(bool macHost) const {
  Qt::KeyboardModifiers m;
  // macHost is a parameter, so either mapping can be produced on any system, while matches has its
  // mapping fixed at build time.
  if (meta) m |= macHost ? Qt::ControlModifier : Qt::MetaModifier;
  if (control) m |= macHost ? Qt::MetaModifier : Qt::ControlModifier;
  if (shift) m |= Qt::ShiftModifier;
  if (alt) m |= Qt::AltModifier;
  // Set for any key here, unlike in matches and keyName.
  if (keypad) m |= Qt::KeypadModifier;
  return QKeySequence(QKeyCombination(m, key));
}

TyShortcut TyShortcut::primary(Qt::Key key, bool shift, bool alt, bool keypad) {
  TyShortcut s;
  // Designated initialisers must follow TyKeyCombo's declaration order; flags left out stay false.
  s.apple = {.key = key, .shift = shift, .alt = alt, .meta = true, .keypad = keypad};
  s.other = {.key = key, .control = true, .shift = shift, .alt = alt, .keypad = keypad};
  return s;
}

TyShortcut TyEditShortcuts::undo() { return TyShortcut::primary(Qt::Key_Z); }
// Shift+Command+Z on Apple platforms, Ctrl+Y elsewhere.
TyShortcut TyEditShortcuts::redo() {
  // primary can't build this one, since it gives both platforms the same key.
  return {TyKeyCombo{.key = Qt::Key_Z, .shift = true, .meta = true}, TyKeyCombo{.key = Qt::Key_Y, .control = true}};
}
TyShortcut TyEditShortcuts::cut() { return TyShortcut::primary(Qt::Key_X); }
TyShortcut TyEditShortcuts::copy() { return TyShortcut::primary(Qt::Key_C); }
TyShortcut TyEditShortcuts::paste() { return TyShortcut::primary(Qt::Key_V); }
TyShortcut TyEditShortcuts::selectAll() { return TyShortcut::primary(Qt::Key_A); }

const TyKeyCombo& TyShortcut::activatorFor(FwTargetPlatform platform) const {
  return TyPlatform::isApple(platform) ? apple : other;
}

QString TyShortcutLabel::keyName(const TyKeyCombo& combo, bool apple) {
  const auto& table = keyNameTable();
  // The flag is cleared for other keys, so a combination of Key_Enter with keypad set still finds
  // its row.
  const auto it = table.find({int(combo.key), combo.keypad && (combo.key == Qt::Key_Plus || combo.key == Qt::Key_Minus)});
  if (it != table.end()) return apple ? it->second.apple : it->second.other;
  // PortableText does not vary with the user's language. Letters and digits land here, as do
  // longer names such as F5, which keep Qt's spelling.
  QString own = QKeySequence(combo.key).toString(QKeySequence::PortableText);
  return own.size() == 1 ? own.toUpper() : own;
}

QString TyShortcutLabel::format(const TyShortcut& shortcut, FwTargetPlatform platform) {
  const bool apple = TyPlatform::isApple(platform);
  // The bool selects the overload of activatorFor that takes one, and the combination it returns
  // selects the other format.
  return format(shortcut.activatorFor(apple), apple);
}

QString TyShortcutLabel::format(const TyKeyCombo& c, bool apple) {
  if (apple) {
    QString s;
    // The order of these lines is the order shown: redo's Apple form comes out as ⇧⌘Z.
    if (c.control) s += QStringLiteral("\u2303");
    if (c.alt) s += QStringLiteral("\u2325");
    if (c.shift) s += QStringLiteral("\u21E7");
    if (c.meta) s += QStringLiteral("\u2318");
    return s + keyName(c, true);
  }
  QStringList parts;
  if (c.control) parts << QStringLiteral("Ctrl");
  if (c.alt) parts << QStringLiteral("Alt");
  if (c.shift) parts << QStringLiteral("Shift");
  if (c.meta) parts << QStringLiteral("Win");
  // The key goes last and is joined like the modifiers, so Control with Plus reads "Ctrl++".
  parts << keyName(c, false);
  return parts.join(QLatin1Char('+'));
}

}  // namespace vellumo::kits
