/*
 * Checks what may leave the device: events are sent if their hint carries an ErrorReport, and then
 * stripped of personal data. fullEvent() fills an event with things that must go next to things
 * that must stay, and the tests compare what comes out of beforeSend. Traces and their spans pass
 * by name, and breadcrumbs pass if they bear the app's own mark and look like codes rather than
 * free text.
 */
#include "diagnostics/crash_report_scrubber.h"

#include <gtest/gtest.h>

#include "diagnostics/breadcrumb_filter.h"
#include "diagnostics/error_report.h"

namespace vellumo {
namespace {

using crash_report::Breadcrumb;
using crash_report::CrashEvent;
using crash_report::EventHint;

// Builds a breadcrumb that by default carries the source mark the filter asks for; pass false for
// one that came from elsewhere.
Breadcrumb crumb(std::optional<std::string> category, std::optional<std::string> message, bool ours = true) {
  Breadcrumb b;
  b.category = std::move(category);
  b.message = std::move(message);
  if (ours) b.data = {{"source", "vellumo"}};
  return b;
}

// The value must be stored as an ErrorReport: the same key holding a string is turned away in the
// first test below.
EventHint hintWith(const ErrorReport& report) {
  EventHint hint;
  hint.values["vellumo.report"] = report;
  return hint;
}

// When the event types gain a field that could hold personal data, fill it here and check it
// below, or the scrubbing of that field goes untested.
CrashEvent fullEvent() {
  CrashEvent e;
  e.message = "Cannot open /home/anna/secret.txt";
  e.serverName = "annas-laptop";
  e.request = nlohmann::json{{"url", "x"}};
  e.modules = std::map<std::string, std::string>{{"m", "1"}};
  e.culprit = "c";
  e.extra = {{"k", "v"}};
  e.transaction = "page";
  crash_report::ExceptionValue ex;
  ex.type = "std::runtime_error";
  ex.value = "Cannot open /home/anna/secret.txt";
  ex.module = "libfoo";
  // The three paths use a macOS, a Linux and a Windows home folder, so one frame covers each form
  // in absPath, filename and package.
  ex.frames.push_back({"f", "/Users/anna/src/a.cpp", "/home/anna/src/a.cpp", "C:\\Users\\anna\\lib\\x.dll", {}, {}});
  e.exceptions.push_back(ex);
  crash_report::ThreadValue thread;
  thread.frames.push_back({"g", "/home/bob/b.cpp", {}, {}, {}, {}});
  e.threads.push_back(thread);
  e.debugImages.push_back({"elf", "/home/anna/lib/libv.so", "/Users/anna/lib/libv.debug", {}, {}});
  // Mixes contexts that stay whole, contexts that lose a key, such as the device name and the
  // timezone, and two that go entirely, browser and gpu.
  e.contexts = {{"app", {{"app_version", "1"}, {"device_app_hash", "h"}}},
                {"os", {{"name", "Linux"}}},
                {"device", {{"arch", "x86_64"}, {"name", "annas-laptop"}}},
                {"culture", {{"locale", "de_DE"}, {"timezone", "Europe/Berlin"}}},
                {"trace", {{"trace_id", "t"}}},
                {"qt", {{"type", "runtime"}, {"name", "Qt"}}},
                {"runtimes", nlohmann::json::array({{{"type", "runtime"}}})},
                {"browser", {{"name", "x"}}},
                {"gpu", {{"name", "y"}}}};
  e.user = crash_report::ReportUser{"id-1", "anna@example.org", "anna", "10.0.0.1"};
  e.tags = {{"platform", "linux"}, {"hostname", "annas-laptop"}, {"lock_on", "no"}};
  e.breadcrumbs = {crumb("sync", "cycle_done"), crumb("navigation", "/page/secret", false)};
  return e;
}

TEST(CrashReportScrubberTest, EventsWithoutOurReportNeverLeave) {
  EXPECT_FALSE(CrashReportScrubber::beforeSend(fullEvent(), {}));
  EventHint wrong;
  // The key is right but the type is wrong, which must count as no report instead of throwing.
  wrong.values["vellumo.report"] = std::string("not a report");
  EXPECT_FALSE(CrashReportScrubber::beforeSend(fullEvent(), wrong));
}

TEST(CrashReportScrubberTest, OurReportLeavesStrippedOfPersonalFields) {
  // Type and code of this report replace those of the exception, whose own text contains a path:
  // "Cannot open ..." becomes "fs:13".
  const ErrorReport report{"platform", "vellumo::FileSystemError", "fs:13", "", true};
  const auto sent = CrashReportScrubber::beforeSend(fullEvent(), hintWith(report));
  ASSERT_TRUE(sent);
  EXPECT_FALSE(sent->message || sent->serverName || sent->request || sent->modules || sent->culprit);
  EXPECT_TRUE(sent->extra.empty());
  EXPECT_FALSE(sent->transaction);
  const auto& ex = sent->exceptions.at(0);
  EXPECT_EQ(ex.type, "vellumo::FileSystemError");
  EXPECT_EQ(ex.value, "fs:13");
  EXPECT_FALSE(ex.module);
  EXPECT_EQ(ex.frames[0].absPath, "~/src/a.cpp");
  EXPECT_EQ(ex.frames[0].filename, "~/src/a.cpp");
  // The home prefix turns into "~/" with a forward slash, while the backslashes after it stay as
  // they were.
  EXPECT_EQ(ex.frames[0].package, "~/lib\\x.dll");
  EXPECT_EQ(sent->threads[0].frames[0].absPath, "~/b.cpp");
  EXPECT_EQ(sent->debugImages[0].codeFile, "~/lib/libv.so");
  EXPECT_EQ(sent->debugImages[0].debugFile, "~/lib/libv.debug");

  std::vector<std::string> contexts;
  for (const auto& [name, value] : sent->contexts) contexts.push_back(name);
  // The names are compared in alphabetical order, the order in which the contexts are iterated,
  // not the order in which fullEvent() adds them.
  EXPECT_EQ(contexts, (std::vector<std::string>{"app", "culture", "device", "os", "qt", "runtimes", "trace"}));
  EXPECT_EQ(sent->contexts.at("device"), nlohmann::json({{"arch", "x86_64"}}));
  EXPECT_EQ(sent->contexts.at("app"), nlohmann::json({{"app_version", "1"}}));
  EXPECT_EQ(sent->contexts.at("culture"), nlohmann::json({{"locale", "de_DE"}}));

  ASSERT_TRUE(sent->user);
  EXPECT_EQ(sent->user->id, "id-1");
  EXPECT_FALSE(sent->user->email || sent->user->username || sent->user->ipAddress);
  // Of the three tags hostname is removed, since it names the machine.
  EXPECT_EQ(sent->tags, (std::map<std::string, std::string>{{"lock_on", "no"}, {"platform", "linux"}}));
  // The navigation breadcrumb lacks the source mark, so it is filtered out again here, even though
  // it was already attached to the event.
  ASSERT_EQ(sent->breadcrumbs.size(), 1u);
  EXPECT_EQ(sent->breadcrumbs[0].category, "sync");

  // An absent code leaves no value; a user without id leaves no user.
  auto noId = fullEvent();
  noId.user = crash_report::ReportUser{{}, "anna@example.org", {}, {}};
  const auto plain = CrashReportScrubber::beforeSend(noId, hintWith(ErrorReport{"ui", "T", {}, "", false}));
  // The original exception text must not show through when the report has no code.
  EXPECT_FALSE(plain->exceptions[0].value);
  // Once email is stripped nothing would identify this user, so the whole user goes instead of an
  // empty one being sent.
  EXPECT_FALSE(plain->user);
}

TEST(CrashReportScrubberTest, HomeFoldersBecomeTilde) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/Users/anna/Projects/x.cpp", "~/Projects/x.cpp"},
      {"/home/anna/.local/lib/libvellumo-app.so", "~/.local/lib/libvellumo-app.so"},
      {"C:\\Users\\anna\\AppData\\x.dll", "~/AppData\\x.dll"},
      {"/usr/lib/libQt6Core.so.6", "/usr/lib/libQt6Core.so.6"},
      {"/home/anna", "/home/anna"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(CrashReportScrubber::scrubPath(in), out);
}

TEST(CrashReportScrubberTest, OnlyOurTracesAndSegmentsLeave) {
  CrashEvent trace;
  trace.kind = CrashEvent::Kind::transaction;
  // An unknown name stops the whole trace, whatever its spans are.
  trace.transaction = "ui.load";
  EXPECT_FALSE(CrashReportScrubber::beforeSendTransaction(trace));

  trace.transaction = "page_open";
  trace.message = "x";
  trace.tags = {{"hostname", "h"}};
  // The middle span is dropped while its neighbours stay in order, so a trace is thinned out
  // rather than refused for a foreign span.
  trace.spans = {{"1", "0", "t", "blocks_load", "manual", {}, {}, {}, {}},
                 {"2", "0", "t", "http.client", "auto", {}, {}, {}, {}},
                 {"3", "0", "t", "fts_query", "manual", {}, {}, {}, {}}};
  const auto sent = CrashReportScrubber::beforeSendTransaction(trace);
  ASSERT_TRUE(sent);
  ASSERT_EQ(sent->spans.size(), 2u);
  EXPECT_EQ(sent->spans[0].operation, "blocks_load");
  EXPECT_EQ(sent->spans[1].operation, "fts_query");
  EXPECT_FALSE(sent->message);
  EXPECT_TRUE(sent->tags.empty());
  // Together with page_open above, these are the trace names checked as allowed; a new trace needs
  // its name let through by the scrubber or it will not be sent.
  for (const char* name : {"app_start", "search_query", "sync_cycle", "backup_create", "map_layout"}) {
    trace.transaction = name;
    EXPECT_TRUE(CrashReportScrubber::beforeSendTransaction(trace)) << name;
  }
}

TEST(BreadcrumbFilterTest, OnlyCodeLikeBreadcrumbsOfOursPass) {
  // These sit exactly on the length limits, and the table adds one character to each: 80 passes
  // and 81 fails for a category or message word, 40 passes and 41 fails for the value after "fs:".
  const std::string word80(80, 'a');
  const std::string value40(40, 'v');
  struct Case {
    std::optional<std::string> category, message;
    bool ours, passes;
  };
  // A message may be one word, optionally followed by one blank and a lower-case prefix with a
  // value, as in "wipe_failed fs:13". Slashes, double blanks, a third word, a capital in the
  // prefix and non-ASCII letters fail. The trailing newline has its own row because an end-of-text
  // match in a pattern can overlook it.
  const std::vector<Case> cases = {
      {"sync", "cycle_done", true, true},
      {"sync", "wipe_failed fs:13", true, true},
      {"sync", "x fs:a_b?.-", true, true},
      {"a:b.c-d<e>$", "sqlite:5", true, true},
      {"sync", "cycle_done", false, false},
      {std::nullopt, "cycle_done", true, false},
      {"sync", std::nullopt, true, false},
      {"sync", "/home/anna/notes.txt", true, false},
      {"sync", "two  blanks", true, false},
      {"sync", "a fs:1 b", true, false},
      {"sync", "a Fs:1", true, false},
      {"sync", word80, true, true},
      {"sync", word80 + "a", true, false},
      {"sync", "a fs:" + value40, true, true},
      {"sync", "a fs:" + value40 + "v", true, false},
      {word80, "x", true, true},
      {word80 + "a", "x", true, false},
      {"sync", "cycle_done\n", true, false},
      {"sync", "naïve", true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BreadcrumbFilter::passes(crumb(c.category, c.message, c.ours)), c.passes)
        << c.category.value_or("-") << " / " << c.message.value_or("-");
  }
  auto other = crumb("sync", "x");
  // A source is present but has another value, so the filter must compare the value and not just
  // look for the key.
  other.data = {{"source", "client"}};
  EXPECT_FALSE(BreadcrumbFilter::beforeBreadcrumb(other));
}

}  // namespace
}  // namespace vellumo
