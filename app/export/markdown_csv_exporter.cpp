/*
 * Turns the pages and collections of an export into the text of their files. content() resolves an
 * entry to its page and hands a table to csvTable() and a page to pageFile(), which joins the
 * front matter and the rendered blocks. A table goes through cell() once for each row and
 * property, and a cell comes from the page itself, its relation links or its parsed value record.
 * All of this is read through lookups_.
 */
#include "export/markdown_csv_exporter.h"

#include <algorithm>

#include "model/properties/property_value.h"
#include "model/blocks/inline_content.h"
#include "export/block_markdown.h"
#include "export/csv_text.h"
#include "export/export_links.h"
#include "export/export_spaces.h"
#include "export/front_matter.h"
#include "export/number_text.h"
#include "export/property_value_text.h"

namespace vellumo {
namespace {

// The separator depends on the text so far, not on the position: "a", "b" gives "a, b", while an
// empty first part leaves no separator behind, so "", "b" gives "b".
std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) {
    if (!out.empty()) out += ", ";
    out += part;
  }
  return out;
}

// The uid settles equal sort keys. std::sort is not stable, so without it such rows could change
// places between exports.
bool bySortKeyThenUid(const Page* a, const Page* b) {
  return a->sortKey != b->sortKey ? a->sortKey < b->sortKey : a->uid < b->uid;
}

}  // namespace

MarkdownCsvExporter::MarkdownCsvExporter(const ExportData& data, ExportTexts texts, bool wikilinks)
    : lookups_(data, std::move(texts)), wikilinks_(wikilinks) {}

MarkdownCsvExporter::MarkdownCsvExporter(ExportPageIndex index, const ExportData& schema, ExportTexts texts,
                                         bool wikilinks)
    : lookups_(std::move(index), schema, std::move(texts)), wikilinks_(wikilinks) {}

std::string MarkdownCsvExporter::csvOf(const ExportData& data, ExportTexts texts, const std::string& collectionUid) {
  // The link style passed here has no effect on the result, since csvTable() does not read it. The
  // exporter borrows the data only for the length of this call.
  const MarkdownCsvExporter exporter(data, std::move(texts), true);
  const Page* collection = exporter.lookups_.page(collectionUid);
  // An unknown uid gives an empty text, which differs from an empty collection: that one still has
  // its header passed to the writer.
  return collection == nullptr ? std::string() : exporter.csvTable(*collection);
}

const std::vector<Block>& MarkdownCsvExporter::blocksOf(const std::string& pageUid) const {
  // A static empty list lets a page without blocks be answered by reference like any other.
  static const std::vector<Block> kNoBlocks;
  const auto found = lookups_.records().blocksByPage.find(pageUid);
  return found == lookups_.records().blocksByPage.end() ? kNoBlocks : found->second;
}

std::string MarkdownCsvExporter::pageFile(const Page& page, const std::string& folder) const {
  return pageFile(page, folder, blocksOf(page.uid));
}

std::string MarkdownCsvExporter::pageFile(const Page& page, const std::string& folder,
                                          const std::vector<Block>& blocks) const {
  std::string text = FrontMatter::write(FrontMatter::ofPage(page, folder, lookups_));
  const ExportLinks links(lookups_, folder, wikilinks_);
  const std::string body = BlockMarkdown::render(blocks, links.context());
  if (!body.empty()) {
    text += '\n';
    text += body;
  }
  return text;
}

std::string MarkdownCsvExporter::content(const ExportEntry& entry) const {
  // The two arms of the choice make a temporary, so a page's blocks are copied here; it lives
  // until the inner call returns. Other kinds of entry need no blocks and get an empty list.
  return content(entry, entry.kind == ExportEntry::Kind::page ? blocksOf(entry.pageUid) : std::vector<Block>());
}

std::string MarkdownCsvExporter::content(const ExportEntry& entry, const std::vector<Block>& blocks) const {
  const Page* page = lookups_.page(entry.pageUid);
  // An attachment has no text to write, and an entry whose page is not found gives the same empty
  // text.
  if (page == nullptr || entry.kind == ExportEntry::Kind::attachment) return {};
  if (entry.kind == ExportEntry::Kind::table) return csvTable(*page);
  // A page that has no export record yet is written as if its folder were the empty text.
  const ExportPageIndex::Entry* self = lookups_.target(page->uid);
  // A copy: the page's file looks up other pages.
  const std::string folder = self != nullptr && self->record ? self->record->folder : std::string();
  return pageFile(*page, folder, blocks);
}

