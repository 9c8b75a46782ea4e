// Kit foundation costs: drawing icons at 16 points (cold and cached), theme
// derivation for a full set of variants, theme lerp, text style lookup.
#include <benchmark/benchmark.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_icon_picture.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/ty_text.h"

using namespace vellumo::kits;

namespace {

// At 40 icons a row, 1,000 make 25 rows of 20-pixel cells; the last icon ends at (796, 496),
// inside the 800 x 800 target.
constexpr int kIconsPerRun = 1000;

// With cold set, the cache is emptied once before each pass of 1,000 icons, not before each icon,
// and the timer is paused so that the emptying is not counted.
void drawIcons(benchmark::State& state, bool cold) {
  QImage target(800, 800, QImage::Format_ARGB32_Premultiplied);
  FwIconPicture pic;
  pic.color = FwColor::rgb(0xCDCDCD);
  pic.adaptiveIcons = true;
  const auto all = FwIconSet::all();
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      FwIconPicture::clearCache();
      state.ResumeTiming();
    }
    QPainter p(&target);
    for (int i = 0; i < kIconsPerRun; ++i) {
      // The index wraps round, so the set may hold fewer icons than a pass draws, but it must not
      // be empty.
      pic.icon = all[std::size_t(i) % all.size()];
      pic.paint(p, QRectF((i % 40) * 20, (i / 40) * 20, 16, 16), 16);
    }
  }
  state.SetItemsProcessed(state.iterations() * kIconsPerRun);
}

void BM_Draw1000IconsAt16Cold(benchmark::State& state) { drawIcons(state, true); }
void BM_Draw1000IconsAt16Cached(benchmark::State& state) { drawIcons(state, false); }
BENCHMARK(BM_Draw1000IconsAt16Cold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Draw1000IconsAt16Cached)->Unit(benchmark::kMillisecond);

// Twenty palettes in the shape the settings feature passes (ten light, ten
// dark), built with the two constructors.
void BM_DeriveTwentyVariantThemes(benchmark::State& state) {
  for (auto _ : state) {
    for (int i = 0; i < 10; ++i) {
      // Shifts each palette's colours so that no two of a kind are equal. No channel overflows
      // into the next: at i = 9 the shift is 0x5A3624, and 0x2A5C8A becomes 0x8492AE.
      const std::uint32_t shift = std::uint32_t(i) * 0x0A0604u;
      benchmark::DoNotOptimize(FwTheme::light(FwColor::rgb(0x2A5C8A + shift), FwColor::rgb(0xFFFFFF),
                                              FwColor::rgb(0x323232), FwColor::rgb(0x222222 + shift),
                                              FwColor::rgb(0xFAFAFA), FwColor::rgb(0xF0F2F5), FwColor::rgb(0x222222)));
      benchmark::DoNotOptimize(FwTheme::dark(FwColor::rgb(0xFFFFFF), FwColor::rgb(0x0D1117 + shift),
                                             FwColor::rgb(0xCDCDCD), FwColor::rgb(0x0D0D0D), FwColor::rgb(0xDDDDDD),
                                             FwColor::rgb(0x121820), FwColor::rgb(0x171E28), FwColor::rgb(0xDDDDDD)));
    }
  }
  state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_DeriveTwentyVariantThemes);

void BM_ThemeLerp(benchmark::State& state) {
  double t = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FwTheme::defaultLight().lerp(FwTheme::defaultDark(), t));
    // The test comes before the step, so lerp also gets one value just above 1 before t returns to
    // 0.
    t = t > 1 ? 0 : t + 0.01;
  }
}
BENCHMARK(BM_ThemeLerp);

void BM_TyTextStyleCached(benchmark::State& state) {
  // The leaf must be declared after its parent: it is then destroyed first and leaves the root's
  // child list, which would otherwise delete an object on the stack.
  QObject root, leaf(&root);
  AppTheme::provide(&root, AppTheme::data(FwBrightness::dark, FwTheme::defaultDark()));
  for (auto _ : state) benchmark::DoNotOptimize(TyText::body(&leaf));
}
BENCHMARK(BM_TyTextStyleCached);

}  // namespace
