// The words of filters: operator labels (the four comparisons are the same
// symbol in every language), relative ranges with their phrases, status
// group names, and the text of a filter's row in the filter popover.
#pragma once

#include <QtCore/QString>

#include <map>
#include <string>

#include "model/collections/collection_view_config.h"
#include "model/collections/relative_range.h"
#include "model/properties/status_group.h"
#include "collections/popovers/ui/view_popover_context.h"

namespace vellumo {

struct FilterWords {
  static QString opLabel(const AppLocalizations& app, FilterOp op);
  // The label in the range menu ("Today", "The next days").
  static QString rangeLabel(const AppLocalizations& app, RelativeRange range);
  // After an operator ("is before the next 3 days").
  static QString rangePhrase(const AppLocalizations& app, RelativeRange range, long long n);
  // In place of operator and value ("is within the past 7 days").
  static QString withinPhrase(const AppLocalizations& app, RelativeRange range, long long n);
  static QString groupLabel(const ViewPopoverWords& words, StatusGroup group);
  // The row text: label, operator and value joined by blanks. `relationTitles`
  // maps page uids to the titles of the pages relation filters name.
  static QString summary(const ViewFilter& filter, const ViewPopoverContext& context,
                         const std::map<std::string, std::string>& relationTitles);
};

}  // namespace vellumo
