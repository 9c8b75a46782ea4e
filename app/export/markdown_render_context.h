// MarkdownRenderContext: what the Markdown writer asks of the export that
// calls it: the text of a link to a page and the file an attachment was
// exported as. The two exports answer these differently (see ExportLinks and
// SinglePageLinks).
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace vellumo {

struct ExportedAttachment {
  std::string name;  // the file name to show
  std::string path;  // the path to link to, unencoded
  friend bool operator==(const ExportedAttachment&, const ExportedAttachment&) = default;
};

struct MarkdownRenderContext {
  // Appends to `out` the complete Markdown that stands for a link to the
  // page with this uid; it is written as given, without further escaping.
  // The link goes straight into the text being written: a page's many
  // mentions make no text of their own each.
  std::function<void(std::string& out, const std::string& pageUid)> linkFor;
  // The exported file of the attachment with this id, or none when it has
  // none (the link is then left empty or out).
  std::function<std::optional<ExportedAttachment>(const std::string& attachmentId)> attachmentFor;
};

}  // namespace vellumo
