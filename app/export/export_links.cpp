#include "export/export_links.h"

#include "export/export_paths.h"
#include "export/markdown_text.h"

namespace vellumo {
namespace {

// The characters that would end or split a wikilink's alias, and a newline,
// which no link can hold.
std::string aliasOf(const std::string& title) {
  std::string alias;
  alias.reserve(title.size());
  for (const char c : title) {
    switch (c) {
      case '|': alias += '-'; break;
      case '[': alias += '('; break;
      case ']': alias += ')'; break;
      case '\n': alias += ' '; break;
      default: alias += c;
    }
  }
  return alias;
}

}  // namespace

std::string ExportLinks::targetPath(const ExportRecord& record) {
  return record.folder.empty() ? record.name : record.folder + "/" + record.name;
}

std::string ExportLinks::wikilink(const ExportLookups& lookups, const ExportRecord& record, const std::string& title) {
  const std::string target = lookups.nameCount(record.name) > 1 ? targetPath(record) : record.name;
  if (target == title) return "[[" + target + "]]";
  return "[[" + target + "|" + aliasOf(title) + "]]";
}

std::string ExportLinks::forPage(const std::string& pageUid) const {
  if (wikilinks_) return std::string(lookups_.wikilinkText(pageUid, [this, &pageUid] { return linkText(pageUid); }));
  return linkText(pageUid);
}

std::string ExportLinks::linkText(const std::string& pageUid) const {
  const Page* page = lookups_.page(pageUid);
  if (page == nullptr) return MarkdownText::escape(lookups_.texts().untitled);
  const std::string title = lookups_.titleOf(*page);
  const ExportRecord* record = lookups_.record(pageUid);
  if (record == nullptr) return MarkdownText::escape(title);
  if (wikilinks_) return wikilink(lookups_, *record, title);
  return "[" + MarkdownText::escape(title) + "](" +
         MarkdownText::encodePath(ExportPaths::relative(folder_, targetPath(*record) + ".md")) + ")";
}

std::optional<ExportedAttachment> ExportLinks::attachment(const std::string& attachmentUid) const {
  const std::string* path = lookups_.attachmentPath(attachmentUid);
  if (path == nullptr) return std::nullopt;
  const std::size_t slash = path->rfind('/');
  return ExportedAttachment{slash == std::string::npos ? *path : path->substr(slash + 1),
                            ExportPaths::relative(folder_, *path)};
}

MarkdownRenderContext ExportLinks::context() const {
  return {[this](const std::string& uid) { return forPage(uid); },
          [this](const std::string& id) { return attachment(id); }};
}

}  // namespace vellumo
