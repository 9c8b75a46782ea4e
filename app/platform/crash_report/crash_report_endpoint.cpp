#include "platform/crash_report/crash_report_endpoint.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace vellumo::crash_report {

std::optional<CrashReportEndpoint> CrashReportEndpoint::parse(const std::string& text) {
  static const QRegularExpression keyPattern(QStringLiteral("^[0-9a-f]{32}\\z"));
  static const QRegularExpression projectPattern(QStringLiteral("^/[0-9]+\\z"));
  const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
  if (text.empty() || !url.isValid() || url.host().isEmpty()) return std::nullopt;
  if (!keyPattern.match(url.userName()).hasMatch() || !url.password().isEmpty()) return std::nullopt;
  if (!projectPattern.match(url.path()).hasMatch() || url.hasQuery() || url.hasFragment()) return std::nullopt;
  // Reports travel encrypted; plain http is only for a server on this computer.
  const bool loopback = QHostAddress(url.host()).isLoopback() || url.host() == QStringLiteral("localhost");
  if (url.scheme() != QStringLiteral("https") && !(url.scheme() == QStringLiteral("http") && loopback)) {
    return std::nullopt;
  }

  CrashReportEndpoint endpoint;
  endpoint.text = text;
  endpoint.publicKey = url.userName().toStdString();
  QUrl target;
  target.setScheme(url.scheme());
  target.setHost(url.host());
  target.setPort(url.port());
  target.setPath(QStringLiteral("/api") + url.path() + QStringLiteral("/envelope/"));
  endpoint.envelopeUrl = target;
  return endpoint;
}

}  // namespace vellumo::crash_report
