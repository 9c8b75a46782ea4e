/*
 * Turns a stored filter into editable state and back. The constructor splits the filter's JSON
 * value into the texts and month the editor works on; setters and changeOperator alter them;
 * currentValue puts them together again, going by the operator first and the property type second,
 * and applied wraps the result in a new filter. input follows the same two keys, so the control it
 * names and the value currentValue reads must stay in step. After construction filter_ serves only
 * for its property.
 */
#include "collections/popovers/filter_draft.h"

#include <QtCore/QRegularExpression>

#include <charconv>
#include <cstdio>

#include "collections/popovers/filter_vocabulary.h"
#include "collections/screen/number_input.h"

namespace vellumo {
namespace {

std::string trimmed(const std::string& text) { return QString::fromStdString(text).trimmed().toStdString(); }

// Text for the value field: a whole double loses its fraction, so 5.0 gives "5"; other numbers
// such as 2.5 get up to 17 significant digits, enough to read the same double back.
std::string numberText(const nlohmann::ordered_json& value) {
  if (value.is_number_integer()) return std::to_string(value.get<long long>());
  const double n = value.get<double>();
  if (n == double(static_cast<long long>(n))) return std::to_string(static_cast<long long>(n));
  return QString::number(n, 'g', 17).toStdString();
}

// Whole days, as the days field and a stored "n" hold them.
std::optional<long long> wholeNumber(const std::string& text) {
  long long n = 0;
  const auto* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, n);
  // from_chars stops at the first character it can't use, so the end check refuses "12a" instead
  // of reading it as 12.
  if (error != std::errc() || at != end || text.empty()) return std::nullopt;
  return n;
}

}  // namespace

// op_ and value_ read the member filter_, since the parameter is already moved from; this needs
// filter_ to stay declared before them.
FilterDraft::FilterDraft(ViewFilter filter, const PropertyDef* property, QDate today)
    : filter_(std::move(filter)), op_(filter_.op), value_(filter_.value), today_(today) {
  if (property) type_ = property->propertyType();
  if (value_ && value_->is_string()) valueText_ = value_->get<std::string>();
  else if (value_ && value_->is_number()) valueText_ = numberText(*value_);
  daysText_ = std::to_string(kDefaultDays);
  if (value_ && value_->is_object()) {
    const auto n = value_->find("n");
    if (n != value_->end() && n->is_number_integer()) daysText_ = std::to_string(n->get<long long>());
  }
  shownMonth_ = parseIsoDate(value_).value_or(today_);
  // Writes the day that selectedDay would fall back to anyway, so a fresh date filter can be
  // applied without a pick. An existing day string or range object is kept.
  if (FilterVocabulary::isDateType(type_) && op_ != FilterOp::within &&
      !(value_ && (value_->is_string() || value_->is_object()))) {
    value_ = isoDay(today_);
  }
}

FilterInput FilterDraft::input() const {
  if (!FilterVocabulary::needsValue(op_)) return FilterInput::none;
  if (op_ == FilterOp::within) return FilterInput::range;
  if (type_ == PropertyType::relation) return FilterInput::relation;
  if (op_ == FilterOp::groupIs) return FilterInput::group;
  if (FilterVocabulary::isDateType(type_)) return FilterInput::date;
  if (type_ && type_->hasOptions()) return FilterInput::options;
  return FilterInput::text;
}

std::optional<FilterDraft::Json> FilterDraft::currentValue() const {
  if (!FilterVocabulary::needsValue(op_)) return std::nullopt;
  if (op_ == FilterOp::within) {
    RelativeRange range = RelativeRange::today;
    if (value_ && value_->is_object()) {
      const auto name = value_->find("range");
      if (name != value_->end() && name->is_string()) {
        range = RelativeRange::byName(name->get<std::string>()).value_or(RelativeRange::today);
      }
    }
    Json out = Json::object();
    out["range"] = std::string(range.key());
    if (range == RelativeRange::nextDays || range == RelativeRange::lastDays) {
      // Empty or unreadable days text counts as 7, and anything below 1 becomes 1: "" gives 7, "0"
      // gives 1, "30" gives 30.
      const long long n = wholeNumber(trimmed(daysText_)).value_or(kDefaultDays);
      out["n"] = n > 0 ? n : 1;
    }
    return out;
  }
  if (FilterVocabulary::isDateType(type_)) {
    // An object here is the range the today box sets, accepted beside a plain day string.
    if (value_ && (value_->is_string() || value_->is_object())) return value_;
    return std::nullopt;
  }
  if (type_ == PropertyType::number) {
    const auto number = parseNumberInput(valueText_);
    if (!number) return std::nullopt;
    return Json(*number);
  }
  const bool chosen = op_ == FilterOp::groupIs || (type_ && (type_->hasOptions() || *type_ == PropertyType::relation));
  if (!chosen) {
    std::string text = trimmed(valueText_);
    if (text.empty()) return std::nullopt;
    return Json(std::move(text));
  }
  if (value_ && value_->is_string()) return value_;
  return std::nullopt;
}

bool FilterDraft::canApply() const { return !FilterVocabulary::needsValue(op_) || currentValue().has_value(); }

std::optional<ViewFilter> FilterDraft::applied() const {
  if (!canApply()) return std::nullopt;
  return ViewFilter{filter_.property, op_, currentValue()};
}

// A group key, a range object and a plain value don't fit one another's inputs, so crossing those
// borders drops the value; moving from equals to before keeps it.
void FilterDraft::changeOperator(FilterOp op) {
  if ((op_ == FilterOp::groupIs) != (op == FilterOp::groupIs)) value_.reset();
  else if ((op_ == FilterOp::within) != (op == FilterOp::within)) value_.reset();
  op_ = op;
}

std::optional<RelativeRange> FilterDraft::shownRange() const {
  if (!value_ || !value_->is_object()) return std::nullopt;
  const auto name = value_->find("range");
  if (name == value_->end() || !name->is_string()) return std::nullopt;
  return RelativeRange::byName(name->get<std::string>());
}

// Right after a switch to within there is no value, so this is false although currentValue already
// answers with today.
bool FilterDraft::showsDays() const {
  const auto range = shownRange();
  return range && (*range == RelativeRange::nextDays || *range == RelativeRange::lastDays);
}

void FilterDraft::setToday(bool checked) {
  if (checked) value_ = Json{{"range", std::string(RelativeRange(RelativeRange::today).key())}};
  else value_.reset();
}

QDate FilterDraft::selectedDay() const { return parseIsoDate(value_).value_or(today_); }

void FilterDraft::pickDay(QDate day) {
  value_ = isoDay(day);
  shownMonth_ = day;
}

std::string FilterDraft::daysCharacters(const std::string& typed) {
  std::string digits;
  for (const char c : typed) {
    // Other characters are skipped and digits past the limit dropped: "1a2345" gives "123".
    if (c >= '0' && c <= '9' && digits.size() < kMaxDaysDigits) digits.push_back(c);
  }
  return digits;
}

std::optional<QDate> FilterDraft::parseIsoDate(const std::optional<Json>& value) {
  if (!value || !value->is_string()) return std::nullopt;
  // Anchored only at the start, so a time after the day is ignored; QDate then refuses impossible
  // days such as 2026-02-30.
  static const QRegularExpression day(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})"));
  const auto match = day.match(QString::fromStdString(value->get<std::string>()));
  if (!match.hasMatch()) return std::nullopt;
  const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
  if (!date.isValid()) return std::nullopt;
  return date;
}

std::string FilterDraft::isoDay(QDate day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year(), day.month(), day.day());
  return text;
}

}  // namespace vellumo
