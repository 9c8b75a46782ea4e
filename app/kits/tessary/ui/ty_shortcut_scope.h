// TyShortcutScope: binds a table of shortcuts to actions while the focus is
// inside a widget. A later entry with the same key combination replaces an
// earlier one (last wins). Key repeats trigger too.
//
//   auto* scope = new TyShortcutScope(editorArea);
//   scope->bind(TyShortcut::primary(Qt::Key_B), [] { toggleBold(); });
#pragma once
#include <QtCore/QObject>
#include <functional>
#include <vector>

#include "kits/tessary/ty_shortcut.h"

class QWidget;

namespace vellumo::kits {

class TyShortcutScope final : public QObject {
 public:
  explicit TyShortcutScope(QWidget* area);
  void bind(const TyShortcut& shortcut, std::function<void()> action);
  std::size_t size() const { return bindings_.size(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Binding {
    TyShortcut shortcut;
    std::function<void()> action;
  };
  QWidget* area_;
  std::vector<Binding> bindings_;
};


}  // namespace vellumo::kits
