// ExportLinkStyleDialog: asks how the workspace export writes links
// between pages before it starts: "[[Wikilinks]]" (the start) or standard
// Markdown links.
#pragma once

#include <QCoroTask>

#include <optional>

class QWidget;

namespace vellumo {

namespace kits {
class TyDialog;
}

struct ExportLinkStyleDialog {
  // Opens the dialog over `context`'s window; `done` gets true for
  // wikilinks, false for standard links, none when it was closed otherwise.
  static kits::TyDialog* open(QWidget* context, std::function<void(std::optional<bool>)> done);
  // The same, awaited.
  static QCoro::Task<std::optional<bool>> show(QWidget* context);
};

}  // namespace vellumo
