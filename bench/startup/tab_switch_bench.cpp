// Switching tabs between two 5,000-block pages, from the tap on the tab to
// the first painted frame of the other page's text, against a bare
// QStackedWidget swapping two laid-out QTextEdits of the same text.
//
// The workspace is the program's own: the real container over a temporary
// data folder, the start-up gate, the stored tabs (one per page) and the
// workspace screen in a 1200 x 800 window. Both pages are opened once before
// the timed runs and laid out to their ends, so both editors are in the
// open-editor cache and every switch is the same.
#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QStackedWidget>
#include <QTextEdit>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "log/app_folders.h"
#include "platform/clock.h"
#include "platform/deep_link_source.h"
#include "platform/method_channel.h"
#include "platform/platform_preferences.h"
#include "platform/preference_store.h"
#include "platform/service_locator.h"
#include "platform/timer_source.h"
#include "shell/tabs_controller.h"
#include "shell/tabs_prefs.h"
#include "shell/ui/workspace_shell_screen.h"
#include "startup/service_registry.h"
#include "startup/startup_gate.h"
#include "startup/startup_gate_steps.h"
#include "startup/ui/screen_services.h"
#include "startup/ui/start_phase_screens.h"
#include "startup/ui/workspace_root_view.h"
#include "ui_services/notice.h"
#include "startup/workspace_root_state.h"
#include "store/pages/create_page.h"
#include "store/write/save_blocks.h"

#include "../../tests/support/await_task.h"
#include "../editor/mixed_page.h"
#include "process_start.h"

namespace {

using namespace vellumo;
using Clocked = std::chrono::steady_clock;
using vellumo::testing::awaitTask;

constexpr int kBlocks = 5000;
constexpr int kWidth = 1200;
constexpr int kHeight = 800;
constexpr int kWaitMs = 20000;
constexpr int kSettleMs = 300;
// A page's layout has reached its end once its size has stayed this long.
constexpr int kLaidOutQuietMs = 1000;

// Notes the paints of text views' viewports: which one painted last.
class PaintWatch final : public QObject {
 public:
  QPointer<QTextEdit> painted;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    auto* edit = widget ? qobject_cast<QTextEdit*>(widget->parentWidget()) : nullptr;
    if (edit && edit->viewport() == widget) painted = edit;
    return false;
  }
};

