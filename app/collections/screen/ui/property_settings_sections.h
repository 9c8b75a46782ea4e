// The sections of the property dialog that edit what a number or a date
// property keeps in its config: the number format with a live sample per
// format, the currency and the decimals; whether dates have an end and a
// time. Each control sends one config change of the draft.
#pragma once

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/properties/property_draft.h"
#include "collections/screen/ui/property_dialog_texts.h"

class QVBoxLayout;

namespace vellumo {

namespace kits {
class TyDropdown;
class TyFormRow;
class TyRadio;
class TySwitch;
}  // namespace kits

// A section heading of the property dialog: 14-point strong secondary
// text, 24 points above and 4 below.
void addPropertySectionLabel(QVBoxLayout* column, const QString& text, QWidget* parent);

using ConfigChange = std::function<void(const std::string& key, std::optional<nlohmann::ordered_json> value)>;

class NumberFormatSection final : public QWidget {
 public:
  NumberFormatSection(const PropertyDialogTexts& texts, ConfigChange change, QWidget* parent = nullptr);
  void show(const PropertyDraft& draft);

  kits::TyRadio* formatRadio(const std::string& format) const;
  QWidget* currencyRow() const;
  kits::TyDropdown* currencyList() const { return currency_; }
  QWidget* decimalsRow() const;
  kits::TyDropdown* decimalsList() const { return decimals_; }

 private:
  PropertyDialogTexts texts_;
  ConfigChange change_;
  std::vector<std::pair<std::string, kits::TyRadio*>> radios_;
  kits::TyFormRow* currencyRow_ = nullptr;
  kits::TyDropdown* currency_ = nullptr;
  kits::TyFormRow* decimalsRow_ = nullptr;
  kits::TyDropdown* decimals_ = nullptr;
};

class DateSettingsSection final : public QWidget {
 public:
  DateSettingsSection(const PropertyDialogTexts& texts, ConfigChange change, QWidget* parent = nullptr);
  void show(const PropertyDraft& draft);

  kits::TySwitch* endSwitch() const { return end_; }
  kits::TySwitch* timeSwitch() const { return time_; }

 private:
  ConfigChange change_;
  kits::TySwitch* end_ = nullptr;
  kits::TySwitch* time_ = nullptr;
};

}  // namespace vellumo
