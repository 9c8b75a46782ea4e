// The error hooks, with the program's own application object: exceptions out
// of event handlers and failures of detached tasks are logged and reported,
// and the program goes on.
#include "startup/error_hooks.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEvent>
#include <fstream>
#include <qcorotimer.h>

#include "log/app_folders.h"
#include "log/diagnostic_log.h"
#include "log/file_log_sink.h"
#include "platform/detached_task.h"
#include "startup/ui/vellumo_application.h"
#include "support/temp_folder.h"

namespace vellumo {
namespace {

// One report from the hook, copied into plain values so a test can compare it after the exception
// pointer is gone.
struct Reported {
  std::string area;
  std::string what;
  bool hasStack = false;
  bool fatal = false;
};

class ErrorHooksTest : public ::testing::Test {
 protected:
  // The hooks and the log sink are set through static calls, so they outlast a test unless taken
  // off. The callback writes to this fixture through `this`, which is why TearDown uninstalls it
  // before the fixture is destroyed.
  void SetUp() override {
    sink = std::make_shared<FileLogSink>(std::make_shared<AppFolders>(temp.path()));
    DiagnosticLog::attachSink(sink);
    ErrorHooks::install([this](const std::string& area, std::exception_ptr error, std::optional<std::string> stack,
                               bool fatal) {
      Reported r{area, "", stack.has_value(), fatal};
      // An exception_ptr gives no access to its message, so it is thrown again here and caught by
      // its base type.
      try {
        std::rethrow_exception(error);
      } catch (const std::exception& e) {
        r.what = e.what();
      }
      reported.push_back(r);
    });
  }
  void TearDown() override {
    ErrorHooks::uninstall();
    DiagnosticLog::attachSink(nullptr);
  }
  std::string logText() {
    // The file is read through a separate stream, which sees only what the sink has already
    // written out.
    sink->flush();
    std::ifstream in(sink->file());
    return {std::istreambuf_iterator<char>(in), {}};
  }

  testing::TempFolder temp;
  std::shared_ptr<FileLogSink> sink;
  std::vector<Reported> reported;
};

class ThrowingObject : public QObject {
 public:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::User) throw std::runtime_error("handler failed");
    return QObject::event(event);
  }
};

TEST_F(ErrorHooksTest, AnExceptionOutOfAnEventHandlerIsLoggedReportedAndSurvived) {
  ThrowingObject target;
  QEvent event(QEvent::User);
  // sendEvent calls the handler directly, so the report can be checked on the next line without
  // running the event loop.
  EXPECT_FALSE(QCoreApplication::sendEvent(&target, &event));
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].area, "qt");
  EXPECT_EQ(reported[0].what, "handler failed");
  EXPECT_TRUE(reported[0].fatal);
  EXPECT_TRUE(reported[0].hasStack);
  EXPECT_NE(logText().find(R"("area":"qt","type":"std::runtime_error")"), std::string::npos);
}

TEST_F(ErrorHooksTest, ACriticalMessageOfQtIsASilentError) {
  qCritical("cannot paint");
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].what, "cannot paint");
  EXPECT_FALSE(reported[0].fatal);
  qWarning("only a warning");
  EXPECT_EQ(reported.size(), 1u);
}

QCoro::Task<void> failLater() {
  // The wait suspends the task first, so the exception is thrown later from the event loop, when
  // startDetached has long returned.
  co_await QCoro::sleepFor(std::chrono::milliseconds(1));
  throw std::logic_error("nobody awaited this");
}

TEST_F(ErrorHooksTest, AFailedDetachedTaskIsLoggedAndReportedUnderPlatform) {
  startDetached(failLater(), "sync");
  // The timer fires only while events are processed. The 5000 ms limit turns a missing report into
  // a failed size check instead of an endless loop.
  QElapsedTimer elapsed;
  elapsed.start();
  while (reported.empty() && elapsed.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].area, "platform");
  EXPECT_TRUE(reported[0].fatal);
  EXPECT_NE(logText().find(R"("area":"platform","type":"std::logic_error")"), std::string::npos);
  // The name passed to startDetached must not become the area of the log entry.
  EXPECT_EQ(logText().find(R"("area":"sync")"), std::string::npos);
}

}  // namespace
}  // namespace vellumo

int main(int argc, char** argv) {
  // Qt chooses its platform plugin when the application object is constructed, so this has to come
  // first. The offscreen plugin needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  vellumo::VellumoApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
