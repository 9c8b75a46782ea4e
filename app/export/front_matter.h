// FrontMatter: the YAML block at the top of every page file of the
// workspace export: the page's identity, times, icon, cover and order and,
// for a collection entry, its property values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "model/collections/property_def.h"
#include "export/export_lookups.h"

namespace vellumo {

// A text written without quotes: times and dates, which YAML reads as
// timestamps.
struct RawScalar {
  std::string text;
  friend bool operator==(const RawScalar&, const RawScalar&) = default;
};

using FrontMatterScalar = std::variant<bool, std::int64_t, double, std::string, RawScalar>;
using FrontMatterList = std::vector<FrontMatterScalar>;
// std::monostate: no value, the key is left out.
using FrontMatterValue = std::variant<std::monostate, bool, std::int64_t, double, std::string, RawScalar, FrontMatterList>;
// In output order.
using FrontMatterMap = std::vector<std::pair<std::string, FrontMatterValue>>;

struct FrontMatter {
  // From the opening "---" line to the closing one, ending in a newline.
  // Keys are quoted unless they are plain names that YAML reads as text.
  static std::string write(const FrontMatterMap& map);
  // One value in YAML: bools and integers bare, doubles in their shortest
  // form (non-finite ones quoted), raw scalars bare, texts quoted.
  static std::string scalar(const FrontMatterScalar& value);
  // A YAML double-quoted scalar that reads back as exactly `text`.
  static std::string quote(std::string_view text);

  // The front matter of `page` for the workspace export: uid, kind, times,
  // icon, cover (an attachment as its path from `folder`) and order, then
  // for a collection entry its property values.
  static FrontMatterMap ofPage(const Page& page, const std::string& folder, const ExportLookups& lookups);
  // The property values of the entry `page`, appended to `map`, keyed by
  // property name made unique against the keys already in the map.
  static void properties(const Page& page, const ExportLookups& lookups, FrontMatterMap& map);
  // The front matter value of one property of the entry; monostate when
  // there is none to write.
  static FrontMatterValue valueOf(const Page& page, const PropertyDef& property, const ExportLookups& lookups);
};

}  // namespace vellumo
