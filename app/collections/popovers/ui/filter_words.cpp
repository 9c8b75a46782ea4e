/*
 * Turns a stored filter into the words of its row. The label functions each map one enum value to
 * a localized phrase or a symbol, and summary combines them: it finds the property the filter
 * names, then tries the possible shapes of the value in a fixed order and ends with quoted plain
 * text. A value that is missing or can't be resolved leaves a blank, empty quotes or a default in
 * the row, so a damaged filter still gets a readable line. Nothing is kept between calls; words,
 * schema and locale come in with the context.
 */
#include "collections/popovers/ui/filter_words.h"

#include "model/properties/date_text.h"
#include "collections/number_property_format.h"
#include "collections/popovers/filter_draft.h"
#include "collections/popovers/filter_vocabulary.h"
#include "collections/property_date_format.h"
#include "collections/screen/number_input.h"

namespace vellumo {
namespace {

QString quoted(const QString& text) { return QStringLiteral("\"") + text + QStringLiteral("\""); }

// A JSON string gives its bare text, because dump() would add JSON quotes and escapes. Other
// values give their JSON form, so the number 3 reads 3 and a boolean reads true or false.
QString plainValue(const nlohmann::ordered_json& value) {
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  return QString::fromStdString(value.dump());
}

}  // namespace

QString FilterWords::opLabel(const AppLocalizations& app, FilterOp op) {
  switch (op.value()) {
    case FilterOp::contains: return app.filterOpContains();
    case FilterOp::notContains: return app.filterOpNotContains();
    case FilterOp::equals: return app.filterOpIs();
    case FilterOp::notEquals: return app.filterOpIsNot();
    case FilterOp::startsWith: return app.filterOpStartsWith();
    case FilterOp::isEmpty: return app.filterOpIsEmpty();
    case FilterOp::isNotEmpty: return app.filterOpIsNotEmpty();
    case FilterOp::greaterThan: return QStringLiteral(">");
    case FilterOp::greaterOrEqual: return QStringLiteral("≥");
    case FilterOp::lessThan: return QStringLiteral("<");
    case FilterOp::lessOrEqual: return QStringLiteral("≤");
    case FilterOp::groupIs: return app.filterOpGroupIs();
    case FilterOp::before: return app.filterOpBefore();
    case FilterOp::after: return app.filterOpAfter();
    case FilterOp::onOrBefore: return app.filterOpOnOrBefore();
    case FilterOp::onOrAfter: return app.filterOpOnOrAfter();
    case FilterOp::within: return app.filterOpWithin();
    case FilterOp::checked: return app.filterOpChecked();
    case FilterOp::unchecked: return app.filterOpUnchecked();
  }
  // Reached only for a value outside the cases above; the label is then a null QString, which
  // joins as empty text.
  return {};
}

QString FilterWords::rangeLabel(const AppLocalizations& app, RelativeRange range) {
  switch (range.value()) {
    case RelativeRange::today: return app.dateToday();
    case RelativeRange::thisWeek: return app.filterRangeOptionThisWeek();
    case RelativeRange::thisMonth: return app.filterRangeOptionThisMonth();
    case RelativeRange::nextDays: return app.filterRangeOptionNextDays();
    case RelativeRange::lastDays: return app.filterRangeOptionPastDays();
  }
  return {};
}

// The count n matters only for nextDays and lastDays; the other ranges ignore it, so callers may
// pass a default.
QString FilterWords::rangePhrase(const AppLocalizations& app, RelativeRange range, long long n) {
  switch (range.value()) {
    case RelativeRange::today: return app.filterRangeToday();
    case RelativeRange::thisWeek: return app.filterRangeThisWeek();
    case RelativeRange::thisMonth: return app.filterRangeThisMonth();
    case RelativeRange::nextDays: return app.filterRangeNextDays(n);
    case RelativeRange::lastDays: return app.filterRangePastDays(n);
  }
  return {};
}

QString FilterWords::withinPhrase(const AppLocalizations& app, RelativeRange range, long long n) {
  switch (range.value()) {
    case RelativeRange::today: return app.filterWithinToday();
    case RelativeRange::thisWeek: return app.filterWithinThisWeek();
    case RelativeRange::thisMonth: return app.filterWithinThisMonth();
    case RelativeRange::nextDays: return app.filterWithinNextDays(n);
    case RelativeRange::lastDays: return app.filterWithinPastDays(n);
  }
  return {};
}

QString FilterWords::groupLabel(const ViewPopoverWords& words, StatusGroup group) {
  switch (group.value()) {
    case StatusGroup::todo: return words.core.starterToDo();
    case StatusGroup::doing: return words.core.starterInProgress();
    case StatusGroup::done: return words.core.starterDone();
  }
  return {};
}

QString FilterWords::summary(const ViewFilter& filter, const ViewPopoverContext& context,
                             const std::map<std::string, std::string>& relationTitles) {
  const AppLocalizations& app = context.words.app;
  // The title is not a schema property, so it is never looked up. Both property and type stay
  // empty for it, as they do for a uid the schema doesn't know, and the branches that need a
  // certain type are passed over.
  const PropertyDef* property = filter.property == "title" ? nullptr : context.schema.propertyByUid(filter.property);
  const std::optional<PropertyType> type =
      property ? std::optional<PropertyType>(property->propertyType()) : std::nullopt;
  const QString label = context.labelOf(filter.property);
  const QString op = opLabel(app, filter.op);
  const auto joined = [&](const QString& value) { return label + QStringLiteral(" ") + op + QStringLiteral(" ") + value; };
  // Returns before the value is read, so a value left over from an earlier operator doesn't show
  // up behind one that takes none.
  if (!FilterVocabulary::needsValue(filter.op)) return label + QStringLiteral(" ") + op;
  const auto& value = filter.value;
  // The filter stores a page uid, which means nothing to a reader. If the caller's map has no
  // title for it, the value stays blank and the uid is not shown.
  if (type == PropertyType::relation) {
    if (value && value->is_string()) {
      const auto title = relationTitles.find(value->get<std::string>());
      if (title != relationTitles.end()) {
        // A known page with a blank title gets the untitled wording, which keeps it apart from a
        // page that wasn't found.
        const bool blank = isBlankText(title->second);
        return joined(quoted(blank ? context.words.core.untitledPageTitle() : QString::fromStdString(title->second)));
      }
    }
    return joined(QString());
  }
  // The value here is a group key, not an option uid, so this has to come before the options
  // branch, which would look the key up as an option and find the wrong thing or nothing. A
  // missing, non-string or unknown key reads as the to-do group.
  if (filter.op == FilterOp::groupIs) {
    const std::optional<std::string_view> key =
        value && value->is_string() ? std::optional<std::string_view>(value->get_ref<const std::string&>())
                                    : std::nullopt;
    return joined(groupLabel(context.words, StatusGroup::parse(key).value_or(StatusGroup::todo)));
  }
  // An option uid that the schema no longer resolves leaves the value blank.
  if (type && type->hasOptions()) {
    const PropertyOption* option =
        value && value->is_string() ? context.schema.optionByUid(value->get<std::string>()) : nullptr;
    return joined(option ? QString::fromStdString(option->name) : QString());
  }
  // An object is a relative range, with its name under "range" and a day count under "n". It is
  // handled before the date branch, which expects one fixed day. An absent or unknown name counts
  // as today.
  if (value && value->is_object()) {
    RelativeRange range = RelativeRange::today;
    if (const auto name = value->find("range"); name != value->end() && name->is_string()) {
      range = RelativeRange::byName(name->get<std::string>()).value_or(RelativeRange::today);
    }
    long long n = FilterDraft::kDefaultDays;
    // Only a JSON integer is taken: 7 gives 7 days, while 7.5 or the string "7" leaves
    // kDefaultDays in place.
    if (const auto days = value->find("n"); days != value->end() && days->is_number_integer()) {
      n = days->get<long long>();
    }
    // The within phrase already contains the operator, so going through joined would say it twice.
    if (filter.op == FilterOp::within) return label + QStringLiteral(" ") + withinPhrase(app, range, n);
    return joined(rangePhrase(app, range, n));
  }
  if (FilterVocabulary::isDateType(type)) {
    const auto day = FilterDraft::parseIsoDate(value);
    if (!day) return joined(QString());
    // The day is rebuilt from its year, month and day numbers as a count of whole days, so
    // 2024-03-05 becomes midnight UTC on that date and no local time zone enters this step.
    const DateText::Instant instant{std::chrono::sys_days(std::chrono::year_month_day(
        std::chrono::year(day->year()), std::chrono::month(unsigned(day->month())),
        std::chrono::day(unsigned(day->day()))))};
    return joined(QString::fromStdString(PropertyDateFormat::format(instant, false, context.words.locale)));
  }
  // The type is set only when property is non-null, so property->config needs no check of its own.
  // A number filter whose value isn't a number falls through to the quoted text below.
  if (type == PropertyType::number && value && value->is_number()) {
    return joined(QString::fromStdString(
        NumberPropertyFormat::format(property->config, context.words.locale, value->get<double>())));
  }
  return joined(value ? quoted(plainValue(*value)) : quoted(QString()));
}

}  // namespace vellumo
