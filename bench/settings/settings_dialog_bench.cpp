// Opening the settings dialog over a window to its first painted frame,
// against a bare QDialog holding as many plain widgets as the settings
// dialog has, shown and painted over the same window in the same run.
#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "settings/ui/dialog/settings_dialog.h"
#include "settings/settings_dialog_world.h"
#include "support/settle_events.h"

namespace vellumo {
namespace {

// The dialog's world, and what the runs found.
struct World : testing::SettingsDialogWorld {
  World() { testing::settleEvents(); }
  int widgets = 0;  // how many the settings dialog holds, for the bare one
  std::vector<double> ours, bare;  // each opening, in ms, in order
};
std::unique_ptr<World> world;

double msSince(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

// Both are timed from the call that opens them until the event loop has
// painted them once, the way the program's next frame shows them. The
// settings dialog is a page inside the program's window; the bare dialog is
// a window of its own.
class PaintSeen final : public QObject {
 public:
  bool seen = false;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) seen = true;
    return false;
  }
};

void firstFrame(QWidget* dialog) {
  PaintSeen paint;
  dialog->installEventFilter(&paint);
  for (int turn = 0; turn < 1000 && !paint.seen; ++turn) QCoreApplication::processEvents();
  dialog->removeEventFilter(&paint);
  if (!paint.seen) std::fprintf(stderr, "the dialog was never painted\n");
}

void BM_OpenSettingsDialog(benchmark::State& state) {
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    QPointer<SettingsDialog> dialog = SettingsDialog::open(&world->window, world->deps(), SettingsSectionId::appearance);
    if (!dialog) {
      state.SkipWithError("the settings dialog did not open");
      return;
    }
    firstFrame(dialog);
    const double ms = msSince(timer);
    state.SetIterationTime(ms / 1000);
    world->ours.push_back(ms);
    world->widgets = int(dialog->findChildren<QWidget*>().size());
    delete dialog.data();
    testing::settleEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  state.counters["widgets"] = world->widgets;
}
BENCHMARK(BM_OpenSettingsDialog)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_OpenBareDialog(benchmark::State& state) {
  const int widgets = std::max(1, world->widgets);
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    auto* dialog = new QDialog(&world->window);
    auto* column = new QVBoxLayout(dialog);
    for (int i = 0; i < widgets; ++i) column->addWidget(new QLabel(QStringLiteral("Row %1").arg(i), dialog));
    dialog->resize(820, 600);
    dialog->open();
    firstFrame(dialog);
    const double ms = msSince(timer);
    state.SetIterationTime(ms / 1000);
    world->bare.push_back(ms);
    delete dialog;
    testing::settleEvents();
  }
  state.counters["widgets"] = widgets;
}
BENCHMARK(BM_OpenBareDialog)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace vellumo

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  vellumo::world = std::make_unique<vellumo::World>();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const auto& w = *vellumo::world;
  if (!w.ours.empty() && !w.bare.empty()) {
    // The first opening of each also loads what stays loaded (fonts,
    // glyphs, the previews); the median is a later opening's.
    const auto median = [](std::vector<double> v) {
      std::sort(v.begin(), v.end());
      return v[v.size() / 2];
    };
    const double ours = median(w.ours), bare = median(w.bare);
    std::printf("Settings dialog to its first frame: first opening %.2f ms (bare %.2f ms); median engine %.2f ms, "
                "bare QDialog with %d labels %.2f ms, ratio %.2f\n",
                w.ours.front(), w.bare.front(), ours, w.widgets, bare, ours / bare);
  }
  vellumo::world.reset();
  return 0;
}
