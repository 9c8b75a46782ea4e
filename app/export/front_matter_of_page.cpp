// The front matter of one page of the workspace export: what it says about
// the page and its property values.
#include <set>

#include "model/properties/property_value.h"
#include "model/blocks/inline_content.h"
#include "export/export_links.h"
#include "export/export_paths.h"
#include "export/export_spaces.h"
#include "export/front_matter.h"
#include "export/property_value_text.h"

namespace vellumo {
namespace {

constexpr std::string_view kAttachmentCover = "att:";

// The cover as the exported file's path from the page's folder, the value
// as stored when it names no attachment, or none.
FrontMatterValue coverOf(const Page& page, const std::string& folder, const ExportLookups& lookups) {
  if (!page.cover) return std::monostate{};
  if (!page.cover->starts_with(kAttachmentCover)) return *page.cover;
  const std::optional<std::string> path = lookups.attachmentPath(page.cover->substr(kAttachmentCover.size()));
  if (!path) return std::monostate{};
  return ExportPaths::relative(folder, *path);
}

FrontMatterValue relationValue(const Page& page, const PropertyDef& property, const ExportLookups& lookups) {
  FrontMatterList links;
  for (const RelationLink& link : lookups.relationLinks(page.uid, property.uid)) {
    const ExportPageIndex::Entry* target = lookups.target(link.toPageUid);
    if (!target || !target->record) continue;
    // Front matter links are always wikilinks: YAML lists of "[[...]]"
    // are what Markdown apps read as links between notes.
    links.emplace_back(ExportLinks::wikilink(lookups, *target));
  }
  if (links.empty()) return std::monostate{};
  return links;
}

}  // namespace

FrontMatterMap FrontMatter::ofPage(const Page& page, const std::string& folder, const ExportLookups& lookups) {
  FrontMatterMap map;
  map.emplace_back("vellumo_uid", page.uid);
  map.emplace_back("vellumo_kind", page.isCollection() ? FrontMatterValue(std::string("collection")) : std::monostate{});
  map.emplace_back("created", RawScalar{PropertyValueText::instant(page.createdAt)});
  map.emplace_back("updated", RawScalar{PropertyValueText::instant(page.editedAt)});
  map.emplace_back("vellumo_icon", page.icon ? FrontMatterValue(*page.icon) : std::monostate{});
  map.emplace_back("vellumo_cover", coverOf(page, folder, lookups));
  map.emplace_back("vellumo_order", page.sortKey);
  if (page.isEntry()) properties(page, lookups, map);
  return map;
}

void FrontMatter::properties(const Page& page, const ExportLookups& lookups, FrontMatterMap& map) {
  // Every key the page's own entries may use counts as taken, whether or
  // not this page has a value for it, so a property key never depends on
  // the page's icon or cover.
  std::set<std::string> used = {"vellumo_uid",  "vellumo_kind",  "created",      "updated",
                                "vellumo_icon", "vellumo_cover", "vellumo_order"};
  for (const PropertyDef& property : lookups.propertiesOf(*page.collectionUid)) {
    const PropertyType type = property.propertyType();
    if (type == PropertyType::createdTime || type == PropertyType::editedTime) continue;
    FrontMatterValue value = valueOf(page, property, lookups);
    if (std::holds_alternative<std::monostate>(value)) continue;
    const std::string trimmed = ExportSpaces::trim(property.name);
    const std::string base = trimmed.empty() ? property.type : trimmed;
    std::string key = base;
    for (int k = 2; used.contains(key); ++k) key = base + " (" + std::to_string(k) + ")";
    used.insert(key);
    map.emplace_back(std::move(key), std::move(value));
  }
}

FrontMatterValue FrontMatter::valueOf(const Page& page, const PropertyDef& property, const ExportLookups& lookups) {
  if (property.propertyType() == PropertyType::relation) return relationValue(page, property, lookups);
  const PropertyValueRecord* record = lookups.valueRecord(page.uid, property.uid);
  if (record == nullptr) return std::monostate{};
  const std::optional<PropertyValue> value = PropertyValue::tryParse(property.type, record->value);
  if (!value) return std::monostate{};
  if (const auto* date = value->as<DateValue>()) {
    if (date->relativeToday() || !date->start()) return std::monostate{};
    return RawScalar{PropertyValueText::date(*date)};
  }
  if (const auto* url = value->as<UrlValue>()) return url->url.empty() ? FrontMatterValue() : url->url;
  if (const auto* checkbox = value->as<CheckboxValue>()) return checkbox->checked;
  if (const auto* select = value->as<SelectValue>()) {
    const auto name = lookups.optionName(property.uid, select->optionUid);
    return name ? FrontMatterValue(*name) : std::monostate{};
  }
  if (const auto* status = value->as<StatusValue>()) {
    const auto name = lookups.optionName(property.uid, status->optionUid);
    return name ? FrontMatterValue(*name) : std::monostate{};
  }
  if (const auto* multi = value->as<MultiSelectValue>()) {
    FrontMatterList names;
    for (const std::string& uid : multi->optionUids()) {
      if (auto name = lookups.optionName(property.uid, uid)) names.emplace_back(std::move(*name));
    }
    return names;
  }
  if (const auto* number = value->as<NumberValue>()) return number->n;
  if (const auto* text = value->as<TextValue>()) {
    std::string plain = InlineContent::toPlainText(text->runs);
    return plain.empty() ? FrontMatterValue() : std::move(plain);
  }
  return std::monostate{};
}

}  // namespace vellumo
