// TabRoute: what one pane of a workspace tab shows — a page, a collection
// (optionally in one of its views), the map of pages, the trash, the
// archive, the recent pages or the empty new-tab page.
//
// Routes are small immutable values compared by all their fields. Their
// normalized form drops what only matters at the moment of opening (the
// block to reveal, the selected range, the title focus, the collection
// view, the map depth) and is the identity used for every duplicate test of
// the workspace and for what is saved.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace vellumo {

enum class TabRouteKind { page, collection, map, trash, archive, recent, newTab };

// A range of a block's text, as offsets counted the way the text field
// counts characters.
struct TextRange {
  int start = 0;
  int end = 0;
  bool operator==(const TextRange&) const = default;
};

class TabRoute {
 public:
  // `uid` must not be empty for pages and collections.
  static TabRoute page(std::string uid, std::optional<std::string> blockUid = std::nullopt,
                       std::optional<TextRange> range = std::nullopt, bool focusTitle = false);
  static TabRoute collection(std::string uid, std::optional<std::string> viewUid = std::nullopt);
  // Any depth other than 2 is the default depth 1.
  static TabRoute map(std::optional<std::string> centerUid = std::nullopt, int depth = 1);
  static TabRoute trash() { return TabRoute(TabRouteKind::trash); }
  static TabRoute archive() { return TabRoute(TabRouteKind::archive); }
  static TabRoute recent() { return TabRoute(TabRouteKind::recent); }
  static TabRoute newTab() { return TabRoute(TabRouteKind::newTab); }

  TabRouteKind kind() const { return kind_; }
  bool isPageOrCollection() const { return kind_ == TabRouteKind::page || kind_ == TabRouteKind::collection; }
  // Trash, archive and recent pages: the lists that exist once.
  bool isList() const {
    return kind_ == TabRouteKind::trash || kind_ == TabRouteKind::archive || kind_ == TabRouteKind::recent;
  }

  // Pages: the block to reveal, its selected range, the title focus.
  const std::optional<std::string>& blockUid() const { return blockUid_; }
  const std::optional<TextRange>& range() const { return range_; }
  bool focusTitle() const { return focusTitle_; }
  // Collections: the view to show.
  const std::optional<std::string>& viewUid() const { return viewUid_; }
  // Maps: the centre page (none: the whole map) and the depth, 1 or 2.
  const std::optional<std::string>& centerUid() const { return uid_; }
  int depth() const { return depth_; }

  // The page or collection shown; none for every other kind.
  std::optional<std::string> uid() const;
  // The page whose record follows the route: uid(), or a map's centre.
  std::optional<std::string> watchedUid() const { return uid_; }
  TabRoute normalized() const;
  bool isNormalized() const { return *this == normalized(); }

  // {"type": …} with only the keys of the kind, in the stored order; a page
  // writes only its uid.
  nlohmann::ordered_json toJson() const;
  // Anything unrecognised gives none; never throws.
  static std::optional<TabRoute> fromJson(const nlohmann::json& value);

  bool operator==(const TabRoute&) const = default;
  std::size_t hash() const;

 private:
  explicit TabRoute(TabRouteKind kind) : kind_(kind) {}

  TabRouteKind kind_;
  // The page or collection uid, or the map's centre.
  std::optional<std::string> uid_;
  std::optional<std::string> blockUid_;
  std::optional<TextRange> range_;
  bool focusTitle_ = false;
  std::optional<std::string> viewUid_;
  int depth_ = 1;
};

// "page:<uid>", "map:<centre>:2", "trash": for test messages and logs.
std::string describe(const TabRoute& route);

}  // namespace vellumo

template <>
struct std::hash<vellumo::TabRoute> {
  std::size_t operator()(const vellumo::TabRoute& route) const { return route.hash(); }
};
