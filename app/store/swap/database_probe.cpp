#include "store/swap/database_probe.h"

#include <exception>

#include "store/engine/app_database.h"

namespace vellumo {
namespace {

constexpr const char* kProbeSelect = "SELECT 1";

}  // namespace

QCoro::Task<void> DatabaseProbe::check(std::filesystem::path file) {
  auto database = AppDatabase::openInBackground(std::move(file));
  std::exception_ptr failure;
  try {
    auto probe = database->run([](SqlSession& session) { session.select(kProbeSelect); });
    co_await std::move(probe);
  } catch (...) {
    failure = std::current_exception();
  }
  // Closed in both cases, so the file is free for whoever looks at it next;
  // a refused close matters less than the open's own failure.
  try {
    auto close = database->closeQuietly();
    co_await std::move(close);
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace vellumo
