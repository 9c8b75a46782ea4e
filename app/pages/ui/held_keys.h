// HeldKeys: the keys typed into a page pane before the field they are
// meant for is there.
//
// A page made a moment ago opens with its title ready for typing, but the
// title exists only once the page row and its editor have loaded; a user
// who types at once would otherwise lose the first letters to whatever held
// the focus. The pane takes the focus when it opens, keeps the keys here,
// and hands them on, in order, once the title has the focus.
#pragma once

#include <vector>

#include <QString>
#include <Qt>

class QKeyEvent;
class QWidget;

namespace vellumo {

class HeldKeys {
 public:
  // Keeps a key press that types printable text; other keys (Return, the
  // arrows, a menu key, a combination with Ctrl or Alt) go where the focus
  // is. Whether it was kept.
  bool keep(const QKeyEvent& press);
  // Sends the kept keys to the focus widget of `window`, each to the one
  // holding the focus when it comes (a Return may move it on), and forgets
  // them. The window's own focus widget, not the application's: the window
  // the keys were typed into is where they go, also when the system counts
  // no window of the program as active for a moment (as X can after a
  // panel of the program's own closed) or another one is.
  void release(const QWidget& window);
  void clear() { keys_.clear(); }

 private:
  struct Key {
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
  };
  std::vector<Key> keys_;
};

}  // namespace vellumo
