// Screens, state holders and flows destroyed while their database read is
// still on the worker: when the read finishes, nothing of theirs is touched.
// Run under the sanitizer build, a touch of freed memory fails the test.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

#include <future>
#include <memory>

#include "pages/page_title_saver.h"
#include "pages/page_view_controller.h"
#include "pages/trash_flows.h"
#include "platform/detached_task.h"
#include "platform/task_scope.h"
#include "platform/timer_source.h"
#include "store/engine/app_database.h"
#include "store/pages/page_reader.h"
#include "store/pages/purge_trash.h"
#include "store/pages/rename_page.h"
#include "store/pages_fixture.h"
#include "store/write/attachment_store.h"
#include "store/write/attachment_sweep.h"
#include "ui_services/ui_action.h"
#include "store/page_fakes.h"

namespace vellumo {
namespace {

class NoHost final : public ActionHost {
 public:
  void notifyError(QObject*, std::optional<std::string>) override {}
};

class NoSweep final : public AttachmentSweep {
 public:
  QCoro::Task<int> sweep() override { co_return 0; }
};

// A view in the shape screens take: it owns its scope and shows what it read.
class TitleLabel final : public QWidget {
 public:
  TitleLabel(PageReader& reader, std::string uid) : reader_(reader), uid_(std::move(uid)) {}
  QCoro::Task<void> refresh() {
    const std::optional<Page> page = co_await scope_.await([&] { return reader_.page(uid_); });
    setWindowTitle(QString::fromStdString(page ? page->title : std::string()));
  }

 private:
  PageReader& reader_;
  std::string uid_;
  TaskScope scope_;
};

class DestroyedMidAwaitTest : public testing::PagesTest {
 public:  // the cases below build their objects from these
  void SetUp() override {
    PagesTest::SetUp();
    rename = std::make_unique<RenamePage>(*pages, *unitOfWork);
    reader = std::make_unique<PageReader>(*db);
    trash = std::make_unique<PageTrash>(*pages, *unitOfWork);
    attachments = std::make_unique<AttachmentStore>(*context);
    purge = std::make_unique<PurgeTrash>(*pages, *context, *attachments, *unitOfWork, clock, schemas,
                                         std::make_shared<NoSweep>());
  }

  // Holds the worker in a job of its own until release() is called, so that
  // every job queued after it waits.
  void holdWorker() {
    release_ = std::promise<void>();
    auto released = release_.get_future().share();
    held_ = db->run([released](SqlSession&) { released.wait(); });
  }
  void release() {
    release_.set_value();
    testing::awaitTask(std::move(held_));
    // A read queued after everything else: when it is back, so are the results
    // of the jobs before it, and the event loop has resumed their awaiters.
    testing::awaitTask(reader->page("none"));
    QCoreApplication::processEvents();
  }

  std::unique_ptr<RenamePage> rename;
  std::unique_ptr<PageReader> reader;
  std::unique_ptr<PageTrash> trash;
  std::unique_ptr<AttachmentStore> attachments;
  testing::RecordingSchemaPurge schemas;
  std::unique_ptr<PurgeTrash> purge;
  NoHost host;

 private:
  std::promise<void> release_;
  QCoro::Task<void> held_;
};

// Awaits `task` for a caller that outlives the object: records how it ended.
QCoro::Task<void> follow(QCoro::Task<void> task, std::string& ending) {
  try {
    co_await std::move(task);
    ending = "finished";
  } catch (const ScopeEnded&) {
    ending = "ended";
  } catch (const std::exception& error) {
    ending = error.what();
  }
}

TEST_F(DestroyedMidAwaitTest, NothingIsTouchedWhenTheReadFinishesAfterItsOwnerWent) {
  const Page page = makePage("Title");
  // Each case starts an await on the held worker and gives the owner back.
  struct Case {
    const char* name;
    std::function<std::shared_ptr<void>(DestroyedMidAwaitTest&, const Page&, std::string&)> start;
    std::string ending;  // how the awaiting caller saw the await end
  };
  const Case cases[] = {
      {"state holder",
       [](DestroyedMidAwaitTest& t, const Page& p, std::string& ending) {
         auto holder = std::make_shared<PageViewController>(p, *t.rename, *t.reader);
         startDetached(follow(holder->send(LinkingPagesRecount{}), ending), "test");
         return std::shared_ptr<void>(holder);
       },
       "ended"},
      {"title saver and its holder",
       [](DestroyedMidAwaitTest& t, const Page& p, std::string& ending) {
         auto holder = std::make_shared<PageViewController>(p, *t.rename, *t.reader);
         auto saver = std::make_shared<PageTitleSaver>(QtTimerSource::instance(), *holder, *t.rename, p.uid);
         saver->send(TitleChanged{"Typed"});
         saver->send(TitleFocusLost{});
         (void)ending;  // the saver started the holder's rename in its own scope: nobody follows it
         // The pair ends its second member first: the saver, then the holder.
         return std::shared_ptr<void>(std::make_shared<std::pair<decltype(holder), decltype(saver)>>(holder, saver));
       },
       ""},
      {"flow",
       [](DestroyedMidAwaitTest& t, const Page&, std::string& ending) {
         auto flows = std::make_shared<TrashFlows>(*t.trash, *t.purge, *t.reader, t.host);
         startDetached(follow(flows->send(TrashEmptyRequested{}), ending), "test");
         return std::shared_ptr<void>(flows);
       },
       "ended"},
      {"view",
       [](DestroyedMidAwaitTest& t, const Page& p, std::string& ending) {
         auto view = std::make_shared<TitleLabel>(*t.reader, p.uid);
         startDetached(follow(view->refresh(), ending), "test");
         return std::shared_ptr<void>(view);
       },
       "ended"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string ending;
    holdWorker();
    std::shared_ptr<void> owner = c.start(*this, page, ending);
    owner.reset();
    release();
    EXPECT_EQ(ending, c.ending);
  }
}

}  // namespace
}  // namespace vellumo
