#include "export/export_links.h"

#include "export/export_paths.h"
#include "export/markdown_text.h"

namespace vellumo {
namespace {

// The characters that would end or split a wikilink's alias, and a newline,
// which no link can hold.
void appendAlias(std::string& alias, std::string_view title) {
  for (const char c : title) {
    switch (c) {
      case '|': alias += '-'; break;
      case '[': alias += '('; break;
      case ']': alias += ')'; break;
      case '\n': alias += ' '; break;
      default: alias += c;
    }
  }
}

}  // namespace

std::string ExportLinks::wikilink(const ExportLookups& lookups, const ExportPageIndex::Entry& page) {
  const std::string& title = lookups.titleOf(page);
  const ExportRecord& record = *page.record;
  std::string link;
  link.reserve(record.folder.size() + record.name.size() + title.size() + 6);
  link += "[[";
  if (page.sharesName) {
    ExportLookups::appendTargetPath(link, record);
  } else {
    link += record.name;
  }
  if (std::string_view(link).substr(2) != title) {
    link += '|';
    appendAlias(link, title);
  }
  link += "]]";
  return link;
}

std::string ExportLinks::forPage(const std::string& pageUid) const {
  const ExportPageIndex::Entry* page = lookups_.target(pageUid);
  if (!page) return MarkdownText::escape(lookups_.texts().untitled);
  if (!page->record) return MarkdownText::escape(lookups_.titleOf(*page));
  if (wikilinks_) return wikilink(lookups_, *page);
  return "[" + MarkdownText::escape(lookups_.titleOf(*page)) + "](" +
         MarkdownText::encodePath(ExportPaths::relative(folder_, ExportLookups::targetPath(*page->record) + ".md")) + ")";
}

std::optional<ExportedAttachment> ExportLinks::attachment(const std::string& attachmentUid) const {
  const std::optional<std::string> path = lookups_.attachmentPath(attachmentUid);
  if (!path) return std::nullopt;
  const std::size_t slash = path->rfind('/');
  return ExportedAttachment{slash == std::string::npos ? *path : path->substr(slash + 1),
                            ExportPaths::relative(folder_, *path)};
}

MarkdownRenderContext ExportLinks::context() const {
  return {[this](const std::string& uid) { return forPage(uid); },
          [this](const std::string& id) { return attachment(id); }};
}

}  // namespace vellumo
