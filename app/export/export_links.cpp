#include "export/export_links.h"

#include "export/export_paths.h"
#include "export/markdown_text.h"

namespace vellumo {
namespace {

// The characters that would end or split a wikilink's alias, and a newline,
// which no link can hold.
std::string aliasOf(std::string_view title) {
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

std::string ExportLinks::wikilink(const ExportLookups& lookups, ExportPageIndex::Position page) {
  const ExportPageIndex& index = lookups.index();
  const std::string target = index.sharesName(page) ? lookups.targetPath(page) : std::string(index.name(page));
  const std::string title = lookups.titleAt(page);
  if (target == title) return "[[" + target + "]]";
  return "[[" + target + "|" + aliasOf(title) + "]]";
}

std::string ExportLinks::forPage(const std::string& pageUid) const {
  if (wikilinks_) return std::string(lookups_.wikilinkText(pageUid, [this, &pageUid] { return linkText(pageUid); }));
  return linkText(pageUid);
}

std::string ExportLinks::linkText(const std::string& pageUid) const {
  const ExportPageIndex& index = lookups_.index();
  const ExportPageIndex::Position page = index.find(pageUid);
  if (page == ExportPageIndex::kNone) return MarkdownText::escape(lookups_.texts().untitled);
  if (!index.hasRecord(page)) return MarkdownText::escape(lookups_.titleAt(page));
  if (wikilinks_) return wikilink(lookups_, page);
  return "[" + MarkdownText::escape(lookups_.titleAt(page)) + "](" +
         MarkdownText::encodePath(ExportPaths::relative(folder_, lookups_.targetPath(page) + ".md")) + ")";
}

std::optional<ExportedAttachment> ExportLinks::attachment(const std::string& attachmentUid) const {
  const std::optional<std::string_view> path = lookups_.attachmentPath(attachmentUid);
  if (!path) return std::nullopt;
  const std::size_t slash = path->rfind('/');
  return ExportedAttachment{std::string(slash == std::string_view::npos ? *path : path->substr(slash + 1)),
                            ExportPaths::relative(folder_, *path)};
}

MarkdownRenderContext ExportLinks::context() const {
  return {[this](const std::string& uid) { return forPage(uid); },
          [this](const std::string& id) { return attachment(id); }};
}

}  // namespace vellumo
