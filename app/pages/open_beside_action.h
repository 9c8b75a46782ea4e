// Opening a page beside the current tab (an Alt-click on a page row): the
// tab opens when the workspace has room for it, otherwise an info notice
// says why not and nothing else changes.
#pragma once

#include <QtCore/QObject>

#include <functional>
#include <string>

#include "pages/open_beside.h"
#include "store/pages/page.h"

namespace vellumo {

class PageNoticeSink;

struct OpenBesideTexts {
  std::string noRoomBeside;    // "There's no room for another page"
  std::string onlyBesidePage;  // "Only beside a page or collection"
};

struct OpenBesideAction {
  // `openUnlessShown` opens the page beside the active pane unless a pane
  // already shows it; without one (no navigator) nothing happens. Answers
  // whether the page was handed on.
  static bool run(const Page& page, const BesideWorkspace& workspace,
                  const std::function<void(const Page&)>& openUnlessShown, PageNoticeSink& notices, QObject* view,
                  const OpenBesideTexts& texts);
};

}  // namespace vellumo
