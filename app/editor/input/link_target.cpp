/*
 * Completes, checks and splits link addresses by text rules alone; failure is an empty optional
 * throughout. Both normalize functions complete the text in the same way and differ in the
 * verdict: normalizeLinkTarget splits it with SplitAddress::of and looks at scheme and host, while
 * normalizeLinkAddress asks TextRun::isValidLink. PageLink stands apart and builds or reads
 * internal page addresses.
 */
#include "editor/input/link_target.h"

#include <QRegularExpression>

#include "model/blocks/inline_run.h"

namespace vellumo {

namespace {

const QRegularExpression& linkSchemePattern() {
  static const QRegularExpression pattern(QStringLiteral("^[a-zA-Z][a-zA-Z0-9+.-]*:"));
  return pattern;
}

bool linkHasBlankOrControl(const QString& text) {
  for (const QChar c : text) {
    if (c.isSpace() || c.category() == QChar::Other_Control) return true;
  }
  return false;
}

// The inside of "[…]": an IPv6 address (hex groups, colons, an IPv4 tail)
// or a future form "v" + hex + "." + text.
bool linkBracketHostValid(const QString& host) {
  // One colon is required, so "::1" passes and "abc" fails; the number of groups is not counted.
  static const QRegularExpression ipv6(QStringLiteral("^[0-9a-fA-F:]*:[0-9a-fA-F:.]*$"));
  static const QRegularExpression future(QStringLiteral("^[vV][0-9a-fA-F]+\\.[A-Za-z0-9._~!$&'()*+,;=:-]+$"));
  return ipv6.match(host).hasMatch() || future.match(host).hasMatch();
}

}  // namespace

QString PageLink::urlFor(const std::string& pageUid) { return QLatin1String(kPrefix) + QString::fromStdString(pageUid); }

std::optional<std::string> PageLink::uidOf(const QString& link) {
  // The prefix is spelled out again here, so a change to kPrefix has to be made in both places.
  static const QRegularExpression pattern(QStringLiteral("^vellumo://page/([0-9a-f]{32})$"));
  const auto match = pattern.match(link);
  if (!match.hasMatch()) return std::nullopt;
  return match.captured(1).toStdString();
}

std::optional<SplitAddress> SplitAddress::of(const QString& text) {
  if (linkHasBlankOrControl(text)) return std::nullopt;
  SplitAddress out;
  QString rest = text;
  if (const auto match = linkSchemePattern().match(rest); match.hasMatch()) {
    out.scheme = match.captured(0).chopped(1).toLower();
    rest = rest.mid(match.capturedLength(0));
  }
  if (rest.startsWith(QLatin1String("//"))) {
    qsizetype end = rest.size();
    // The nearest of the three characters ends the host part. With "//a.b/c?d" the slash at 5
    // wins: netloc is "a.b" and "/c?d" remains. Searching from 2 skips the leading slashes.
    for (const QChar stop : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
      const qsizetype at = rest.indexOf(stop, 2);
      if (at >= 0) end = std::min(end, at);
    }
    out.netloc = rest.mid(2, end - 2);
    rest = rest.mid(end);
  }
  // The fragment is cut off before the query is looked for, so a "?" after the "#" stays in the
  // fragment.
  if (const qsizetype hash = rest.indexOf(QLatin1Char('#')); hash >= 0) {
    out.fragment = rest.mid(hash + 1);
    rest.truncate(hash);
  }
  if (const qsizetype mark = rest.indexOf(QLatin1Char('?')); mark >= 0) {
    out.query = rest.mid(mark + 1);
    rest.truncate(mark);
  }
  out.path = rest;
  // Drops a user part up to the last "@"; without one, lastIndexOf gives -1 and the whole netloc
  // is kept.
  const QString hostPort = out.netloc.mid(out.netloc.lastIndexOf(QLatin1Char('@')) + 1);
  const bool opens = hostPort.contains(QLatin1Char('['));
  if (opens != out.netloc.contains(QLatin1Char(']'))) return std::nullopt;
  QString host = hostPort;
  QString port;
  if (opens) {
    const qsizetype close = hostPort.indexOf(QLatin1Char(']'));
    if (!hostPort.startsWith(QLatin1Char('[')) || close < 0) return std::nullopt;
    // For "[::1]:80" close is 4, the host becomes "::1" and the port "80".
    host = hostPort.mid(1, close - 1);
    if (!linkBracketHostValid(host)) return std::nullopt;
    const QString after = hostPort.mid(close + 1);
    if (!after.isEmpty() && !after.startsWith(QLatin1Char(':'))) return std::nullopt;
    port = after.mid(1);
  } else if (const qsizetype colon = hostPort.indexOf(QLatin1Char(':')); colon >= 0) {
    host = hostPort.left(colon);
    port = hostPort.mid(colon + 1);
  }
  // An empty port passes, since there is no character to refuse.
  for (const QChar c : port) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
  }
  if (!host.isEmpty()) out.hostname = host.toLower();
  return out;
}

std::optional<QString> normalizeLinkTarget(const QString& text) {
  QString target = text.trimmed();
  if (target.isEmpty()) return std::nullopt;
  if (!linkSchemePattern().match(target).hasMatch()) target.prepend(QStringLiteral("https://"));
  const auto address = SplitAddress::of(target);
  if (!address) return std::nullopt;
  if (address->scheme == QLatin1String("mailto")) {
    if (address->path.contains(QLatin1Char('@'))) return target;
    return std::nullopt;
  }
  if (address->scheme == QLatin1String("http") || address->scheme == QLatin1String("https")) {
    const QString host = address->hostname.value_or(QString());
    if (host.contains(QLatin1Char('.')) || host == QLatin1String("localhost")) return target;
  }
  return std::nullopt;
}

std::optional<QString> normalizeLinkAddress(const QString& text) {
  QString address = text.trimmed();
  if (address.isEmpty()) return std::nullopt;
  if (!linkSchemePattern().match(address).hasMatch()) address.prepend(QStringLiteral("https://"));
  if (!TextRun::isValidLink(address.toStdString())) return std::nullopt;
  return address;
}

}  // namespace vellumo
