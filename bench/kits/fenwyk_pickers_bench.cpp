// Picker costs: a drag step in the saturation-and-brightness area (pick,
// then paint with the cached gradient) against drawing one ready image of
// the same size; building the gradient for a new hue; a month grid and its
// dates against stepping 42 dates by hand.
#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include "kits/fenwyk/fw_color_surfaces.h"
#include "kits/fenwyk/fw_date.h"
#include "kits/fenwyk/ui/fw_color_surfaces_view.h"

using namespace vellumo::kits;

namespace {

constexpr QSize kArea(360, 200);

// Baseline: one blit of an image the size of the area.
void BM_BaselineBlitAreaImage(benchmark::State& state) {
  QImage source(kArea, QImage::Format_ARGB32_Premultiplied);
  source.fill(Qt::blue);
  QImage target(kArea, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter p(&target);
    p.drawImage(QPointF(0, 0), source);
  }
}
BENCHMARK(BM_BaselineBlitAreaImage)->Unit(benchmark::kMicrosecond);

// One pointer move: the new saturation and value, then a full repaint.
void BM_AreaDragStep(benchmark::State& state) {
  FwHsvColor color{1, 210, 0.5, 0.5};
  FwSaturationBrightnessArea area([&](const FwHsvColor& c) { color = c; });
  area.resize(kArea);
  QImage target(kArea, QImage::Format_ARGB32_Premultiplied);
  int step = 0;
  for (auto _ : state) {
    color = FwColorSurfaces::areaPick(color, QPointF(step % 360, (step * 7) % 200), kArea.width());
    area.setColor(color);
    area.render(&target);
    ++step;
  }
}
BENCHMARK(BM_AreaDragStep)->Unit(benchmark::kMicrosecond);

// A hue change: the gradient is built again.
void BM_AreaGradientForNewHue(benchmark::State& state) {
  FwSaturationBrightnessArea area({});
  area.resize(kArea);
  double hue = 0;
  for (auto _ : state) {
    hue = hue >= 359 ? 0 : hue + 1;
    area.setColor({1, hue, 0.5, 0.5});
    benchmark::DoNotOptimize(area.gradient().constBits());
  }
}
BENCHMARK(BM_AreaGradientForNewHue)->Unit(benchmark::kMicrosecond);

// Baseline: 42 dates from a fixed start.
void BM_BaselineStepFortyTwoDates(benchmark::State& state) {
  const QDate start(2026, 2, 23);
  for (auto _ : state) {
    qint64 sum = 0;
    for (int i = 0; i < 42; ++i) sum += start.addDays(i).day();
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_BaselineStepFortyTwoDates);

// The grid of a month (week start, week count) and every cell's date.
void BM_MonthGridWithDates(benchmark::State& state) {
  int m = 0;
  for (auto _ : state) {
    const FwMonthGrid grid = FwMonthGrid::of(QDate(2000 + m / 12, 1 + m % 12, 1), FwWeekFirstDay::monday);
    qint64 sum = 0;
    for (int i = 0; i < grid.dayCount(); ++i) sum += grid.day(i).day();
    benchmark::DoNotOptimize(sum);
    m = (m + 1) % 1200;
  }
}
BENCHMARK(BM_MonthGridWithDates);

}  // namespace
