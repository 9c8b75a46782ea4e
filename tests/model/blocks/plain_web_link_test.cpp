/*
 * Compares PlainWebLink::matches with Qt's URL parser. The rule is one-sided: an address that
 * matches must be one the parser accepts, while an address that does not match may still be valid
 * and is left to the parser. The first test fixes the boundary with a table and also checks that
 * TextRun::isValidLink agrees with the parser for the known schemes. The second searches for
 * exceptions by putting bytes into sample addresses.
 */
#include "model/blocks/plain_web_link.h"

#include <gtest/gtest.h>

#include <QtCore/QUrl>

#include "model/blocks/inline_run.h"

namespace vellumo {
namespace {

// The reference for both tests. Tolerant mode lets QUrl correct some mistakes, so this accepts
// more than a strict reading would.
bool parserAccepts(const std::string& link) { return QUrl(QString::fromStdString(link), QUrl::TolerantMode).isValid(); }

TEST(PlainWebLinkTest, PlainAddressesAreOnesTheUrlParserAccepts) {
  struct Case {
    std::string link;
    bool plain;
  };
  // A host label may have at most 63 characters in DNS. The table uses this one as it is, which is
  // plain, and with one more letter, which is not.
  const std::string longLabel(63, 'a');
  const std::vector<Case> cases = {
      {"https://example.com", true},
      {"http://example.com/", true},
      {"HTTPS://example.com/Path/To?q=1&r=a+b;c,d#Frag:ment@x/y?z", true},
      {"https://sub-domain.example9.co.uk/~user/a_b.c!$'()*", true},
      {"https://localhost", true},
      {"https://" + longLabel + ".com", true},
      {"https://a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p.q.r.s.t.u.v.w.x.y.z/", true},
      // Left to the parser, which accepts some of them.
      {"https://Example.COM/Path", false},
      {"https://example.com:8080/x", false},
      {"https://user@example.com/x", false},
      {"https://example.com/x y", false},
      {"https://example.com/%41%zz", false},
      {"https://example.com/a#b#c", false},
      {"https://exa_mple.com/", false},
      {"https://example.com/\xC3\xA9", false},
      {"https://b\xC3\xBC" "cher.de/", false},
      {"https://xn--bcher-kva.de/", false},
      {"https://a--b.com/", false},
      {"https://192.168.0.1/", false},
      {"https://[::1]/", false},
      {"mailto:someone@example.com", false},
      {"vellumo://page/0123", false},
      {"https://" + longLabel + "a.com", false},
      {"https://-example.com/", false},
      {"https://example-.com/", false},
      {"https://example..com/", false},
      {"https://example.com./", false},
      {"https://example.com:99999/", false},
      {"https://[::1/", false},
      {"https://exa mple.com/", false},
      {"https:///path", false},
      {"https://", false},
      {"https:example.com", false},
      {"ftp://example.com", false},
      {"javascript:alert(1)", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlainWebLink::matches(c.link), c.plain) << c.link;
    if (c.plain) {
      EXPECT_TRUE(parserAccepts(c.link)) << c.link;
    }
    // The parser does not judge schemes, so the two schemes in the table that a link may not have
    // are excluded by hand before comparing.
    const bool knownScheme = !c.link.starts_with("ftp:") && !c.link.starts_with("javascript:");
    EXPECT_EQ(TextRun::isValidLink(c.link), knownScheme && parserAccepts(c.link)) << c.link;
  }
}

TEST(PlainWebLinkTest, NoByteMakesAPlainAddressOneTheParserRefuses) {
  // Every byte put at every place of a few addresses: whatever still counts
  // as plain must be accepted by the URL parser.
  const std::vector<std::string> seeds = {"https://a-b.example.org/p/q?x=1#f", "http://h"};
  int plain = 0;
  for (const auto& seed : seeds) {
    for (std::size_t at = 0; at <= seed.size(); ++at) {
      // Byte 0 is left out; every other value is tried, including those that are not valid UTF-8
      // on their own.
      for (int byte = 1; byte < 256; ++byte) {
        const std::string inserted = seed.substr(0, at) + static_cast<char>(byte) + seed.substr(at);
        // At the end of the seed there is no byte to replace, so the unchanged seed is tested
        // instead.
        const std::string replaced =
            at < seed.size() ? seed.substr(0, at) + static_cast<char>(byte) + seed.substr(at + 1) : seed;
        for (const auto& link : {inserted, replaced}) {
          if (!PlainWebLink::matches(link)) continue;
          ++plain;
          EXPECT_TRUE(parserAccepts(link)) << link;
        }
      }
    }
  }
  // Without this the test would also pass if matches() refused everything and the parser were
  // never asked.
  EXPECT_GT(plain, 0);
}

}  // namespace
}  // namespace vellumo
