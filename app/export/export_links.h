// ExportLinks: how the workspace export writes a link to another page and
// to an attachment from the page file in a given folder, as wikilinks
// ("[[name|title]]") or as standard Markdown links with relative paths.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "export/export_lookups.h"
#include "export/markdown_render_context.h"

namespace vellumo {

class ExportLinks {
 public:
  ExportLinks(const ExportLinks&) = delete;
  ExportLinks& operator=(const ExportLinks&) = delete;
  // Borrows `lookups`, which must outlive this object. `folder` is the
  // export folder of the page being written.
  ExportLinks(const ExportLookups& lookups, std::string folder, bool wikilinks)
      : lookups_(lookups), folder_(std::move(folder)), wikilinks_(wikilinks) {}

  // "[[target]]" when the target is the page's title, else
  // "[[target|alias]]". The target is the bare file name unless several
  // exported pages bear that name (in lower case); then it is the record's
  // path under the root without extension. The alias is the title with
  // "|", "[", "]" and newlines made harmless. The page must have a record.
  static std::string wikilink(const ExportLookups& lookups, const ExportPageIndex::Entry& page);
  // The same appended to `out`.
  static void appendWikilink(std::string& out, const ExportLookups& lookups, const ExportPageIndex::Entry& page);

  // The link to a page from this page's file. A page outside the export
  // reads as the untitled text and one without a file as its title, both
  // escaped and without a link.
  std::string forPage(const std::string& pageUid) const;
  // The same appended to `out`: the linkFor of the workspace export.
  void appendForPage(std::string& out, const std::string& pageUid) const;
  // The attachmentFor of the workspace export: the exported file's name and
  // its path from this page's folder, or none when it has no file.
  std::optional<ExportedAttachment> attachment(const std::string& attachmentUid) const;
  // The two callbacks above; the context borrows this object.
  MarkdownRenderContext context() const;

 private:
  const ExportLookups& lookups_;
  std::string folder_;
  bool wikilinks_;
};

}  // namespace vellumo
