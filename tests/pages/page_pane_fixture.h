// Page panes over a real database: the open-editor cache of the page
// editor tests, a page view holder per pane, and a set of open tables of
// contents and preferences of the test's own.
#pragma once

#include <memory>
#include <string>

#include "page_editor_fixture.h"
#include "pages/toc_open_pages.h"
#include "pages/ui/page_pane.h"
#include "store/pages/page_reader.h"
#include "store/pages/rename_page.h"
#include "support/fake_preference_store.h"

namespace vellumo::testing {

class PagePaneFixture : public PageEditorTest {
 protected:
  void SetUp() override {
    PageEditorTest::SetUp();
    rename = std::make_shared<RenamePage>(*pages, *unitOfWork);
    reader = std::make_unique<PageReader>(*db);
  }

  PagePaneDeps deps(const std::string& pageUid) {
    PagePaneDeps d;
    d.cache = std::shared_ptr<OpenEditorCache>(std::shared_ptr<void>(), cache.get());
    d.view = std::make_shared<PageViewController>(pageUid, *rename, *reader, *db);
    d.rename = rename;
    d.prefs = prefs;
    d.tocPages = &tocPages;
    d.timers = &timers;
    d.clock = &clock;
    return d;
  }
  // Waits until the pane shows its page, or the view of a page that is gone.
  void waitForBody(PagePane& pane) {
    waitUntil([&] {
      return pane.screen() != nullptr || pane.findChild<QWidget*>(QStringLiteral("page-not-found"))->isVisible();
    });
  }

  std::shared_ptr<RenamePage> rename;
  std::unique_ptr<PageReader> reader;
  std::shared_ptr<FakePreferenceStore> prefs = std::make_shared<FakePreferenceStore>();
  TocOpenPages tocPages;
};

}  // namespace vellumo::testing
