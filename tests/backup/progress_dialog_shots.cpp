// A window that runs a long step on a BackgroundTask with its progress
// dialog, for looking at the dialog on a real display (no menu reaches it
// yet). Not a test.
//
//   backup_progress_shots light|dark [seconds]
//
// The step advances one per cent every `seconds` / 100 and stops at the
// dialog's Cancel; the window then shows the text the user would read.
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <chrono>
#include <thread>

#include "backup/background_task.h"
#include "backup/backup_problem_text.h"
#include "backup/cancel_token.h"
#include "backup/ui/progress_dialog_handle.h"
#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_config.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "l10n/vellumo_core_localizations.h"

using namespace vellumo;
using vellumo::kits::AppTheme;
using vellumo::kits::FwBrightness;
using vellumo::kits::FwConfig;
using vellumo::kits::FwFontFamily;
using vellumo::kits::FwTheme;

namespace {

QCoro::Task<void> runStep(QWidget* window, QLabel* outcome, int milliseconds) {
  const AppLocalizations texts = AppLocalizations::of(window);
  const VellumoCoreLocalizations core = VellumoCoreLocalizations::of(window);
  CancelToken cancel;
  auto handle = ProgressDialogHandle::show(window, texts.backingUp(), [&cancel] { cancel.cancel(); });
  handle->update(std::nullopt);
  try {
    auto running = BackgroundTask::run(
        [milliseconds](const BackgroundWork& work) {
          for (int step = 1; step <= 100 && !work.isCancelled(); ++step) {
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds / 100));
            work.progress(step / 100.0);
          }
        },
        "shots", [&handle](double value) { handle->update(value); }, &cancel);
    co_await std::move(running);
    outcome->setText(texts.backupReady());
  } catch (const BackupException& e) {
    outcome->setText(backupProblemText(texts, core, e.problem(), e.requiredBytes()));
  }
  // Long enough to see the "Cancelling…" button before the dialog goes.
  QEventLoop pause;
  QTimer::singleShot(1500, &pause, &QEventLoop::quit);
  pause.exec();
  handle->close();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const bool dark = argc > 1 && QString(argv[1]) == "dark";
  const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 60;
  const FwBrightness brightness = dark ? FwBrightness::dark : FwBrightness::light;
  const FwTheme& theme = dark ? FwTheme::defaultDark() : FwTheme::defaultLight();
  QWidget window;
  AppTheme::provide(&window, AppTheme::data(brightness, theme));
  FwConfig::provide(&window, FwConfig::appRoot(FwFontFamily::notoSans));
  LocalizationScope::install(&window, Locale::parse("en"), std::nullopt, false);
  window.setPalette(AppTheme::data(brightness, theme).palette());
  window.setAutoFillBackground(true);
  auto* outcome = new QLabel(&window);
  outcome->setObjectName("backup-shots-outcome");
  auto* column = new QVBoxLayout(&window);
  column->addWidget(outcome, 0, Qt::AlignCenter);
  window.resize(1000, 700);
  window.setWindowTitle("Vellumo");
  window.show();
  QTimer::singleShot(200, &window, [&] {
    auto task = runStep(&window, outcome, seconds * 1000);
    Q_UNUSED(task);
  });
  return app.exec();
}
