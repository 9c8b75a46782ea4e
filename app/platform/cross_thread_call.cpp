#include "platform/cross_thread_call.h"

#include <QRunnable>
#include <QThreadPool>

#include "platform/background_pool.h"
#include "platform/thread_sanitizer.h"

namespace vellumo {
namespace {

// A runnable whose hand-over to the pool's thread ThreadSanitizer sees:
// what the queuing thread wrote before comes before the run.
class PoolRunnable : public QRunnable {
 public:
  explicit PoolRunnable(std::function<void()> work) : work_(std::move(work)) {}
  // Deleted by the pool after the run, or unrun when the pool is cleared.
  ~PoolRunnable() override { VELLUMO_TAKEN_OVER(this); }
  PoolRunnable(const PoolRunnable&) = delete;
  PoolRunnable& operator=(const PoolRunnable&) = delete;

  void run() override {
    VELLUMO_TAKEN_OVER(this);
    work_();
  }

 private:
  std::function<void()> work_;
};

}  // namespace

void startOn(QThreadPool& pool, std::function<void()> runnable) {
  auto* handed = new PoolRunnable(std::move(runnable));
  VELLUMO_HANDED_OVER(handed);
  pool.start(handed);
}

void startOnPool(std::function<void()> runnable) { startOn(backgroundPool(), std::move(runnable)); }

}  // namespace vellumo
