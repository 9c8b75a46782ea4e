/*
 * Writes links by what ExportLookups knows of the target page: plain escaped text when there is no
 * file to lead to, else a wikilink or a Markdown link. The file records must therefore be set in
 * the lookups before a page is rendered. The append forms do the work straight into the page's
 * text, and the string forms wrap them; context() hands the same methods to the renderer as
 * callbacks.
 */
#include "export/export_links.h"

#include "export/export_paths.h"
#include "export/markdown_text.h"

namespace vellumo {
namespace {

// The characters that would end or split a wikilink's alias, and a newline,
// which no link can hold. The stretches between them are appended whole.
void appendAlias(std::string& alias, std::string_view title) {
  // Each harmful character is replaced by one other: "Plan [A|B]" becomes "Plan (A-B)".
  const auto harmful = [](char c) { return c == '|' || c == '[' || c == ']' || c == '\n'; };
  while (!title.empty()) {
    std::size_t stop = 0;
    while (stop < title.size() && !harmful(title[stop])) ++stop;
    alias.append(title.substr(0, stop));
    if (stop == title.size()) return;
    switch (title[stop]) {
      case '|': alias += '-'; break;
      case '[': alias += '('; break;
      case ']': alias += ')'; break;
      default: alias += ' '; break;
    }
    title.remove_prefix(stop + 1);
  }
}

}  // namespace

std::string ExportLinks::wikilink(const ExportLookups& lookups, const ExportPageIndex::Entry& page) {
  std::string link;
  appendWikilink(link, lookups, page);
  return link;
}

void ExportLinks::appendWikilink(std::string& out, const ExportLookups& lookups, const ExportPageIndex::Entry& page) {
  const std::string& title = lookups.titleOf(page);
  const ExportRecord& record = *page.record;
  out += "[[";
  // `out` may already hold the page's text, so the place where the target starts is kept to
  // compare just that part with the title. A title "Plan" in a file "Plan" gives "[[Plan]]", in a
  // file "Plan 2" it gives "[[Plan 2|Plan]]".
  const std::size_t target = out.size();
  if (page.sharesName) {
    ExportLookups::appendTargetPath(out, record);
  } else {
    out += record.name;
  }
  if (std::string_view(out).substr(target) != title) {
    out += '|';
    appendAlias(out, title);
  }
  out += "]]";
}

std::string ExportLinks::forPage(const std::string& pageUid) const {
  std::string link;
  appendForPage(link, pageUid);
  return link;
}

void ExportLinks::appendForPage(std::string& out, const std::string& pageUid) const {
  // The entry may lie in storage that the next target() call overwrites, so it is used up here
  // before another page is looked up.
  const ExportPageIndex::Entry* page = lookups_.target(pageUid);
  if (!page) {
    MarkdownText::appendEscaped(out, lookups_.texts().untitled);
  } else if (!page->record) {
    MarkdownText::appendEscaped(out, lookups_.titleOf(*page));
  } else if (wikilinks_) {
    appendWikilink(out, lookups_, *page);
  } else {
    out += '[';
    MarkdownText::appendEscaped(out, lookups_.titleOf(*page));
    out += "](";
    out += MarkdownText::encodePath(ExportPaths::relative(folder_, ExportLookups::targetPath(*page->record) + ".md"));
    out += ')';
  }
}

std::optional<ExportedAttachment> ExportLinks::attachment(const std::string& attachmentUid) const {
  const std::optional<std::string> path = lookups_.attachmentPath(attachmentUid);
  if (!path) return std::nullopt;
  // "files/a.png" gives the name "a.png"; a path without a slash is the name itself.
  const std::size_t slash = path->rfind('/');
  return ExportedAttachment{slash == std::string::npos ? *path : path->substr(slash + 1),
                            ExportPaths::relative(folder_, *path)};
}

MarkdownRenderContext ExportLinks::context() const {
  return {[this](std::string& out, const std::string& uid) { appendForPage(out, uid); },
          [this](const std::string& id) { return attachment(id); }};
}

}  // namespace vellumo
