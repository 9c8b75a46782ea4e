/*
 * Runs a search through the repository, either whole or one page at a time, and turns any
 * exception from it into a log record and a SearchException.
 */
#include "search/search_pages.h"

#include "log/diagnostic_log.h"
#include "log/stack_trace.h"

namespace vellumo {

namespace {

[[noreturn]] void failed(std::exception_ptr error) {
  DiagnosticLog::record("search", error, StackTrace::capture(1));
  throw SearchException();
}

}  // namespace

QCoro::Task<std::vector<SearchResult>> SearchPages::call(QString raw, SearchFilters filters) {
  std::exception_ptr error;
  try {
    SearchPage found = co_await repository_.search(std::move(raw), std::move(filters));
    co_return std::move(found.results);
  } catch (...) {
    error = std::current_exception();
  }
  // Reached only through the catch above, since success has already returned; failed() always
  // throws, so the coroutine never runs off its end.
  failed(error);
}

QCoro::Task<SearchPage> SearchPages::page(QString raw, SearchFilters filters, int offset) {
  std::exception_ptr error;
  try {
    SearchPage found = co_await repository_.search(std::move(raw), std::move(filters), offset, kPageSize);
    co_return found;
  } catch (...) {
    error = std::current_exception();
  }
  failed(error);
}

}  // namespace vellumo
