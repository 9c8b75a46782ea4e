// LinkPopover: the small form that edits a link's address (and, for a
// caret without a selection, the text it is shown with), in the kit's
// anchored popover, 320 wide.
//
// Apply takes the address through normalizeLinkAddress; an address it
// refuses keeps the popover open with the error under the field until the
// next edit. Remove (only offered for an existing link) closes with no
// address. Dismissing the popover gives no result.
#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QWidget>

#include "editor/input/selection_toolbar_texts.h"

class QLabel;

namespace vellumo {

namespace kits {
class TyTextField;
}

struct LinkPopoverResult {
  std::optional<QString> address;  // none: remove the link
  QString text;                    // trimmed, may be empty
  friend bool operator==(const LinkPopoverResult&, const LinkPopoverResult&) = default;
};

class LinkPopoverForm final : public QWidget {
 public:
  static constexpr int kWidth = 320;

  LinkPopoverForm(const SelectionToolbarTexts& texts, bool showTextField, const std::optional<QString>& current,
                  QWidget* parent = nullptr);

  // Called with the result when Apply or Remove closes the form.
  std::function<void(const LinkPopoverResult&)> onDone;
  kits::TyTextField* addressField() const { return address_; }
  kits::TyTextField* textField() const { return text_; }
  void apply();
  void remove();

 protected:
  // The labels take the colours of the window they are shown in.
  void showEvent(QShowEvent* event) override;

 private:
  void styleLabels();

  const SelectionToolbarTexts& texts_;
  QLabel* title_ = nullptr;
  QLabel* hint_ = nullptr;
  kits::TyTextField* address_ = nullptr;
  kits::TyTextField* text_ = nullptr;
};

struct LinkPopover {
  // Opens the form under `anchor`; `done` gets the result, or none when the
  // popover was dismissed.
  static LinkPopoverForm* show(QWidget* anchor, const SelectionToolbarTexts& texts, bool showTextField,
                               const std::optional<QString>& current,
                               std::function<void(std::optional<LinkPopoverResult>)> done);
};

}  // namespace vellumo
