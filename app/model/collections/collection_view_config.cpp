/*
 * Reads the stored text of a view configuration into its struct and writes it back. tryDecode
 * parses the text and hands the object to read, which fills the lists through readList and one
 * reader per kind of element. An element that does not fit comes back as none and is skipped,
 * while UnreadableJson passes up through the readers to tryDecode, which gives up the whole
 * config. decode then puts the default in its place.
 */
#include "model/collections/collection_view_config.h"

#include "model/properties/json_reading.h"
#include "json/stored_json.h"

namespace vellumo {
namespace {

using json_reading::listMember;
using json_reading::member;
using json_reading::textMember;
using json_reading::UnreadableJson;
using nlohmann::ordered_json;

constexpr std::string_view kDescending = "desc";
constexpr std::string_view kAscending = "asc";

std::optional<ViewColumn> readColumn(const ordered_json& json) {
  auto uid = textMember(json, "uid");
  if (!uid) return std::nullopt;
  ViewColumn column{std::move(*uid)};
  const auto* visible = member(json, "visible");
  // Only a stored false hides the column; a missing key, null or 0 leaves it visible.
  column.visible = !(visible && visible->is_boolean() && !visible->get<bool>());
  if (const auto* width = member(json, "width"); width && width->is_number()) column.width = width->get<double>();
  return column;
}

std::optional<ViewFilter> readFilter(const ordered_json& json) {
  if (!json.is_object()) return std::nullopt;
  // An "op" of another kind is damage, not an operator this version lacks,
  // and it spoils the whole config; it is checked before anything else.
  std::optional<FilterOp> op;
  if (const auto* stored = member(json, "op"); stored && !stored->is_null()) {
    if (!stored->is_string()) throw UnreadableJson("filter op is not a text");
    // A text that names no known operator leaves op empty, and the filter is dropped below.
    op = FilterOp::byName(stored->get<std::string>());
  }
  auto property = textMember(json, "property");
  if (!property || !op) return std::nullopt;
  ViewFilter filter{std::move(*property), *op, std::nullopt};
  // A stored null reads like a missing value, so toJson leaves the key out.
  if (const auto* value = member(json, "value"); value && !value->is_null()) filter.value = *value;
  return filter;
}

std::optional<ViewSort> readSort(const ordered_json& json) {
  auto property = textMember(json, "property");
  if (!property) return std::nullopt;
  // Anything but exactly "desc", a missing "dir" included, sorts ascending.
  return ViewSort{std::move(*property), textMember(json, "dir") == kDescending};
}

template <typename T, typename Read>
std::vector<T> readList(const ordered_json& config, const char* key, Read read) {
  std::vector<T> items;
  if (const auto* list = listMember(config, key)) {
    for (const auto& element : *list) {
      if (auto item = read(element)) items.push_back(std::move(*item));
    }
  }
  return items;
}

CollectionViewConfig read(const ordered_json& json) {
  CollectionViewConfig config;
  config.columns = readList<ViewColumn>(json, "properties", readColumn);
  config.filters = readList<ViewFilter>(json, "filters", readFilter);
  config.sorts = readList<ViewSort>(json, "sorts", readSort);
  // Unfit sorts are gone before the cut: of one bad sort followed by A, B, C and D, the first
  // three good ones, A, B and C, stay.
  if (config.sorts.size() > CollectionViewConfig::kMaxSorts) config.sorts.resize(CollectionViewConfig::kMaxSorts);
  // fromJson gives none for a JSON null, which is what toJson writes for a config without a group.
  if (const auto* group = member(json, "group")) config.group = BoardGroupConfig::fromJson(*group);
  if (auto preview = textMember(json, "cardPreview")) config.cardPreview = std::move(*preview);
  config.wrapCells = json_reading::isTrue(json, "wrapCells");
  return config;
}

}  // namespace

CollectionViewConfig CollectionViewConfig::decode(std::string_view stored) {
  // An empty object and a text that cannot be read both end as the default here; tryDecode tells
  // them apart.
  return tryDecode(stored).value_or(empty());
}

std::optional<CollectionViewConfig> CollectionViewConfig::tryDecode(std::string_view stored) {
  const auto json = StoredJson::read(stored);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  try {
    return read(json);
  } catch (const UnreadableJson&) {
    return std::nullopt;
  }
}

std::string CollectionViewConfig::toJson() const {
  ordered_json properties = ordered_json::array();
  for (const auto& column : columns) {
    ordered_json item = {{"uid", column.uid}, {"visible", column.visible}};
    if (column.width) item["width"] = *column.width;
    properties.push_back(std::move(item));
  }
  ordered_json filterList = ordered_json::array();
  for (const auto& filter : filters) {
    ordered_json item = {{"property", filter.property}, {"op", filter.op.key()}};
    if (filter.value) item["value"] = *filter.value;
    filterList.push_back(std::move(item));
  }
  ordered_json sortList = ordered_json::array();
  for (const auto& sort : sorts) {
    sortList.push_back({{"property", sort.property}, {"dir", sort.descending ? kDescending : kAscending}});
  }
  ordered_json json = ordered_json::object();
  json["properties"] = std::move(properties);
  json["filters"] = std::move(filterList);
  json["sorts"] = std::move(sortList);
  json["group"] = group ? group->toJson() : ordered_json(nullptr);
  json["cardPreview"] = cardPreview;
  json["wrapCells"] = wrapCells;
  // The text is compact and leaves non-ASCII characters unescaped; bytes that are not UTF-8 become
  // U+FFFD, where the default handler would throw.
  return json.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

}  // namespace vellumo
