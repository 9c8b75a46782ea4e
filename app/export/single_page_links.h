// SinglePageLinks: the link texts of the export of one page, which writes
// no other page and no attachment file: links to pages are wikilinks by
// title, and attachments are linked by the name they were imported under.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "export/markdown_render_context.h"
#include "store/pages/page.h"
#include "store/write/attachment_store.h"

namespace vellumo {

class SinglePageLinks {
 public:
  // `pages` are the pages the export knows (links to others read as the
  // untitled text); `attachments` those of the exported page.
  SinglePageLinks(const std::vector<Page>& pages, const std::vector<Attachment>& attachments, std::string untitled);

  // "[[" + the escaped title + "]]": the stored title when its trimmed form
  // is not empty, else the untitled text.
  std::string wikilink(const std::string& pageUid) const;
  // (original name, original name) for an attachment of the page, else none.
  std::optional<ExportedAttachment> attachment(const std::string& attachmentUid) const;
  // The two callbacks above; the context borrows this object.
  MarkdownRenderContext context() const;

 private:
  std::unordered_map<std::string, std::string> titles_;
  std::unordered_map<std::string, std::string> attachmentNames_;
  std::string untitled_;
};

}  // namespace vellumo
