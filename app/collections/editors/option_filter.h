// OptionFilter: the rows an option editor shows for its search text, over
// option names folded once when the editor opens (hundreds of options are
// filtered on every keystroke), and what choosing an option makes of the
// value.
//
//   OptionFilter filter(options, /*status=*/false);
//   filter.rows("rea")   // the options whose folded name holds "rea", then a
//                        // create row unless one is named "rea" exactly
#pragma once

#include <QtCore/QString>

#include <optional>
#include <string>
#include <vector>

#include "model/properties/property_option.h"
#include "model/properties/property_type.h"
#include "model/properties/property_value.h"

namespace vellumo {

struct OptionRow {
  std::optional<std::size_t> option;  // index into the filter's options; none: the create row
  std::string createText;             // the trimmed search text, on the create row
  bool isCreate() const { return !option.has_value(); }
  friend bool operator==(const OptionRow&, const OptionRow&) = default;
};

class OptionFilter {
 public:
  // `status`: rows are grouped todo, doing, done (no group counts as todo).
  OptionFilter(std::vector<PropertyOption> options, bool status);

  // Appends an option made in the editor.
  void add(PropertyOption option);
  const std::vector<PropertyOption>& options() const { return options_; }
  // Every option matching the folded, trimmed search (all of them for an
  // empty one), then a create row when the search is not blank and no
  // option at all has that folded, trimmed name.
  std::vector<OptionRow> rows(const QString& searchText) const;
  // The group an option is listed under.
  static StatusGroup groupOf(const PropertyOption& option);

 private:
  std::vector<PropertyOption> options_;
  std::vector<QString> folded_;         // folded names
  std::vector<QString> foldedTrimmed_;  // folded trimmed names
  std::vector<int> groups_;             // each option's status group index
  bool status_;
};

// The selected option uids of a value (one for a select or status value).
std::vector<std::string> selectedOptions(const std::optional<PropertyValue>& value);

struct OptionPick {
  bool close = false;   // the popover closes
  bool report = false;  // the change callback is called with `value`
  std::optional<PropertyValue> value;
  std::vector<std::string> selected;  // afterwards
};
// A multi-select ticks or unticks the option (reporting the ticked ones in
// option order, none when none is left) and stays open; a select or status
// closes and reports the option unless it was the selected one already.
OptionPick pickOption(PropertyType type, const std::vector<std::string>& selected, const std::string& optionUid,
                      const std::vector<PropertyOption>& options);

}  // namespace vellumo
