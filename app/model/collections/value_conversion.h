// ValueConversion: what a stored value becomes when its property changes
// type, or none when it has no form under the new type (it is then kept
// as a legacy value).
//
// Texts that become options reuse a live option whose name folds to the
// same text (case and accents aside); texts that name no option get a
// placeholder key "new:0", "new:1", ... in the order first met, the same
// key for every text that folds alike, and the caller creates those options
// and puts their uids in place of the keys.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/properties/property_option.h"
#include "model/properties/property_type.h"
#include "model/properties/property_value.h"

namespace vellumo {

class ValueConversion {
 public:
  static constexpr std::string_view kNewOptionPrefix = "new:";

  // An option to create: its placeholder key and its name (the text as
  // first met, trimmed).
  struct NewOption {
    std::string key;
    std::string name;
    friend bool operator==(const NewOption&, const NewOption&) = default;
  };

  // `options`: every option of the property, deleted ones included, in
  // sort order. Names of deleted options still name their ids; only live
  // ones are reused for texts.
  explicit ValueConversion(const std::vector<PropertyOption>& options);

  std::optional<PropertyValue> convert(const PropertyValue& value, PropertyType newType);
  const std::vector<NewOption>& newOptions() const { return newOptions_; }

  // A number as text: a whole number without a decimal point ("3"), any
  // other in the shortest form that reads back as the same number ("2.5").
  static std::string numberText(double n);
  // The number a typed text stands for: blanks (U+0020) removed, then the
  // whole rest a finite decimal number, or the same with every "," read as
  // "."; none otherwise.
  static std::optional<double> parseNumberText(const std::string& text);

 private:
  std::string optionKeyForText(const std::string& text);
  std::optional<std::string> namesOf(const std::vector<std::string>& uids) const;

  std::map<std::string, std::string> nameById_;
  std::map<std::string, std::string> uidByFoldedName_;
  std::vector<NewOption> newOptions_;
};

}  // namespace vellumo
