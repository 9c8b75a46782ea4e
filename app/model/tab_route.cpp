/*
 * Builds routes, writes them to JSON, reads them back and hashes them. The factories set only the
 * fields of their kind and leave the others at their defaults, so equality and hash can cover
 * every field without looking at the kind. normalized and fromJson go through the same factories
 * for kinds with fields, and therefore keep the same rules.
 */
#include "model/tab_route.h"

#include <functional>

namespace vellumo {
namespace {

// The stored "type" texts, compared exactly.
struct KindName {
  TabRouteKind kind;
  const char* name;
};
// Writing and reading share this table. A kind without a row would be written with an empty type,
// which fromJson does not recognise.
constexpr KindName kKindNames[] = {
    {TabRouteKind::page, "page"},       {TabRouteKind::collection, "collection"}, {TabRouteKind::map, "map"},
    {TabRouteKind::trash, "trash"},     {TabRouteKind::archive, "archive"},       {TabRouteKind::recent, "recent"},
    {TabRouteKind::newTab, "new_tab"},
};

const char* nameOf(TabRouteKind kind) {
  for (const auto& entry : kKindNames) {
    if (entry.kind == kind) return entry.name;
  }
  return "";
}

// A missing key, a value that is not a string and an empty string all count as absent. For a page
// or collection that rejects the route; for a map it means no centre.
std::optional<std::string> nonEmptyText(const nlohmann::json& value, const char* key) {
  const auto it = value.find(key);
  if (it == value.end() || !it->is_string()) return std::nullopt;
  auto text = it->get<std::string>();
  if (text.empty()) return std::nullopt;
  return text;
}

// The shifts make the result depend on order, so the same values in different fields usually hash
// differently.
void combine(std::size_t& seed, std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); }

std::size_t hashOf(const std::optional<std::string>& text) {
  return text ? std::hash<std::string>{}(*text) : 0x5bd1e995;
}

}  // namespace

TabRoute TabRoute::page(std::string uid, std::optional<std::string> blockUid, std::optional<TextRange> range,
                        bool focusTitle) {
  TabRoute route(TabRouteKind::page);
  route.uid_ = std::move(uid);
  route.blockUid_ = std::move(blockUid);
  route.range_ = range;
  route.focusTitle_ = focusTitle;
  return route;
}

TabRoute TabRoute::collection(std::string uid, std::optional<std::string> viewUid) {
  TabRoute route(TabRouteKind::collection);
  route.uid_ = std::move(uid);
  route.viewUid_ = std::move(viewUid);
  return route;
}

TabRoute TabRoute::map(std::optional<std::string> centerUid, int depth) {
  TabRoute route(TabRouteKind::map);
  route.uid_ = std::move(centerUid);
  route.depth_ = depth == 2 ? 2 : 1;
  return route;
}

// uid_ also holds a map's centre, which must not pass for a shown page; watchedUid returns it for
// maps too.
std::optional<std::string> TabRoute::uid() const { return isPageOrCollection() ? uid_ : std::nullopt; }

// Calling the factories with the uid alone resets the rest: page "ab" with block "cd" and title
// focus becomes plain page "ab", and a map keeps its centre but returns to depth 1. Dereferencing
// uid_ relies on the page and collection factories having set it.
TabRoute TabRoute::normalized() const {
  switch (kind_) {
    case TabRouteKind::page:
      return page(*uid_);
    case TabRouteKind::collection:
      return collection(*uid_);
    case TabRouteKind::map:
      return map(uid_);
    default:
      return *this;
  }
}

// Optional keys are written only when they differ from what fromJson assumes in their absence. A
// depth 2 map centred on "ab" gives type "map", uid "ab", depth 2; at depth 1 the last key is
// missing.
nlohmann::ordered_json TabRoute::toJson() const {
  nlohmann::ordered_json json;
  json["type"] = nameOf(kind_);
  switch (kind_) {
    case TabRouteKind::page:
      json["uid"] = *uid_;
      break;
    case TabRouteKind::collection:
      json["uid"] = *uid_;
      if (viewUid_) json["view"] = *viewUid_;
      break;
    case TabRouteKind::map:
      if (uid_) json["uid"] = *uid_;
      if (depth_ != 1) json["depth"] = depth_;
      break;
    default:
      break;
  }
  return json;
}

// Each value's type is checked before it is read, because the JSON library throws on a mismatched
// get.
std::optional<TabRoute> TabRoute::fromJson(const nlohmann::json& value) {
  if (!value.is_object()) return std::nullopt;
  const auto type = value.find("type");
  if (type == value.end() || !type->is_string()) return std::nullopt;
  const auto& name = type->get_ref<const std::string&>();
  const auto uid = nonEmptyText(value, "uid");
  if (name == "page") {
    if (!uid) return std::nullopt;
    return page(*uid);
  }
  if (name == "collection") {
    if (!uid) return std::nullopt;
    const auto view = value.find("view");
    return collection(*uid, view != value.end() && view->is_string() ? std::optional(view->get<std::string>())
                                                                     : std::nullopt);
  }
  if (name == "map") {
    // Only the number 2 asks for the wider map; 2.0 is the same number.
    const auto depth = value.find("depth");
    const bool deep = depth != value.end() && depth->is_number() && depth->get<double>() == 2;
    return map(uid, deep ? 2 : 1);
  }
  // The remaining kinds have no fields, so the type text alone makes the route; an unknown text
  // falls through to none.
  for (const auto& entry : kKindNames) {
    if (name == entry.name && entry.kind != TabRouteKind::page && entry.kind != TabRouteKind::collection &&
        entry.kind != TabRouteKind::map) {
      return TabRoute(entry.kind);
    }
  }
  return std::nullopt;
}

// Takes in the same fields that equality compares, so equal routes hash alike, as unordered
// containers require.
std::size_t TabRoute::hash() const {
  std::size_t seed = std::size_t(kind_);
  combine(seed, hashOf(uid_));
  combine(seed, hashOf(blockUid_));
  // A range from 3 to 8 contributes 3 * 31 + 8 = 101; no range contributes 7.
  combine(seed, range_ ? std::size_t(range_->start) * 31 + std::size_t(range_->end) : 7);
  combine(seed, focusTitle_ ? 1 : 0);
  combine(seed, hashOf(viewUid_));
  combine(seed, std::size_t(depth_));
  return seed;
}

// A page "ab" with block "cd" gives "page:ab#cd", and an uncentred map at depth 2 gives "map:2".
// The range and title focus are left out, so unequal routes can share a text.
std::string describe(const TabRoute& route) {
  std::string text = nameOf(route.kind());
  const auto add = [&text](char separator, const std::string& part) {
    text.push_back(separator);
    text.append(part);
  };
  if (route.watchedUid()) add(':', *route.watchedUid());
  if (route.blockUid()) add('#', *route.blockUid());
  if (route.viewUid()) add('/', *route.viewUid());
  if (route.kind() == TabRouteKind::map && route.depth() != 1) add(':', std::to_string(route.depth()));
  return text;
}

}  // namespace vellumo
