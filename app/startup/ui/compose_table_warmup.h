// ComposeTableWarmup: has the keyboard's compose table read before the first
// key press rather than during it.
//
// Where Qt composes dead keys and compose sequences itself (its compose
// input context, the default under X11 and Wayland without an input method
// such as IBus), it reads the locale's compose table, thousands of
// sequences and some milliseconds of parsing, when the first key press
// reaches a field that takes text. That first key waits for it, on the UI
// thread. After the window's first frame, and as soon as such a field has
// the focus, one press of no key is given to that input context: it reads
// the table then and, at the start of no sequence, composes nothing.
// Any other input context (an input method's) is left alone.
//
// UI thread only.
#pragma once

#include <functional>

class QObject;
class QPlatformInputContext;

namespace vellumo {

class ComposeTableWarmup {
 public:
  // The application's input context, or none.
  using ContextOf = std::function<QPlatformInputContext*()>;

  // Warms the application's input context once, owned by `owner`.
  static void start(QObject* owner);
  // The same with the input context given by `context` (tests give theirs).
  static void start(QObject* owner, ContextOf context);
};

}  // namespace vellumo
