// The loading skeleton's cost per animation frame: a 20-row list advanced by
// one frame and painted, against a bare baseline in the same run that paints
// the same 40 rounded blocks in one plain colour with no kit at all. Linked
// into the desktop controls' benchmark program, whose main runs it.
#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QWidget>

#include "kits/fenwyk/app_theme.h"
#include "kits/tessary/ui/ty_kit_time.h"
#include "kits/tessary/ui/ty_skeleton_list.h"
#include "support/manual_time.h"

using namespace vellumo::kits;

namespace {

constexpr int kRows = 20;

void BM_SkeletonListFrame20(benchmark::State& state) {
  vellumo::testing::ManualClock clock;
  vellumo::testing::ManualTimerSource timers(clock);
  TyKitTime::install(&clock, &timers);
  {
    QWidget root;
    root.resize(400, kRows * 28);
    AppTheme::provide(&root, AppTheme::data(FwBrightness::light, FwTheme::defaultLight()));
    auto* list = new TySkeletonList(kRows, &root);
    list->setGeometry(0, 0, 400, kRows * 28);
    root.show();
    QImage target(400, kRows * 28, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
      timers.advance(std::chrono::milliseconds(16));
      QPainter p(&target);
      list->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    }
  }
  TyKitTime::install(nullptr, nullptr);
}
BENCHMARK(BM_SkeletonListFrame20)->Unit(benchmark::kMicrosecond);

void BM_BareRoundedBlocks40(benchmark::State& state) {
  QImage target(400, kRows * 28, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter p(&target);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < kRows; ++i) {
      QPainterPath square, line;
      square.addRoundedRect(QRectF(8, i * 28 + 6, 16, 16), 4, 4);
      line.addRoundedRect(QRectF(32, i * 28 + 9, 250, 10), 4, 4);
      p.fillPath(square, QColor(0xE0, 0xE0, 0xE0));
      p.fillPath(line, QColor(0xE0, 0xE0, 0xE0));
    }
  }
}
BENCHMARK(BM_BareRoundedBlocks40)->Unit(benchmark::kMicrosecond);

}  // namespace
