// Link texts: the internal link of a page, and the check and completion of
// an address the user typed.
//
// normalizeLinkTarget trims the text and puts "https://" in front when it
// does not start with a scheme. The answer is that text when it is a mailto
// address with an "@", or an http or https address whose host has a dot or
// is "localhost"; anything else (another scheme, no usable host, an address
// that does not parse) gives none. The text is kept as typed, not
// re-encoded. An address does not parse when it holds white space or
// control characters, an unbalanced or malformed bracketed host, or a port
// that is not digits.
#pragma once

#include <optional>
#include <string>

#include <QString>

namespace vellumo {

struct PageLink {
  static constexpr const char* kPrefix = "vellumo://page/";
  static QString urlFor(const std::string& pageUid);
  // The page uid of an internal link (32 lower-case hexadecimal digits).
  static std::optional<std::string> uidOf(const QString& link);
};

// The parts of an address, split as the generic URI syntax does.
struct SplitAddress {
  QString scheme;  // lower case; empty without one
  QString netloc;
  QString path;
  QString query;
  QString fragment;
  std::optional<QString> hostname;  // lower case, brackets removed
  static std::optional<SplitAddress> of(const QString& text);
};

std::optional<QString> normalizeLinkTarget(const QString& text);

// The link popover's address: trimmed, "https://" in front when it has no
// scheme, and kept only when a text run may carry it as its link (an
// absolute http, https, mailto or page address).
std::optional<QString> normalizeLinkAddress(const QString& text);

}  // namespace vellumo
