#include "store/collections/collection_view_query.h"

#include <QtCore/QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <set>

#include "model/properties/date_text.h"
#include "model/search_text/search_query.h"
#include "model/search_text/search_text.h"
#include "store/collections/collection_schema_store.h"
#include "store/collections/filter_pass_rates.h"
#include "store/engine/sql_session.h"

namespace vellumo {
namespace {

using namespace std::chrono;
using Json = nlohmann::ordered_json;

constexpr const char* kTitleFilterProperty = "title";

// The pages whose value of one property passes a test; its one argument is
// the property uid. The set is read once per statement from the index that
// holds the property's values in page order with everything a test reads,
// instead of one key lookup per entry and filter; the entries are then
// checked against the set.
constexpr const char* kPagesWithValue =
    "SELECT v.page_uid FROM property_values v INDEXED BY values_filter WHERE v.property_uid = ?";
// The linked pages of one property that are not in the trash.
constexpr const char* kEntryLinksOf =
    "SELECT 1 FROM relation_links r JOIN pages t ON t.uid = r.to_page_uid WHERE r.from_page_uid = p.uid AND "
    "r.property_uid = ? AND t.trashed_at IS NULL";

// The stored value read as JSON, or NULL when the text is damaged, so that
// json_extract and json_each see no value instead of raising an error.
const std::string kViewValueJson = "CASE WHEN json_valid(v.value) THEN v.value END";
const std::string kOptionOfValue = "json_extract(" + kViewValueJson + ", '$.o')";
const std::string kOptionsOfValue = "json_each(" + kViewValueJson + ", '$.o') j";
const std::string kHasTime = "json_extract(" + kViewValueJson + ", '$.t')";

const std::string kLiveOptionOfValue =
    "EXISTS (SELECT 1 FROM property_options o WHERE o.uid = " + kOptionOfValue + " AND o.deleted_at IS NULL)";

const std::string kEntryConditions[] = {"p.collection_uid = ?", "p.trashed_at IS NULL", "p.archived_at IS NULL",
                                        "p.is_template = 0"};

const std::string kWithValue = std::string("p.uid IN (") + kPagesWithValue;
const std::string kWithoutValue = std::string("p.uid NOT IN (") + kPagesWithValue;

// The entries with (or, negated, without) a value that passes `test`. Both
// columns are NOT NULL, so NOT IN never meets a NULL.
std::string valueTest(bool negated, const std::string& test) {
  return (negated ? kWithoutValue : kWithValue) + " AND " + test + ")";
}

// The value sub-query of one property of the entry, looked up by key in the
// filter index, which holds every column a test reads.
constexpr const char* kEntryValueOf =
    "SELECT 1 FROM property_values v INDEXED BY values_filter WHERE v.page_uid = p.uid AND v.property_uid = ?";

bool positiveValueSet(const std::string& condition) { return condition.starts_with(kWithValue); }
bool valueSet(const std::string& condition) {
  return positiveValueSet(condition) || condition.starts_with(kWithoutValue);
}

// A value condition as a correlated EXISTS over the entry's own value. When
// something else has already selected few entries (a search, or the filter
// that passes the fewest), looking up each one's value costs less than
// reading every value of the property.
void lookUpEachValue(std::string& condition) {
  for (const auto& [from, to] : {std::pair{&kWithValue, "EXISTS ("}, std::pair{&kWithoutValue, "NOT EXISTS ("}}) {
    if (condition.starts_with(*from)) {
      condition.replace(0, from->size(), std::string(to) + kEntryValueOf);
      return;
    }
  }
}

// A filter that passes at most this share of the entries selects them: the
// entries are read by uid from its pages, and the other filters look up the
// values of those entries alone. Above it, reading each filter's pages once
// and walking all entries in view order costs less.
constexpr double kSelectingShare = 0.25;

// The filter conditions in the order the statement tests them, each with its
// arguments. Returns whether the first one selects the entries.
bool orderByPassRate(SqlSession& session, const std::string& collectionUid, std::vector<SqlCondition>& filters) {
  std::vector<std::size_t> sets;
  std::vector<SqlCondition> tests;
  for (std::size_t i = 0; i < filters.size(); ++i) {
    if (!valueSet(filters[i].sql)) continue;
    sets.push_back(i);
    tests.push_back(filters[i]);
    lookUpEachValue(tests.back().sql);
  }
  if (std::none_of(sets.begin(), sets.end(), [&](std::size_t i) { return positiveValueSet(filters[i].sql); })) {
    return false;
  }
  const std::vector<double> rates = FilterPassRates::measure(session, collectionUid, tests);
  if (rates.size() != sets.size()) return false;
  std::optional<std::size_t> selecting;
  for (std::size_t k = 0; k < sets.size(); ++k) {
    if (!positiveValueSet(filters[sets[k]].sql) || rates[k] > kSelectingShare) continue;
    if (!selecting || rates[k] < rates[*selecting]) selecting = k;
  }
  if (!selecting) return false;
  // The selecting filter, then the other value tests by rising pass rate
  // (each entry stops at the first test it fails), then the rest as given.
  std::vector<std::size_t> byRate;
  for (std::size_t k = 0; k < sets.size(); ++k) {
    if (k != *selecting) byRate.push_back(k);
  }
  std::stable_sort(byRate.begin(), byRate.end(), [&](std::size_t a, std::size_t b) { return rates[a] < rates[b]; });
  std::vector<SqlCondition> ordered;
  ordered.reserve(filters.size());
  ordered.push_back(filters[sets[*selecting]]);
  for (const std::size_t k : byRate) ordered.push_back(std::move(tests[k]));
  for (auto& filter : filters) {
    if (!valueSet(filter.sql)) ordered.push_back(std::move(filter));
  }
  filters = std::move(ordered);
  return true;
}

std::string linkTest(bool negated, const std::string& test) {
  return std::string(negated ? "NOT EXISTS (" : "EXISTS (") + kEntryLinksOf + test + ")";
}

// The text form of a filter value: a text as it is, none as "", any other
// value as its JSON text.
std::string textForm(const std::optional<Json>& value) {
  if (!value) return "";
  if (value->is_string()) return value->get<std::string>();
  return value->dump();
}

std::string folded(const std::optional<Json>& value) {
  return SearchText::normalize(QString::fromStdString(textForm(value)).trimmed()).toStdString();
}

// A number typed by a user: blanks (U+0020 only) removed, then the whole
// rest must be a finite decimal number. A NaN bound as an argument reads as
// NULL, which would turn "is not" into "every entry".
std::optional<double> numberOf(const std::optional<Json>& value) {
  if (!value) return std::nullopt;
  if (value->is_number()) {
    const double n = value->get<double>();
    return std::isfinite(n) ? std::optional<double>(n) : std::nullopt;
  }
  std::string text = textForm(value);
  std::erase(text, ' ');
  double n = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(n)) {
    return std::nullopt;
  }
  return n;
}

std::optional<std::string> textValueOf(const std::optional<Json>& value) {
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

// An operator pair without a value: `yes` keeps the entries that have a
// value passing `test`, `no` keeps the others.
std::optional<SqlCondition> valuePair(FilterOp op, FilterOp yes, FilterOp no, const std::string& test,
                                      const std::string& uid) {
  if (op == yes) return SqlCondition{valueTest(false, test), {uid}};
  if (op == no) return SqlCondition{valueTest(true, test), {uid}};
  return std::nullopt;
}

// The engine refuses LIKE patterns longer than this many bytes (its default
// limit). A longer filter value is looked for with instr(), which has no
// wildcards and so needs no escaping; both sides are folded alike.
constexpr std::size_t kMaxLikePattern = 50000;

std::optional<SqlCondition> textFilter(FilterOp op, const std::optional<Json>& value, const std::string& uid) {
  const std::string f = folded(value);
  const std::string pattern = SearchQuery::likePattern(QString::fromStdString(f));  // "%" + escaped + "%"
  const bool tooLong = pattern.size() > kMaxLikePattern;
  const char* contains = tooLong ? "instr(v.text_value, ?) > 0" : "v.text_value LIKE ? ESCAPE '\\'";
  const SqlValue containsArg = tooLong ? f : pattern;
  constexpr const char* kFilled = "v.text_value IS NOT NULL AND v.text_value <> ''";
  switch (op.value()) {
    case FilterOp::contains:
      return SqlCondition{valueTest(false, contains), {uid, containsArg}};
    case FilterOp::notContains:
      return SqlCondition{valueTest(true, contains), {uid, containsArg}};
    case FilterOp::equals:
      return SqlCondition{valueTest(false, "v.text_value = ?"), {uid, f}};
    case FilterOp::notEquals:
      return SqlCondition{valueTest(true, "v.text_value = ?"), {uid, f}};
    case FilterOp::startsWith:
      if (tooLong) return SqlCondition{valueTest(false, "instr(v.text_value, ?) = 1"), {uid, f}};
      return SqlCondition{valueTest(false, contains), {uid, pattern.substr(1)}};
    case FilterOp::isEmpty:
    case FilterOp::isNotEmpty:
      return valuePair(op, FilterOp::isNotEmpty, FilterOp::isEmpty, kFilled, uid);
    default:
      return std::nullopt;
  }
}

std::optional<SqlCondition> numberPresence(FilterOp op, const std::string& uid) {
  return valuePair(op, FilterOp::isNotEmpty, FilterOp::isEmpty, "v.num_value IS NOT NULL", uid);
}

std::optional<SqlCondition> numberFilter(FilterOp op, const std::optional<Json>& value, const std::string& uid) {
  if (auto presence = numberPresence(op, uid)) return presence;
  const char* test = nullptr;
  bool negated = false;
  switch (op.value()) {
    case FilterOp::equals: test = "v.num_value = ?"; break;
    case FilterOp::notEquals: test = "v.num_value = ?"; negated = true; break;
    case FilterOp::greaterThan: test = "v.num_value > ?"; break;
    case FilterOp::greaterOrEqual: test = "v.num_value >= ?"; break;
    case FilterOp::lessThan: test = "v.num_value < ?"; break;
    case FilterOp::lessOrEqual: test = "v.num_value <= ?"; break;
    default: return std::nullopt;
  }
  const auto n = numberOf(value);
  if (!n) return std::nullopt;
  return SqlCondition{valueTest(negated, test), {uid, *n}};
}

std::optional<SqlCondition> selectFilter(FilterOp op, const std::optional<Json>& value, const std::string& uid,
                                         bool status) {
  if (auto presence = valuePair(op, FilterOp::isNotEmpty, FilterOp::isEmpty, kLiveOptionOfValue, uid)) {
    return presence;
  }
  const auto text = textValueOf(value);
  if (!text) return std::nullopt;
  const std::string isOption = kOptionOfValue + " = ?";
  if (op == FilterOp::equals) return SqlCondition{valueTest(false, isOption), {uid, *text}};
  if (op == FilterOp::notEquals) return SqlCondition{valueTest(true, isOption), {uid, *text}};
  if (op == FilterOp::groupIs && status) {
    const std::string inGroup = "EXISTS (SELECT 1 FROM property_options o WHERE o.uid = " + kOptionOfValue + " AND o.status_group = ? AND o.deleted_at IS NULL)";
    return SqlCondition{valueTest(false, inGroup), {uid, *text}};
  }
  return std::nullopt;
}

std::optional<SqlCondition> multiSelectFilter(FilterOp op, const std::optional<Json>& value, const std::string& uid) {
  const std::string anyLive = "EXISTS (SELECT 1 FROM " + kOptionsOfValue +
                              " JOIN property_options o ON o.uid = j.value WHERE o.deleted_at IS NULL)";
  if (auto presence = valuePair(op, FilterOp::isNotEmpty, FilterOp::isEmpty, anyLive, uid)) return presence;
  const auto text = textValueOf(value);
  if (!text) return std::nullopt;
  const std::string holds = "EXISTS (SELECT 1 FROM " + kOptionsOfValue + " WHERE j.value = ?)";
  if (op == FilterOp::contains) return SqlCondition{valueTest(false, holds), {uid, *text}};
  if (op == FilterOp::notContains) return SqlCondition{valueTest(true, holds), {uid, *text}};
  return std::nullopt;
}

std::optional<SqlCondition> checkboxFilter(FilterOp op, const std::string& uid) {
  return valuePair(op, FilterOp::checked, FilterOp::unchecked, "v.num_value = 1", uid);
}

std::optional<SqlCondition> relationFilter(FilterOp op, const std::optional<Json>& value, const std::string& uid) {
  if (op == FilterOp::isEmpty) return SqlCondition{linkTest(true, ""), {uid}};
  if (op == FilterOp::isNotEmpty) return SqlCondition{linkTest(false, ""), {uid}};
  if (op != FilterOp::contains) return std::nullopt;
  const auto text = textValueOf(value);
  if (!text) return std::nullopt;
  return SqlCondition{linkTest(false, " AND r.to_page_uid = ?"), {uid, *text}};
}

bool dateOperator(FilterOp op) {
  switch (op.value()) {
    case FilterOp::equals:
    case FilterOp::within:
    case FilterOp::before:
    case FilterOp::onOrBefore:
    case FilterOp::after:
    case FilterOp::onOrAfter:
      return true;
    default:
      return false;
  }
}

std::optional<SqlCondition> dateFilter(const ViewFilter& filter, const std::string& uid,
                                       CollectionViewQuery::Time now) {
  if (auto presence = numberPresence(filter.op, uid)) return presence;
  if (!dateOperator(filter.op)) return std::nullopt;
  const auto range = CollectionViewQuery::dateRange(filter, now);
  if (!range) return std::nullopt;
  auto fragment = CollectionViewQuery::dateValueSql(filter.op, *range);
  if (!fragment) return std::nullopt;
  SqlCondition condition{valueTest(false, fragment->sql), {uid}};
  condition.args.insert(condition.args.end(), fragment->args.begin(), fragment->args.end());
  return condition;
}

// Created and edited times are instants, compared with local midnights.
std::optional<SqlCondition> pageTimeFilter(const ViewFilter& filter, const std::string& column,
                                           CollectionViewQuery::Time now) {
  if (!dateOperator(filter.op)) return std::nullopt;
  const auto range = CollectionViewQuery::dateRange(filter, now);
  if (!range) return std::nullopt;
  const auto [ls, le] = range->localMillis();
  switch (filter.op.value()) {
    case FilterOp::equals:
    case FilterOp::within:
      return SqlCondition{"(" + column + " >= ? AND " + column + " < ?)", {ls, le}};
    case FilterOp::before: return SqlCondition{column + " < ?", {ls}};
    case FilterOp::after: return SqlCondition{column + " >= ?", {le}};
    case FilterOp::onOrBefore: return SqlCondition{column + " < ?", {le}};
    case FilterOp::onOrAfter: return SqlCondition{column + " >= ?", {ls}};
    default: return std::nullopt;
  }
}

std::optional<std::int64_t> wholeNumber(const Json& json) {
  if (json.is_number_integer()) return json.get<std::int64_t>();
  if (json.is_number_float()) {
    const double n = json.get<double>();
    if (std::isfinite(n) && std::trunc(n) == n && std::fabs(n) < 1e15) return static_cast<std::int64_t>(n);
  }
  return std::nullopt;
}

std::optional<RelativeRange> rangeOf(const std::optional<Json>& value) {
  if (!value || !value->is_object()) return std::nullopt;
  const auto found = value->find("range");
  if (found == value->end() || !found->is_string()) return std::nullopt;
  return RelativeRange::byName(found->get<std::string>());
}

// The one- and two-character CJK words of the search, each once, in order.
std::vector<QString> distinctShortCjk(const SearchQuery& query) {
  std::vector<QString> tokens;
  std::set<QString> seen;
  for (const auto& token : query.shortCjkTokens()) {
    if (seen.insert(token).second) tokens.push_back(token);
  }
  return tokens;
}

// The LIKE tests of the short CJK words as one condition. The tests are
// nested in halves so that the expression stays shallow however many there
// are; the engine refuses expressions more than 1000 levels deep.
std::string balancedConjunction(const std::vector<std::string>& terms, std::size_t from, std::size_t to) {
  if (to - from == 1) return terms[from];
  const std::size_t middle = from + (to - from) / 2;
  std::string out = "(";
  out.append(balancedConjunction(terms, from, middle));
  out.append(" AND ");
  out.append(balancedConjunction(terms, middle, to));
  out.push_back(')');
  return out;
}

void appendSearch(const std::string& text, std::vector<std::string>& conditions, SqlArgs& args) {
  const SearchQuery query(QString::fromStdString(text));
  constexpr const char* kWords =
      "p.uid IN (SELECT r.page_uid FROM search_words JOIN search_rows r ON r.id = search_words.rowid WHERE "
      "search_words MATCH ?)";
  constexpr const char* kGrams =
      "p.uid IN (SELECT r.page_uid FROM search_grams JOIN search_rows r ON r.id = search_grams.rowid WHERE "
      "search_grams MATCH ?)";
  if (const auto words = query.wordMatch()) {
    const auto grams = query.trigramMatch();
    conditions.push_back(grams ? std::string("(") + kWords + " OR " + kGrams + ")" : std::string(kWords));
    args.emplace_back(*words);
    if (grams) args.emplace_back(*grams);
  }
  const auto cjk = distinctShortCjk(query);
  if (cjk.empty()) return;
  if (cjk.size() > CollectionViewQuery::kMaxShortCjkTokens) {
    conditions.emplace_back("0");
    return;
  }
  constexpr const char* kLikeToken =
      "(p.title LIKE ? ESCAPE '\\' OR EXISTS (SELECT 1 FROM blocks b WHERE b.page_uid = p.uid AND b.plain LIKE ? "
      "ESCAPE '\\'))";
  std::vector<std::string> terms(cjk.size(), kLikeToken);
  for (const auto& token : cjk) {
    const std::string pattern = SearchQuery::likePattern(token);
    args.emplace_back(pattern);
    args.emplace_back(pattern);
  }
  // Each test as its own condition, as long as that stays well inside the
  // engine's depth limit; beyond that, one nested condition.
  constexpr std::size_t kFlatTerms = 64;
  if (terms.size() <= kFlatTerms) {
    conditions.insert(conditions.end(), terms.begin(), terms.end());
  } else {
    conditions.push_back(balancedConjunction(terms, 0, terms.size()));
  }
}

std::string joined(const std::vector<std::string>& conditions) {
  std::string out;
  for (const auto& condition : conditions) {
    if (!out.empty()) out += " AND ";
    out += condition;
  }
  return out;
}

}  // namespace

std::optional<SqlCondition> CollectionViewQuery::filterSql(const ViewFilter& filter, const PropertyDef& property,
                                                           Time now) {
  const std::string& uid = property.uid;
  switch (property.propertyType().value()) {
    case PropertyType::text:
    case PropertyType::url:
      return textFilter(filter.op, filter.value, uid);
    case PropertyType::number:
      return numberFilter(filter.op, filter.value, uid);
    case PropertyType::select:
      return selectFilter(filter.op, filter.value, uid, false);
    case PropertyType::status:
      return selectFilter(filter.op, filter.value, uid, true);
    case PropertyType::multiSelect:
      return multiSelectFilter(filter.op, filter.value, uid);
    case PropertyType::checkbox:
      return checkboxFilter(filter.op, uid);
    case PropertyType::relation:
      return relationFilter(filter.op, filter.value, uid);
    case PropertyType::date:
      return dateFilter(filter, uid, now);
    case PropertyType::createdTime:
      return pageTimeFilter(filter, "p.created_at", now);
    case PropertyType::editedTime:
      return pageTimeFilter(filter, "p.edited_at", now);
    case PropertyType::unsupported:
      return std::nullopt;
  }
  return std::nullopt;
}

bool CollectionViewQuery::titleMatches(const ViewFilter& filter, std::string_view title) {
  const QString t = SearchText::normalize(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())).trimmed());
  const QString v = QString::fromStdString(folded(filter.value));
  switch (filter.op.value()) {
    case FilterOp::contains: return t.contains(v);
    case FilterOp::notContains: return !t.contains(v);
    case FilterOp::equals: return t == v;
    case FilterOp::notEquals: return t != v;
    case FilterOp::startsWith: return t.startsWith(v);
    case FilterOp::isEmpty: return t.isEmpty();
    case FilterOp::isNotEmpty: return !t.isEmpty();
    default: return true;
  }
}

