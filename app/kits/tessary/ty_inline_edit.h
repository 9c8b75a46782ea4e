// TyInlineEdit: the two states of an in-place editable text and what leaving
// the editing state reports.
//
// begin() starts editing unless read-only or editing already; finish() ends
// it and returns the trimmed new text when it is to be saved and differs from
// the trimmed current value. Editing is cleared before anything else, so the
// focus loss that follows Enter or Escape finishes nothing a second time.
#pragma once
#include <QtCore/QString>
#include <optional>

namespace vellumo::kits {

class TyInlineEdit {
 public:
  bool editing() const { return editing_; }
  // True when editing started now.
  bool begin(bool readOnly);
  // The text to submit, if any.
  std::optional<QString> finish(bool save, const QString& fieldText, const QString& currentText);

 private:
  bool editing_ = false;
};

}  // namespace vellumo::kits
