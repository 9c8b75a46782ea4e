// InlineQueryDetector: the "/" command or "[[" page link being typed.
//
// After every change of the page or its selection, detect() looks at the
// text before a collapsed caret in a text block that is not code: "[[" and
// up to 60 characters (no brackets, no line break) is a page-link query;
// else "/" at the block's start or after white space and up to 30
// characters (no white space, no "/") is a slash query. Offsets are
// document offsets (a placeholder takes one position).
//
// dismiss() (Escape in a menu) remembers the node and start of the active
// query: that trigger gives no query until the detector once finds none.
#pragma once

#include <optional>
#include <utility>

#include <QString>

#include "editor/document/editor_document.h"
#include "editor/engine/change_stream.h"
#include "editor/engine/editor_format_state.h"

namespace vellumo {

class InlineQueryDetector {
 public:
  static constexpr int kMaxSlashQuery = 30;
  static constexpr int kMaxLinkQuery = 60;

  // Detects and publishes the active query when it changed.
  void react(const EditorDocument& document);
  std::optional<InlineQuery> detect(const EditorDocument& document);
  void dismiss();

  const std::optional<InlineQuery>& active() const { return active_; }
  // Sets the active query (a menu that consumed its query sets none).
  void setActive(std::optional<InlineQuery> query);
  const std::optional<std::pair<QString, int>>& dismissed() const { return dismissed_; }
  ChangeStream<std::optional<InlineQuery>>& changes() { return changes_; }

 private:
  std::optional<InlineQuery> active_;
  std::optional<std::pair<QString, int>> dismissed_;
  ChangeStream<std::optional<InlineQuery>> changes_;
};

}  // namespace vellumo
