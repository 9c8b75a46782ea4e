// The database worker's own thread and its lifetime.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include <QCoreApplication>
#include <QEvent>

#include "store/engine/database_worker.h"

namespace vellumo {
namespace {

// Sets its promise when it is destroyed: after the worker it is held with.
struct Signal {
  std::promise<void> gone;
  ~Signal() { gone.set_value(); }
};

// Members go in reverse order: the worker first, then the signal.
struct LastOwner {
  std::shared_ptr<Signal> signal;
  std::shared_ptr<DatabaseWorker> worker;
};

TEST(DatabaseWorkerTest, ALastOwnerLettingGoOnTheWorkersOwnThreadEndsItCleanly) {
  // Run under AddressSanitizer, a loop that read the freed worker after its
  // job would be reported here.
  for (int round = 0; round < 20; ++round) {
    auto worker = DatabaseWorker::start([]() -> std::unique_ptr<SqliteConnection> { return nullptr; });
    auto signal = std::make_shared<Signal>();
    std::future<void> released = signal->gone.get_future();
    auto owner = std::make_shared<LastOwner>(LastOwner{std::move(signal), worker});
    std::promise<void> ran;
    worker->submit([owner = std::move(owner), &ran]() mutable { ran.set_value(); });
    worker.reset();  // the queued job now holds the only reference
    ran.get_future().wait();
    ASSERT_EQ(released.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // Gives the detached thread the moment it needs to leave its loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The worker's home object is handed back to this thread for deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace
}  // namespace vellumo
