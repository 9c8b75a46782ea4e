// CrashReportEndpoint: the service address of the build settings, read apart.
//
// The text is "<scheme>://<public key>@<host>[:port]/<project>", the key 32
// lower-case hex digits and the project a number. Only https is accepted,
// except for a loopback host (a test server on this computer).
#pragma once

#include <optional>
#include <string>

#include <QUrl>

namespace vellumo::crash_report {

struct CrashReportEndpoint {
  std::string text;       // as configured, sent in the envelope header
  std::string publicKey;
  QUrl envelopeUrl;       // where envelopes are posted

  // None for an empty or malformed text.
  static std::optional<CrashReportEndpoint> parse(const std::string& text);
};

}  // namespace vellumo::crash_report
