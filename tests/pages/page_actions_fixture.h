// The page actions' fixture: the actions over a real database, with
// recording stand-ins for the notices, the error notice and the clipboard.
#pragma once

#include "pages/page_actions.h"
#include "store/collections/collection_repository.h"
#include "store/duplicate/duplicate_page.h"
#include "store/page_fakes.h"
#include "store/pages/create_collection_page.h"
#include "store/pages/entry_from_template.h"
#include "store/pages/page_reader.h"
#include "store/pages/pinned_pages.h"
#include "store/pages/place_pages.h"
#include "store/pages/set_full_width.h"
#include "store/pages_fixture.h"
#include "ui_services/ui_action.h"

namespace vellumo::testing {

// Gives tests a PageActions that writes through the real services to a test database, while what
// the user would see is only recorded. SetUp builds the services in order of dependence and then
// the actions on top of them. A test makes pages, awaits an action, and compares the reloaded
// pages with the recorded notices, errors, clipboard text and opened pages.
class RecordingHost final : public ActionHost {
 public:
  void notifyError(QObject*, std::optional<std::string> text) override { errors.push_back(text); }
  std::vector<std::optional<std::string>> errors;
};

// Keeps whole notices, including their undo, so a test can run the undo later as if the user had
// clicked it.
class RecordingNotices final : public PageNoticeSink {
 public:
  void show(QObject*, PageNotice notice) override { shown.push_back(std::move(notice)); }
  std::vector<PageNotice> shown;
};

class RecordingClipboard final : public TextClipboard {
 public:
  // Holds only the latest text; a second copy replaces the first.
  void setText(const std::string& copied) override { text = copied; }
  std::string text;
};

// The placeholders are filled by the actions: with copyTitle, "Plan" becomes "Plan (copy)". The
// texts for moving are not set here; the move tests add them to this set.
inline PageActionTexts englishTexts() {
  return {.titles = {.topLevel = "Pages", .untitled = "Untitled"},
          .inTrash = "In the Trash",
          .staysInTrash = "The page stays there for 30 days.",
          .restored = "Page restored",
          .backIn = "It's back in {place}.",
          .archived = "Page archived",
          .unarchived = "Page unarchived",
          .pinned = "Pinned",
          .unpinned = "Unpinned",
          .copyCreated = "Copy created",
          .copyTitle = "{title} (copy)",
          .templateSaved = "Template saved",
          .templateSavedHint = "Use it from New entry.",
          .linkCopied = "Link copied",
          .linkCopiedHint = "Paste it on a page to create the mention."};
}

class PageActionsTest : public PagesTest {
 protected:
  // The order matters: the duplicator dereferences `collections`, and `templates` dereferences the
  // duplicator, so each must exist before the next is made.
  void SetUp() override {
    PagesTest::SetUp();
    collections = std::make_unique<CollectionRepository>(*context, *stamps);
    createPage = std::make_unique<CreatePage>(*pages, *unitOfWork);
    createCollection = std::make_unique<CreateCollectionPage>(*pages, *unitOfWork, views);
    archive = std::make_unique<ArchivePages>(*pages, *unitOfWork);
    trash = std::make_unique<PageTrash>(*pages, *unitOfWork);
    pin = std::make_unique<SetPinned>(*pages, *unitOfWork);
    fullWidth = std::make_unique<SetFullWidth>(*pages, *unitOfWork);
    duplicator = std::make_unique<DuplicatePage>(*context, *pages, *collections, *unitOfWork, *stamps);
    place = std::make_unique<PlacePages>(*pages, *unitOfWork);
    reorderPinned = std::make_unique<ReorderPinnedPages>(*pages, *unitOfWork);
    reader = std::make_unique<PageReader>(*db);
    templates = std::make_unique<EntryFromTemplate>(*pages, *unitOfWork, *duplicator);
    // No mover is passed, so fixtures that test moving build their own actions.
    actions = std::make_unique<PageActions>(
        PageActionServices{*createPage, *createCollection, *archive, *trash, *pin, *fullWidth, *duplicator, *place,
                           *reorderPinned, *reader, *templates, host, notices, clipboard},
        englishTexts());
    // Records openings instead of showing a page. Tests that set their own hooks pass an openPage
    // again when they still need this record.
    actions->setHooks({.openPage = [this](const Page& page, bool justCreated) {
      opened.emplace_back(page.uid, justCreated);
    }});
  }
  std::vector<std::string> noticeTexts() const {
    std::vector<std::string> texts;
    for (const PageNotice& notice : notices.shown) texts.push_back(notice.text);
    return texts;
  }
  // Needs a last notice that carries an undo, since back() must not be called on an empty vector.
  // Answers what the undo itself answers.
  bool undoLast() { return awaitTask(notices.shown.back().undo()); }
  // The list includes trashed and archived children, which the reordering test needs to see that
  // hidden pages keep their slots.
  std::vector<std::string> childTitles(const std::optional<std::string>& parent) {
    return run([parent](SqlSession& s) {
      std::vector<std::string> titles;
      for (const Page& page : PageStore::pagesChildren(s, parent, true)) titles.push_back(page.title);
      return titles;
    });
  }

  FakeViewAdder views;
  std::unique_ptr<CollectionRepository> collections;
  std::unique_ptr<CreatePage> createPage;
  std::unique_ptr<CreateCollectionPage> createCollection;
  std::unique_ptr<ArchivePages> archive;
  std::unique_ptr<PageTrash> trash;
  std::unique_ptr<SetPinned> pin;
  std::unique_ptr<SetFullWidth> fullWidth;
  std::unique_ptr<DuplicatePage> duplicator;
  std::unique_ptr<PlacePages> place;
  std::unique_ptr<ReorderPinnedPages> reorderPinned;
  std::unique_ptr<PageReader> reader;
  std::unique_ptr<EntryFromTemplate> templates;
  RecordingHost host;
  RecordingNotices notices;
  RecordingClipboard clipboard;
  // Declared after the services and recorders it works with, so it is destroyed before them.
  std::unique_ptr<PageActions> actions;
  // The uid of each opened page and whether it was opened as just created.
  std::vector<std::pair<std::string, bool>> opened;
  // Stands for the widget that started an action. It lives as long as the fixture, so notices have
  // somewhere to go.
  QObject view;
};

}  // namespace vellumo::testing
