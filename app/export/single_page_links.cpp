/*
 * Answers the Markdown writer's questions about links from two look-up tables filled at
 * construction, one of page titles and one of attachment names. context() wraps the two look-ups
 * as callbacks for the writer.
 */
#include "export/single_page_links.h"

#include "export/export_spaces.h"
#include "export/markdown_text.h"

namespace vellumo {

SinglePageLinks::SinglePageLinks(const std::vector<Page>& pages, const std::vector<Attachment>& attachments,
                                 std::string untitled)
    : untitled_(std::move(untitled)) {
  for (const Page& page : pages) titles_.emplace(page.uid, page.title);
  for (const Attachment& attachment : attachments) attachmentNames_.emplace(attachment.uid, attachment.originalName);
}

std::string SinglePageLinks::wikilink(const std::string& pageUid) const {
  const auto found = titles_.find(pageUid);
  // A page not in the list and one with a blank title both show the untitled text. Trimming serves
  // only this test: a title such as " Plan " is written with its blanks.
  const bool titled = found != titles_.end() && !ExportSpaces::trim(found->second).empty();
  return "[[" + MarkdownText::escape(titled ? found->second : untitled_) + "]]";
}

std::optional<ExportedAttachment> SinglePageLinks::attachment(const std::string& attachmentUid) const {
  const auto found = attachmentNames_.find(attachmentUid);
  if (found == attachmentNames_.end()) return std::nullopt;
  // The original name serves as both the shown name and the link path, with no folder before it.
  return ExportedAttachment{found->second, found->second};
}

MarkdownRenderContext SinglePageLinks::context() const {
  // Both callbacks hold a pointer to this object, so it must outlive the context and stay where it
  // is.
  return {[this](std::string& out, const std::string& uid) { out += wikilink(uid); },
          [this](const std::string& id) { return attachment(id); }};
}

}  // namespace vellumo