std::string MarkdownCsvExporter::csvTable(const Page& collection) const {
  // The label is trimmed before the test below, so one made of blanks alone falls back to the
  // standard title column as well.
  std::string label = collection.collectionConfig && collection.collectionConfig->titleLabel
                          ? ExportSpaces::trim(*collection.collectionConfig->titleLabel)
                          : std::string();
  if (label.empty()) label = lookups_.texts().titleColumn;

  std::vector<const Page*> entries;
  for (const Page* page : lookups_.entriesOf(collection.uid)) {
    if (!page->isTemplate && !page->isArchived()) entries.push_back(page);
  }
  std::sort(entries.begin(), entries.end(), bySortKeyThenUid);

  const std::vector<PropertyDef>& properties = lookups_.propertiesOf(collection.uid);

  CsvText::Row header{label};
  // The header and each row run through the same property list in the same order, which keeps
  // every cell under its column. The title comes first in both.
  for (const PropertyDef& property : properties) header.push_back(property.name);
  std::vector<CsvText::Row> rows;
  rows.reserve(entries.size());
  for (const Page* entry : entries) {
    CsvText::Row row{lookups_.titleOf(*entry)};
    for (const PropertyDef& property : properties) row.push_back(cell(*entry, property));
    rows.push_back(std::move(row));
  }
  return CsvText::write(header, rows);
}

std::vector<std::string> MarkdownCsvExporter::relationTitles(const Page& entry, const PropertyDef& property) const {
  std::vector<std::string> titles;
  for (const RelationLink& link : lookups_.relationLinks(entry.uid, property.uid)) {
    // A link to a page outside the index is left out without a trace, so there can be fewer titles
    // than links.
    if (const ExportPageIndex::Entry* target = lookups_.target(link.toPageUid)) {
      titles.push_back(lookups_.titleOf(*target));
    }
  }
  return titles;
}

std::string MarkdownCsvExporter::cell(const Page& entry, const PropertyDef& property) const {
  // These three types take their text from the page or its links, so they must be answered before
  // the value record is looked up: without a record the cell would end up empty.
  switch (property.propertyType().value()) {
    case PropertyType::createdTime:
      return PropertyValueText::instant(entry.createdAt);
    case PropertyType::editedTime:
      return PropertyValueText::instant(entry.editedAt);
    case PropertyType::relation:
      return joined(relationTitles(entry, property));
    default:
      break;
  }
  const PropertyValueRecord* record = lookups_.valueRecord(entry.uid, property.uid);
  if (record == nullptr) return {};
  const std::optional<PropertyValue> value = PropertyValue::tryParse(property.type, record->value);
  // A stored value that does not parse as the property's type gives an empty cell, like a missing
  // one, and does not stop the export.
  if (!value) return {};
  if (const auto* text = value->as<TextValue>()) return InlineContent::toPlainText(text->runs);
  if (const auto* number = value->as<NumberValue>()) return NumberText::cell(number->n);
  // An option that no longer resolves to a name leaves the cell empty; its uid is not shown in its
  // place.
  if (const auto* select = value->as<SelectValue>()) return optionName(property.uid, select->optionUid).value_or("");
  if (const auto* status = value->as<StatusValue>()) return optionName(property.uid, status->optionUid).value_or("");
  if (const auto* multi = value->as<MultiSelectValue>()) {
    std::vector<std::string> names;
    for (const std::string& uid : multi->optionUids()) {
      // Unknown options are skipped before joining, so they leave no stray separator: with the
      // second of three unknown, the cell reads "A, C".
      if (auto name = optionName(property.uid, uid)) names.push_back(std::move(*name));
    }
    return joined(names);
  }
  if (const auto* date = value->as<DateValue>()) {
    // Both tests guard PropertyValueText::date, which reads the start without checking it. A date
    // relative to today has an empty cell.
    return date->relativeToday() || !date->start() ? std::string() : PropertyValueText::date(*date);
  }
  if (const auto* checkbox = value->as<CheckboxValue>()) return checkbox->checked ? "true" : "false";
  if (const auto* url = value->as<UrlValue>()) return url->url;
  // A value of a kind not handled above gives an empty cell.
  return {};
}

}  // namespace vellumo