// Runs the event loop until `done` holds, or the wait ends.
template <typename Done>
bool runUntil(const Done& done) {
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    if (waited.elapsed() > kWaitMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // What the event loop deletes between two events (the boxes of the panes
    // the last tab showed), as the program's own loop would.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

// A shown view of one of the long pages.
bool isPageText(const QTextEdit& edit) { return edit.isVisible() && edit.document()->blockCount() >= kBlocks; }

// The program's toasts stand in for nothing here.
class QuietNotices final : public NoticeSink {
 public:
  int push(QObject*, const QString&, NoticeKind, NoticeAction) override { return 0; }
};

class Workspace {
 public:
  Workspace() {
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vellumo-bench-bus");
    platform_.notices = [] { return std::make_shared<QuietNotices>(); };
    ServiceRegistry::registerModuleUi(services_, platform_);
    auto state = std::make_shared<StartupGateState>();
    StartupGate gate(startupGateSteps(services_));
    awaitTask(gate.prepare(state));
    ready_ = state->phase == DesktopAppStatus::ready;
    if (!ready_) return;
    TabsSnapshot stored;
    for (const char* title : {"First long page", "Second long page"}) {
      const Page page = awaitTask(services_.get<CreatePage>()->call(std::nullopt, title));
      BlockChanges changes{page.uid, bench::mixedPage(kBlocks), {}};
      for (Block& block : changes.upserted) {
        block.uid = page.uid.substr(0, 8) + block.uid;
        block.pageUid = page.uid;
      }
      awaitTask(services_.get<SaveBlocks>()->call(std::move(changes)));
      stored.tabs.emplace_back("tab-" + std::to_string(stored.tabs.size()), TabRoute::page(page.uid));
    }
    stored.activeTabId = stored.tabs.front().first;
    awaitTask(TabsPrefs::write(*services_.get<PreferenceStore>(), stored));

    window_ = std::make_unique<QMainWindow>();
    window_->resize(kWidth, kHeight);
    screens_ = std::make_shared<StartPhaseScreens>(ScreenServices::startPhase(services_), StartPhaseScreens::Hooks{});
    root_ = dynamic_cast<WorkspaceRootView*>(screens_->workspaceScreen(window_.get()));
    window_->setCentralWidget(root_);
    window_->show();
    ready_ = runUntil([&] { return root_->shell() && root_->state().tabs().state().loaded; });

    // Each page once, so that both editors are open and laid out.
    ready_ = ready_ && switchTo(1) && switchTo(0) && laidOut();
  }

  ~Workspace() {
    window_.reset();
    screens_.reset();
    // The last tab saves end while their preference store is still there.
    QElapsedTimer settling;
    settling.start();
    while (settling.elapsed() < kSettleMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    services_.clear();
  }

  bool ready() const { return ready_; }

  // Waits until both pages have been laid out to their ends: an opened
  // page lays out what is shown at once and the rest in the background,
  // which belongs to opening it, not to the switches.
  bool laidOut() {
    QElapsedTimer quiet;
    quiet.start();
    for (QTextEdit* edit : window_->findChildren<QTextEdit*>()) {
      if (edit->document()->blockCount() < kBlocks) continue;
      QObject::connect(edit->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
                       window_.get(), [&quiet] { quiet.restart(); });
    }
    const bool settled = runUntil([&] { return quiet.elapsed() >= kLaidOutQuietMs; });
    for (QTextEdit* edit : window_->findChildren<QTextEdit*>()) {
      QObject::disconnect(edit->document()->documentLayout(), nullptr, window_.get(), nullptr);
    }
    return settled;
  }

  // Taps the other tab and waits for the other page's text to be painted.
  bool switchTo(int index) {
    const TabsState& tabs = root_->state().tabs().state();
    const std::string id = tabs.tabs[std::size_t(index)].id();
    PaintWatch watch;
    qApp->installEventFilter(&watch);
    root_->state().navigator().onTabTap(id);
    const bool shown = runUntil([&] {
      QTextEdit* painted = qobject_cast<QTextEdit*>(watch.painted.data());
      return painted && painted != shown_ && isPageText(*painted);
    });
    qApp->removeEventFilter(&watch);
    shown_ = qobject_cast<QTextEdit*>(watch.painted.data());
    return shown;
  }

 private:
  bench::TempFolder temp_;
  ChannelMessenger messenger_;
  ServiceRegistry::Platform platform_{
      std::make_shared<AppFolders>(temp_.path() / "data"),
      std::make_shared<QSettingsPreferences>(QString::fromStdString((temp_.path() / "prefs.ini").string())),
      &SystemClock::instance(),
      &QtTimerSource::instance(),
      &messenger_,
      &DeepLinkSource::instance(),
      SystemLanguages{}};
  ServiceLocator services_;
  std::shared_ptr<StartPhaseScreens> screens_;
  std::unique_ptr<QMainWindow> window_;
  WorkspaceRootView* root_ = nullptr;
  // The text view painted last.
  QPointer<QTextEdit> shown_;
  bool ready_ = false;
};

// Two QTextEdits of the page's text in a stack, both laid out and painted
// once; a switch shows the other and paints it.
class BareStack {
 public:
  BareStack() {
    const QString text = bench::plainTextOf(bench::mixedPage(kBlocks));
    for (int i = 0; i < 2; ++i) {
      auto* edit = new QTextEdit;
      edit->setPlainText(text);
      stack_.addWidget(edit);
    }
    stack_.resize(kWidth, kHeight);
    stack_.show();
    switchTo(1);
    switchTo(0);
  }

  bool switchTo(int index) {
    auto* edit = static_cast<QTextEdit*>(stack_.widget(index));
    PaintWatch watch;
    qApp->installEventFilter(&watch);
    stack_.setCurrentIndex(index);
    const bool shown = runUntil([&] { return watch.painted == edit; });
    qApp->removeEventFilter(&watch);
    return shown;
  }

 private:
  QStackedWidget stack_;
};

std::unique_ptr<bench::EngineBareTotals> totals;

template <typename Switcher>
void switchTabs(benchmark::State& state, Switcher& switcher, bool engine) {
  int next = 1;
  for (auto _ : state) {
    const auto start = Clocked::now();
    if (!switcher.switchTo(next)) {
      state.SkipWithError("the other tab's page was not painted");
      return;
    }
    totals->record(state, "tab switch 5000 blocks", engine, bench::Elapsed(Clocked::now() - start));
    next = 1 - next;
  }
}

void BM_TabSwitch(benchmark::State& state) {
  const bool engine = state.range(0) != 0;
  if (engine) {
    Workspace workspace;
    if (!workspace.ready()) {
      state.SkipWithError("the workspace did not show both pages");
      return;
    }
    switchTabs(state, workspace, true);
  } else {
    BareStack bare;
    switchTabs(state, bare, false);
  }
}
BENCHMARK(BM_TabSwitch)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  return vellumo::bench::runWithTotals(argc, argv, "Tab switch against a bare stack of text views, mean per run:", [] {
    totals = std::make_unique<bench::EngineBareTotals>();
    return totals.get();
  }, [] { totals.reset(); });
}