std::optional<DateRange> CollectionViewQuery::dateRange(const ViewFilter& filter, Time now) {
  const auto relative = rangeOf(filter.value);
  if (filter.op == FilterOp::within) {
    if (!relative) return std::nullopt;
    std::int64_t days = 7;
    if (const auto n = filter.value->find("n"); n != filter.value->end()) days = wholeNumber(*n).value_or(7);
    return relativeRangeBounds(*relative, now, days);
  }
  if (relative) {
    if (*relative == RelativeRange::today) return relativeRangeBounds(*relative, now);
    return std::nullopt;
  }
  const auto text = textValueOf(filter.value);
  if (!text || text->size() < 10) return std::nullopt;
  const std::string_view head(text->data(), 10);
  for (std::size_t i = 0; i < head.size(); ++i) {
    const bool dash = i == 4 || i == 7;
    if (dash ? head[i] != '-' : (head[i] < '0' || head[i] > '9')) return std::nullopt;
  }
  // Out-of-range months and days roll over as in stored dates.
  const auto start = DateText::parse(head, false);
  if (!start) return std::nullopt;
  return DateRange::day(floor<days>(*start));
}

std::optional<SqlCondition> CollectionViewQuery::dateValueSql(FilterOp op, const DateRange& range) {
  const auto [ls, le] = range.localMillis();
  const auto [us, ue] = range.utcMillis();
  const std::string timed = "(" + kHasTime + " = 1 AND ";
  const std::string dateOnly = "(" + kHasTime + " IS NULL AND ";
  const auto either = [&](const std::string& test) {
    return "(" + timed + test + ") OR " + dateOnly + test + "))";
  };
  switch (op.value()) {
    case FilterOp::equals:
    case FilterOp::within:
      return SqlCondition{either("v.num_value >= ? AND v.num_value < ?"), {ls, le, us, ue}};
    case FilterOp::before: return SqlCondition{either("v.num_value < ?"), {ls, us}};
    case FilterOp::onOrBefore: return SqlCondition{either("v.num_value < ?"), {le, ue}};
    case FilterOp::after: return SqlCondition{either("v.num_value >= ?"), {le, ue}};
    case FilterOp::onOrAfter: return SqlCondition{either("v.num_value >= ?"), {ls, us}};
    default: return std::nullopt;
  }
}

