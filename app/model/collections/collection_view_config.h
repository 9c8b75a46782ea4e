// CollectionViewConfig: what a view shows and how (views.config): its
// columns, filters, sorts, grouping, card preview and cell wrapping.
//
// Stored form, one compact object with the keys in this order:
//   {"properties": [{"uid", "visible", "width"?}],
//    "filters": [{"property", "op", "value"?}],
//    "sorts": [{"property", "dir": "asc" | "desc"}],
//    "group": {...} or null, "cardPreview": text, "wrapCells": bool}
// All six keys are always written. Reading is lenient: what cannot be read
// is dropped element by element, and a config that cannot be read at all is
// the default one; reading never fails.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/collections/board_group_config.h"
#include "model/collections/filter_op.h"

namespace vellumo {

// A column setting; properties without one are shown after these with the
// default settings.
struct ViewColumn {
  std::string uid;  // a property uid or "title"
  bool visible = true;
  std::optional<double> width;

  friend bool operator==(const ViewColumn&, const ViewColumn&) = default;
};

// One filter; a view shows the entries that pass all of them.
struct ViewFilter {
  std::string property;  // a property uid or "title"
  FilterOp op;
  std::optional<nlohmann::ordered_json> value;  // kept as stored; never JSON null

  friend bool operator==(const ViewFilter&, const ViewFilter&) = default;
};

// One sort; the first decides first.
struct ViewSort {
  std::string property;  // a property uid or "title"
  bool descending = false;

  friend bool operator==(const ViewSort&, const ViewSort&) = default;
};

struct CollectionViewConfig {
  // More sorts than this are dropped when a config is read; the sort popover
  // offers no more.
  static constexpr std::size_t kMaxSorts = 3;
  // The card preview of a config that names none.
  static constexpr std::string_view kNoCardPreview = "none";

  std::vector<ViewColumn> columns;  // in display order
  std::vector<ViewFilter> filters;
  std::vector<ViewSort> sorts;  // at most kMaxSorts
  std::optional<BoardGroupConfig> group;
  std::string cardPreview{kNoCardPreview};
  bool wrapCells = false;

  // The default configuration: nothing set, card preview "none", no wrap.
  static CollectionViewConfig empty() { return {}; }

  // Reads a stored text; never fails. Text that is not JSON or not an
  // object, or a "properties", "filters", "sorts", "order" or "hidden" that
  // is neither a list nor null, or a filter "op" that is neither a text nor
  // null, gives the default configuration. Otherwise elements that do not
  // fit (a column without a text "uid", a filter without a text "property"
  // or a known "op", a sort without a text "property") are dropped, and of
  // the sorts only the first kMaxSorts are kept.
  static CollectionViewConfig decode(std::string_view stored);
  // The same, but none where decode() gives the default configuration
  // because the text cannot be read as a whole (malformed, too deeply
  // nested, not an object, or a list key of the wrong type).
  static std::optional<CollectionViewConfig> tryDecode(std::string_view stored);
  // The stored compact JSON text (see the top of this file).
  std::string toJson() const;

  friend bool operator==(const CollectionViewConfig&, const CollectionViewConfig&) = default;
};

}  // namespace vellumo
