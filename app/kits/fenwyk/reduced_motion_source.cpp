/*
 * Asks the desktop through gsettings whether animations are enabled and remembers the inverse as
 * the answer. The query blocks the calling thread, so it runs only when nothing is cached. An
 * unavailable setting is logged and counts as animations allowed.
 */
#include "kits/fenwyk/reduced_motion_source.h"

#include <QtCore/QByteArray>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>

#include "log/diagnostic_log.h"

namespace vellumo::kits {
namespace {

// The desktop answers in a few milliseconds; a hung settings daemon must
// not hold the first frame for longer than this.
constexpr int kQueryTimeoutMs = 800;

std::optional<bool> queryGnome() {
  const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
  if (gsettings.isEmpty()) return std::nullopt;
  QProcess process;
  process.start(gsettings, {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                            QStringLiteral("enable-animations")});
  // Also taken when the process failed to start, since waitForFinished returns false then too.
  if (!process.waitForFinished(kQueryTimeoutMs) || process.exitCode() != 0) {
    process.kill();
    process.waitForFinished(100);
    return std::nullopt;
  }
  return SystemReducedMotionSource::parseEnableAnimations(process.readAllStandardOutput());
}

}  // namespace

std::optional<bool> SystemReducedMotionSource::parseEnableAnimations(const QByteArray& output) {
  // The printed value ends in a newline, which would defeat the comparisons.
  const QByteArray v = output.trimmed();
  if (v == "true") return true;
  if (v == "false") return false;
  return std::nullopt;
}

bool SystemReducedMotionSource::animationsDisabled() {
  if (!cached_) {
    const auto enabled = queryGnome();
    if (!enabled) DiagnosticLog::info("kits", "reduced-motion-setting-unavailable");
    // A failed query is cached as false as well, so it isn't repeated until refresh().
    cached_ = enabled.has_value() && !*enabled;
  }
  return *cached_;
}

}  // namespace vellumo::kits
