// FakeCrashReportClient: a crash-report client that records every call, and
// can be told to fail, for the tests of the telemetry code.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/crash_report/crash_report_client.h"

namespace vellumo::testing {

// A span that records calls instead of sending them. It must be owned by a shared_ptr: startChild
// on an inactive span returns shared_from_this(), which throws std::bad_weak_ptr for an object on
// the stack.
class FakeClientSpan final : public crash_report::ClientSpan,
                             public std::enable_shared_from_this<FakeClientSpan> {
 public:
  FakeClientSpan(std::string name, std::vector<std::string>* finishOrder, bool inactive = false)
      : operation(std::move(name)), finishOrder_(finishOrder), inactive_(inactive) {}

  std::string operation;
  nlohmann::json data = nlohmann::json::object();
  std::optional<crash_report::SpanStatus> status;
  // A count and not a flag, so that a test can tell a second finish from the first.
  int finishCount = 0;
  std::vector<std::shared_ptr<FakeClientSpan>> children;
  bool failChild = false, failFinish = false;

  bool isInactive() const override { return inactive_; }
  std::shared_ptr<ClientSpan> startChild(const std::string& op) override {
    if (failChild) throw std::runtime_error("child failed");
    // Children of an inactive span are the span itself, so finishing such a child raises this same
    // finishCount and children stays empty.
    if (inactive_) return shared_from_this();
    // The child gets the same list as its parent, so one list shows the order across the whole
    // tree.
    children.push_back(std::make_shared<FakeClientSpan>(op, finishOrder_));
    return children.back();
  }
  void setData(const std::string& key, const nlohmann::json& value) override { data[key] = value; }
  void finish(crash_report::SpanStatus s) override {
    // Throws before anything changes: a failed finish leaves the count, the status and the finish
    // order as they were.
    if (failFinish) throw std::runtime_error("finish failed");
    ++finishCount;
    status = s;
    if (finishOrder_) finishOrder_->push_back(operation);
  }
  bool isFinished() const override { return finishCount > 0; }

 private:
  // Not owned, and null when no order is wanted. The list has to outlive each finish() call.
  std::vector<std::string>* finishOrder_;
  bool inactive_;
};

class FakeCrashReportClient final : public crash_report::CrashReportClient {
 public:
  int starts = 0, closes = 0;
  bool running = false;
  std::optional<crash_report::CrashReportClientOptions> lastOptions;
  crash_report::ClientScope scope;
  int scopeUpdates = 0;
  std::vector<crash_report::Breadcrumb> breadcrumbs;
  std::vector<std::pair<crash_report::CrashEvent, crash_report::EventHint>> events;
  std::vector<std::shared_ptr<FakeClientSpan>> transactions;
  std::vector<std::string> finishOrder;
  bool failStart = false, failScope = false, failBreadcrumb = false, failCapture = false, failTransaction = false;
  // Runs at the start of start(), as a client's own set-up would.
  std::function<void()> duringStart;

  void start(crash_report::CrashReportClientOptions options) override {
    // Runs before the failure check and before running is set, so on a first start the hook still
    // sees isRunning() as false.
    if (duringStart) duringStart();
    if (failStart) throw std::runtime_error("start failed");
    ++starts;
    running = true;
    lastOptions = std::move(options);
  }
  void close() override {
    ++closes;
    running = false;
    // Only the scope is reset. Events, breadcrumbs, transactions and lastOptions stay readable
    // after close().
    scope = {};
  }
  bool isRunning() const override { return running; }
  std::filesystem::path storePath() const override {
    return running && lastOptions ? lastOptions->storePath : std::filesystem::path();
  }
  void configureScope(const std::function<void(crash_report::ClientScope&)>& update) override {
    if (failScope) throw std::runtime_error("scope failed");
    // Counted before the callback runs, so an update that throws is counted too, while one refused
    // by failScope is not.
    ++scopeUpdates;
    update(scope);
  }
  void addBreadcrumb(crash_report::Breadcrumb breadcrumb) override {
    if (failBreadcrumb) throw std::runtime_error("breadcrumb failed");
    breadcrumbs.push_back(std::move(breadcrumb));
  }
  std::optional<std::string> captureEvent(crash_report::CrashEvent event,
                                          const crash_report::EventHint& hint) override {
    if (failCapture) throw std::runtime_error("capture failed");
    events.emplace_back(std::move(event), hint);
    return "id";
  }
  std::shared_ptr<crash_report::ClientSpan> startTransaction(const std::string& name, const std::string& operation,
                                                             const std::string& origin) override {
    if (failTransaction) throw std::runtime_error("transaction failed");
    // The transaction's name goes into the span's operation field and the real operation into
    // data["op"]. finishOrder therefore lists names for transactions and operations for their
    // children.
    auto span = std::make_shared<FakeClientSpan>(name, &finishOrder);
    span->data["op"] = operation;
    span->data["origin"] = origin;
    transactions.push_back(span);
    return span;
  }
};

}  // namespace vellumo::testing
