/*
 * Builds the settings for number and date properties and the section heading that the options
 * editor uses too. The controls are made once in the constructors, and each user change leaves
 * through the `change_` callback as a config key with a JSON value. Neither section keeps that
 * value: show() reads the draft's config and sets the controls in place. Whoever owns the callback
 * must therefore call show() with the changed draft, or the samples and the visible rows stay
 * behind.
 */
#include "collections/screen/ui/property_settings_sections.h"

#include <QtWidgets/QVBoxLayout>

#include "model/collections/property_config.h"
#include "collections/screen/number_format_choices.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_dropdown.h"
#include "kits/tessary/ui/ty_form_controls.h"
#include "kits/tessary/ui/ty_form_row.h"
#include "kits/tessary/ui/ty_menu_popup.h"
#include "ui_services/ui/styled_label.h"

namespace vellumo {
namespace {

constexpr double kListWidth = 220;

QString text(const std::string& utf8) { return QString::fromStdString(utf8); }

// The switch itself is made without text, as the form row shows the label; the semantic label
// gives it a name for assistive tools. `key` becomes its object name.
kits::TySwitch* addSwitchRow(QVBoxLayout* column, const QString& label, const QString& hint, const char* key,
                             QWidget* parent) {
  auto* toggle = new kits::TySwitch({}, parent);
  toggle->setObjectName(QString::fromLatin1(key));
  toggle->setSwitchSemanticLabel(label);
  auto* row = new kits::TyFormRow(label, toggle, parent);
  row->setDescription(hint);
  row->setTrailingControl(true);
  column->addWidget(row);
  return toggle;
}

}  // namespace

// Adds to the end of the caller's column, so it has to be called before the section's controls are
// added.
void addPropertySectionLabel(QVBoxLayout* column, const QString& title, QWidget* parent) {
  column->addSpacing(24);
  auto* label = new StyledLabel(title, kits::TyText::bodyStrongSecondary, parent);
  label->setAccessibleName(title);
  column->addWidget(label);
  column->addSpacing(4);
}

// Fills in what does not depend on a draft: the choices and their callbacks. The selection, the
// samples and the visibility of the rows are set by show(), which has to run before the section is
// presented.
NumberFormatSection::NumberFormatSection(const PropertyDialogTexts& texts, ConfigChange change, QWidget* parent)
    : QWidget(parent), texts_(texts), change_(std::move(change)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  addPropertySectionLabel(column, texts_.numberHeading, this);
  for (const std::string& format : NumberFormatChoices::formats()) {
    auto* radio = new kits::TyRadio(texts_.formatName(format), this);
    radio->setObjectName(text("property-format-" + format));
    // The radio passes on its format's id, turned into the value the config stores; it does not
    // select itself or clear the others here, which show() does.
    radio->setOnChosen([this, format] { change_(PropertyConfig::kFormat, NumberFormatChoices::formatValue(format)); });
    radios_.emplace_back(format, radio);
    column->addWidget(radio);
  }
  column->addSpacing(8);
  currency_ = new kits::TyDropdown(this);
  currency_->setObjectName(QStringLiteral("property-currency"));
  currency_->setFixedButtonWidth(kListWidth);
  currency_->setDropdownLabel(texts_.currencyLabel);
  std::vector<kits::TyDropdownItem> currencies;
  for (const std::string& code : NumberFormatChoices::currencies()) {
    // The plain code is the item's value and the code with its symbol is the text, so the callback
    // below gets just the code to store.
    currencies.push_back({text(code), text(code + " (" + NumberFormatChoices::currencySymbol(code, texts_.locale) + ")"),
                          std::nullopt});
  }
  currency_->setItems(std::move(currencies));
  currency_->setOnChanged([this](const QVariant& value) {
    change_(PropertyConfig::kCurrency, nlohmann::ordered_json(value.toString().toStdString()));
  });
  currencyRow_ = new kits::TyFormRow(texts_.currencyLabel, currency_, this);
  column->addWidget(currencyRow_);
  decimals_ = new kits::TyDropdown(this);
  decimals_->setObjectName(QStringLiteral("property-decimals"));
  decimals_->setFixedButtonWidth(kListWidth);
  decimals_->setDropdownLabel(texts_.decimalsLabel);
  // Automatic is the item with value -1, which no real count can clash with. The loop includes the
  // maximum, so a maximum of 2 would give -1, 0, 1 and 2. decimalsValue() and decimalsOf() convert
  // between these numbers and the config.
  std::vector<kits::TyDropdownItem> decimals{{-1, texts_.automaticDecimals, std::nullopt}};
  for (int n = 0; n <= NumberFormatChoices::kMaxDecimals; ++n) {
    decimals.push_back({n, texts_.wholeNumber(n), std::nullopt});
  }
  decimals_->setItems(std::move(decimals));
  decimals_->setOnChanged(
      [this](const QVariant& value) { change_(PropertyConfig::kDecimals, NumberFormatChoices::decimalsValue(value.toInt())); });
  decimalsRow_ = new kits::TyFormRow(texts_.decimalsLabel, decimals_, this);
  column->addWidget(decimalsRow_);
}

// Can be called again for every new draft, since it only updates existing controls.
void NumberFormatSection::show(const PropertyDraft& draft) {
  const std::string current = NumberFormatChoices::formatOf(draft.config);
  for (auto& [format, radio] : radios_) {
    radio->setSelected(format == current);
    // Each sample uses the radio's own format with the draft's other settings, so all labels are
    // rewritten each time: a new currency or number of decimals can alter samples of formats that
    // are not selected.
    radio->setLabel(texts_.formatName(format) + QStringLiteral(" (") +
                    text(NumberFormatChoices::sample(draft.config, format, texts_.locale)) + QStringLiteral(")"));
  }
  // The currency matters to one format only, and whole numbers have no decimals to set. Both
  // dropdowns get their values even while hidden, so they are right when their row appears.
  currencyRow_->setVisible(current == "currency");
  currency_->setValue(text(NumberFormatChoices::currencyOf(draft.config)));
  decimalsRow_->setVisible(current != "integer");
  decimals_->setValue(NumberFormatChoices::decimalsOf(draft.config));
}

// Matches the format's id, not the label shown. Gives null for an unknown id; the radio remains
// owned by the section.
kits::TyRadio* NumberFormatSection::formatRadio(const std::string& format) const {
  for (const auto& [name, radio] : radios_) {
    if (name == format) return radio;
  }
  return nullptr;
}

QWidget* NumberFormatSection::currencyRow() const { return currencyRow_; }
QWidget* NumberFormatSection::decimalsRow() const { return decimalsRow_; }

// The texts are only read here and not kept, unlike in the number section, whose show() needs them
// to write its labels again.
DateSettingsSection::DateSettingsSection(const PropertyDialogTexts& texts, ConfigChange change, QWidget* parent)
    : QWidget(parent), change_(std::move(change)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  addPropertySectionLabel(column, texts.dateHeading, this);
  end_ = addSwitchRow(column, texts.endLabel, texts.endHint, "property-date-end", this);
  // Each switch reports its own key with a JSON boolean, so switching one leaves the other setting
  // out of the change.
  end_->setOnChanged([this](bool on) { change_(PropertyConfig::kHasEnd, nlohmann::ordered_json(on)); });
  time_ = addSwitchRow(column, texts.timeLabel, texts.timeHint, "property-date-time", this);
  time_->setOnChanged([this](bool on) { change_(PropertyConfig::kHasTime, nlohmann::ordered_json(on)); });
}

// Takes both states from the config, so a switch shows what the draft holds rather than what was
// last clicked.
void DateSettingsSection::show(const PropertyDraft& draft) {
  end_->setValue(PropertyConfig::hasEnd(draft.config));
  time_->setValue(PropertyConfig::hasTime(draft.config));
}

}  // namespace vellumo
