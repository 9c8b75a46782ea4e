// PropertyDialog: the large dialog in which the user edits one property:
// its name, its type (with a warning of how many values a change would
// keep only as old values), a relation's summary, the old values left by
// earlier type changes, and deleting the property.
//
// Every change is an event of its state holder, which keeps a draft and
// writes it only on Update. Closing with unsaved changes asks first, once.
#pragma once

#include <QtCore/QPointer>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "collections/screen/property_controller.h"
#include "collections/screen/ui/property_dialog_texts.h"
#include "kits/tessary/ui/ty_dialog.h"
#include "platform/subscription.h"
#include "platform/task_scope.h"

class QLabel;
class QVBoxLayout;

namespace vellumo {

class DateSettingsSection;
class NumberFormatSection;
class PropertyOptionsEditor;
class StyledLabel;

namespace kits {
class TyButton;
class TyDropdown;
class TyFormRow;
class TyTextField;
}  // namespace kits

class PropertyDialog final : public kits::TyDialog {
 public:
  static constexpr int kTypeListWidth = 220;

  // Shares the holder and closes it when the dialog goes.
  PropertyDialog(std::shared_ptr<PropertyController> controller, PropertyDialogTexts texts, PropertyDialogHosts hosts,
                 QWidget* parent = nullptr);
  ~PropertyDialog() override;

  // Opens the dialog over `opener`'s window under a new holder that loads
  // the property.
  static PropertyDialog* open(QWidget* opener, const std::string& propertyUid, const PropertyDialogTexts& texts,
                              const PropertyDialogHosts& hosts);

  // The types the list offers for a property stored as `stored`: only its
  // own when its type cannot change, else the eight a user may choose.
  static std::vector<PropertyType> offeredTypes(PropertyType stored);
  static bool typeLocked(PropertyType stored);

  PropertyController& controller() const { return *controller_; }
  // Closes at once when nothing changed or while saving; else asks whether
  // to drop the changes (one question at a time).
  void requestClose();
  bool confirmingDiscard() const { return confirmingDiscard_; }
  void showLegacyPages();
  void confirmDiscardLegacy();

  kits::TyTextField* nameField() const { return name_; }
  kits::TyDropdown* typeList() const { return type_; }
  QWidget* typeWarning() const { return warning_; }
  QLabel* typeWarningText() const;
  QWidget* legacySection() const { return legacy_; }
  QWidget* relationSection() const { return relation_; }
  NumberFormatSection* numberSection() const { return number_; }
  DateSettingsSection* dateSection() const { return date_; }
  PropertyOptionsEditor* optionsEditor() const { return options_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void build();
  void onState(const PropertyState& state);
  void react(const PropertyState& state);
  void updateForm(const PropertyState& state);
  void updateActions(const PropertyState& state);
  QString titleFor(const PropertyState& state) const;

  std::shared_ptr<PropertyController> controller_;
  PropertyDialogTexts texts_;
  PropertyDialogHosts hosts_;
  QWidget* placeholder_ = nullptr;
  QWidget* form_ = nullptr;
  kits::TyTextField* name_ = nullptr;
  kits::TyFormRow* typeRow_ = nullptr;
  kits::TyDropdown* type_ = nullptr;
  QWidget* warning_ = nullptr;
  StyledLabel* warningText_ = nullptr;
  QWidget* relation_ = nullptr;
  StyledLabel* relationText_ = nullptr;
  NumberFormatSection* number_ = nullptr;
  DateSettingsSection* date_ = nullptr;
  PropertyOptionsEditor* options_ = nullptr;
  std::optional<std::pair<PropertyType, std::vector<OptionDraft>>> shownOptions_;
  QWidget* legacy_ = nullptr;
  StyledLabel* legacyText_ = nullptr;
  std::optional<PropertyType> shownStoredType_;
  bool nameFilled_ = false;
  bool confirmingDiscard_ = false;
  PropertyStatus lastStatus_ = PropertyStatus::loading;
  int lastOutcome_ = 0;
  Subscription subscription_;
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace vellumo
