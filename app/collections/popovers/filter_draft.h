// FilterDraft: the filter value editor's working state without its widgets:
// the operator and the value being chosen, the texts of the value and days
// fields, and the month the calendar shows; and the value Apply writes.
//
//   FilterDraft d(filter, schema.propertyByUid(filter.property), today);
//   d.changeOperator(FilterOp::within);
//   d.applied();   // {"range": "today"}
#pragma once

#include <QtCore/QDate>

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "model/collections/collection_view_config.h"
#include "model/collections/property_def.h"
#include "model/collections/relative_range.h"

namespace vellumo {

// The input under the operator, by what the operator and the property take.
enum class FilterInput { none, range, relation, group, text, options, date };

class FilterDraft {
 public:
  using Json = nlohmann::ordered_json;
  static constexpr int kDefaultDays = 7;
  static constexpr std::size_t kMaxDaysDigits = 3;

  // `property` is the schema's property of the filter (none for the title
  // and for a property the schema no longer has). A new or changed date
  // filter without a day starts on `today` unless it looks for a range.
  FilterDraft(ViewFilter filter, const PropertyDef* property, QDate today);

  FilterOp op() const { return op_; }
  const std::optional<Json>& value() const { return value_; }
  std::optional<PropertyType> type() const { return type_; }
  FilterInput input() const;

  // The value Apply writes (none: nothing to apply when the operator needs
  // one), whether it can, and the filter it makes.
  std::optional<Json> currentValue() const;
  bool canApply() const;
  std::optional<ViewFilter> applied() const;

  // Leaving or entering "group is", or else "is within", forgets the value;
  // the two fields keep their texts.
  void changeOperator(FilterOp op);
  void setValue(std::optional<Json> value) { value_ = std::move(value); }
  void setValueText(std::string text) { valueText_ = std::move(text); }
  void setDaysText(std::string text) { daysText_ = std::move(text); }
  const std::string& valueText() const { return valueText_; }
  const std::string& daysText() const { return daysText_; }

  // The range the range input shows, when the value names one.
  std::optional<RelativeRange> shownRange() const;
  // The days field is shown under the next and past days ranges.
  bool showsDays() const;
  // The date input's today box, checked while the value is a range.
  bool todayChecked() const { return value_ && value_->is_object(); }
  void setToday(bool checked);
  QDate selectedDay() const;
  QDate shownMonth() const { return shownMonth_; }
  void setShownMonth(QDate month) { shownMonth_ = month; }
  QDate today() const { return today_; }
  void pickDay(QDate day);

  // What the days field keeps of a typed text: its digits, at most three.
  static std::string daysCharacters(const std::string& typed);
  // The day a stored value begins with ("2026-03-09..."), if any.
  static std::optional<QDate> parseIsoDate(const std::optional<Json>& value);
  // "yyyy-MM-dd", the year padded to four digits.
  static std::string isoDay(QDate day);

 private:
  ViewFilter filter_;
  std::optional<PropertyType> type_;
  FilterOp op_;
  std::optional<Json> value_;
  std::string valueText_;
  std::string daysText_;
  QDate today_;
  QDate shownMonth_;
};

}  // namespace vellumo
