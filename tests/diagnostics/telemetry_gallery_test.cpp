// A gallery of the notice about crash reports (one row and under the
// 560 breakpoint) and of the disclosure view, light and dark, in English
// and German, written as PNGs (into $VELLUMO_GALLERY_DIR when set) for
// review. Every text must show whole inside the banner.
#include <gtest/gtest.h>

#include <QLabel>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "diagnostics/telemetry_notice_model.h"
#include "diagnostics/ui/telemetry_info_view.h"
#include "diagnostics/ui/telemetry_notice.h"
#include "kits/tessary/gallery_support.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_kit_time.h"
#include "l10n/localization_scope.h"
#include "support/await_task.h"
#include "telemetry_fixture.h"

namespace vellumo {
namespace {

using namespace kits::gallery;
using testing::awaitTask;

class TelemetryGallery : public testing::TelemetryFixture {};

TEST_F(TelemetryGallery, TheBannerAtBothWidthsAndTheDisclosureViewInBothThemesAndTwoLanguages) {
  testing::ManualTimerSource timers(clock);
  // Puts the controls' animations on the manual clock, so they move only when the test advances
  // the timers and the pictures come out the same.
  kits::TyKitTime::install(&clock, &timers);
  awaitTask(telemetry().initialize());
  for (const char* lang : {"en", "de"}) {
    for (const Themed& th : bothThemes()) {
      SCOPED_TRACE(std::string(lang) + " " + th.name);
      // Each round must start as a fresh installation: a notice marked as seen in the round
      // before, stored or in the current settings, would keep the banners hidden.
      prefs->values.clear();
      telemetry().setSettings(TelemetrySettings{});
      // Declared before the window, so it is destroyed after the banners that were made with it.
      TelemetryNoticeModel model(telemetry(), *prefs);
      QWidget window;
      prepareWindow(window, th, {800, 640});
      LocalizationScope::install(&window, Locale{lang});
      auto* column = new QVBoxLayout(&window);
      column->setContentsMargins(16, 16, 16, 16);
      column->setSpacing(16);
      auto* wide = new TelemetryNotice(model, {}, &window);
      // The narrow one in a pane just under the breakpoint.
      auto* pane = new QWidget(&window);
      // One pixel under the breakpoint, the widest pane that must still stack its parts.
      pane->setFixedWidth(TelemetryNotice::kOneRowWidth - 1);
      auto* paneColumn = new QVBoxLayout(pane);
      paneColumn->setContentsMargins(0, 0, 0, 0);
      auto* narrow = new TelemetryNotice(model, {}, pane);
      paneColumn->addWidget(narrow);
      column->addWidget(wide);
      auto* row = new QHBoxLayout;
      row->addWidget(pane);
      row->addStretch(1);
      column->addLayout(row);
      auto* info = new TelemetryInfoView({[]() -> QCoro::Task<std::string> { co_return "3f9a0c1e"; }, {}}, &window);
      column->addWidget(info);
      window.show();
      settle();
      // Runs after the first settle(), when the controls are shown and their animations have
      // begun; the second settle() paints the end state for the picture.
      timers.advance(std::chrono::milliseconds(300));  // the controls' fills ease in
      settle();

      for (TelemetryNotice* banner : {wide, narrow}) {
        ASSERT_TRUE(banner->isVisible());
        const QRect inside = banner->rect();
        for (QWidget* part : {static_cast<QWidget*>(banner->textLabel()), static_cast<QWidget*>(banner->okButton()),
                              static_cast<QWidget*>(banner->settingsButton())}) {
          // The parts may sit in nested containers, so their corners are mapped to the banner's
          // own coordinates before comparing.
          const QRect box(part->mapTo(banner, QPoint(0, 0)), part->size());
          EXPECT_TRUE(inside.contains(box)) << banner->width();
          // The text may wrap and so be narrower than its size hint, but a button below its hint
          // would cut its caption.
          EXPECT_GE(part->width(), part == banner->textLabel() ? 1 : part->sizeHint().width());
        }
        // A label lower than the height its width calls for would clip the last lines, which is
        // most likely with the longer wrapped texts.
        EXPECT_GE(banner->textLabel()->height(), banner->textLabel()->heightForWidth(banner->textLabel()->width()));
      }
      EXPECT_TRUE(wide->oneRow());
      EXPECT_FALSE(narrow->oneRow());
      ASSERT_NE(info->idLabel(), nullptr);
      EXPECT_EQ(info->idLabel()->text(), "3f9a0c1e");

      const QImage shot = window.grab().toImage();
      // Language and theme are both in the name, so no round overwrites another's picture.
      ASSERT_TRUE(shot.save(outDir() + QStringLiteral("/telemetry-notice-%1-%2.png").arg(lang, th.name)));
    }
  }
}

}  // namespace
}  // namespace vellumo