CollectionViewQuery::Statement CollectionViewQuery::entriesStatement(SqlSession& session, const EntryQuery& query,
                                                                     Time now) {
  std::vector<std::string> conditions(std::begin(kEntryConditions), std::end(kEntryConditions));
  Statement statement;
  SqlArgs& args = statement.query.args;
  args.emplace_back(query.collectionUid);
  std::map<std::string, PropertyDef> properties;
  for (auto& property : CollectionSchemaStore::propertiesOf(session, query.collectionUid)) {
    properties.emplace(property.uid, std::move(property));
  }
  std::vector<SqlCondition> filters;
  for (const auto& filter : query.filters) {
    if (filter.property == kTitleFilterProperty) {
      statement.titleFilters.push_back(filter);
      continue;
    }
    const auto property = properties.find(filter.property);
    if (property == properties.end()) continue;
    if (auto condition = filterSql(filter, property->second, now)) filters.push_back(std::move(*condition));
  }
  std::vector<std::string> searchConditions;
  SqlArgs searchArgs;
  if (query.searchText && !QString::fromStdString(*query.searchText).trimmed().isEmpty()) {
    appendSearch(*query.searchText, searchConditions, searchArgs);
  }
  bool selectedByFilter = false;
  if (!searchConditions.empty()) {
    for (auto& filter : filters) lookUpEachValue(filter.sql);
  } else {
    selectedByFilter = orderByPassRate(session, query.collectionUid, filters);
  }
  for (auto& filter : filters) {
    conditions.push_back(std::move(filter.sql));
    args.insert(args.end(), filter.args.begin(), filter.args.end());
  }
  conditions.insert(conditions.end(), searchConditions.begin(), searchConditions.end());
  args.insert(args.end(), searchArgs.begin(), searchArgs.end());
  // The entries selected by one filter are read by uid and then sorted; all
  // others come from the index of live entries in view order.
  statement.query.sql = std::string("SELECT p.uid, p.title FROM pages p") +
                        (selectedByFilter ? " INDEXED BY sqlite_autoindex_pages_1" : "") + " WHERE " +
                        joined(conditions) + " ORDER BY p.sort_key, p.uid";
  return statement;
}

std::vector<std::string> CollectionViewQuery::entriesSql(SqlSession& session, const EntryQuery& query, Time now) {
  const Statement statement = entriesStatement(session, query, now);
  std::vector<std::string> uids;
  // Rows are taken as they come, without a result table.
  std::size_t uidAt = 0;
  std::size_t titleAt = 1;
  session.selectEach(statement.query.sql, statement.query.args, [&](SqlRow& row) {
    if (!statement.titleFilters.empty()) {
      const SqlValue* title = row.find("title", titleAt);
      const std::string text = title && !isNull(*title) ? sqlToText(*title) : std::string();
      const bool kept = std::all_of(statement.titleFilters.begin(), statement.titleFilters.end(),
                                    [&](const ViewFilter& filter) { return titleMatches(filter, text); });
      if (!kept) return;
    }
    SqlValue* uid = row.find("uid", uidAt);
    auto* text = std::get_if<std::string>(uid);
    uids.push_back(text ? std::move(*text) : sqlToText(*uid));
  });
  return uids;
}

}  // namespace vellumo
