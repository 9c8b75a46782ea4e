// Link texts: the internal page link, and typed addresses checked against
// the same rule worked out with Python's urllib.parse.urlsplit.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

#include "editor/input/link_target.h"

namespace vellumo {
namespace {

// Python's answers for `texts`, run through the reference script.
std::vector<std::optional<QString>> urlsplitAnswers(const std::vector<QString>& texts) {
  QJsonArray input;
  for (const QString& text : texts) input.append(text);
  QProcess python;
  python.start(QStringLiteral("python3"), {QStringLiteral(VELLUMO_TEST_SOURCE_DIR "/link_target_reference.py")});
  EXPECT_TRUE(python.waitForStarted());
  python.write(QJsonDocument(input).toJson(QJsonDocument::Compact));
  python.closeWriteChannel();
  EXPECT_TRUE(python.waitForFinished(20000));
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  std::vector<std::optional<QString>> out;
  for (const auto& value : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
    out.push_back(value.isNull() ? std::nullopt : std::optional<QString>(value.toString()));
  }
  return out;
}

TEST(LinkTargetTest, TypedAddressesAgreeWithPythonsSplitter) {
  if (QStandardPaths::findExecutable("python3").isEmpty()) GTEST_FAIL() << "python3 is not installed";
  const struct {
    const char* typed;
    std::optional<const char*> answer;
    // Python's splitter accepts what does not parse as an address here.
    bool lenientInPython = false;
  } cases[] = {
      {"example.com", "https://example.com"},
      {"  example.com/path?q=1#top  ", "https://example.com/path?q=1#top"},
      {"https://Example.COM", "https://Example.COM"},
      {"HTTP://example.com", "HTTP://example.com"},
      {"intranet", std::nullopt},
      {"localhost", "https://localhost"},
      {"localhost:8080", std::nullopt},  // "localhost" is taken for the scheme
      {"http://localhost:8080", "http://localhost:8080"},
      {"http://LOCALHOST", "http://LOCALHOST"},
      {"ftp://example.com", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
      {"vellumo://page/0123456789abcdef0123456789abcdef", std::nullopt},
      {"mailto:ann@example.com", "mailto:ann@example.com"},
      {"MAILTO:ann@example.com", "MAILTO:ann@example.com"},
      {"mailto:ann", std::nullopt},
      {"ann@example.com", "https://ann@example.com"},
      {"https://user:secret@example.com/", "https://user:secret@example.com/"},
      {"https://example.com@evil", std::nullopt},  // the host is "evil"
      {"https://[::1]/", std::nullopt},
      {"https://[2001:db8::1]:443/", std::nullopt},
      {"https://[::1/", std::nullopt},
      {"https://example.com]", std::nullopt},
      {"https:///path.only", std::nullopt},
      {"https://.", "https://."},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"example.com/ü", "https://example.com/ü"},
      {"https://exa mple.com", std::nullopt, true},
      {"https://example.com:abc/", std::nullopt, true},
      {"https://example.com/a b", std::nullopt, true},
  };
  std::vector<QString> texts;
  for (const auto& c : cases) texts.push_back(QString::fromUtf8(c.typed));
  const auto python = urlsplitAnswers(texts);
  ASSERT_EQ(python.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const auto& c = cases[i];
    const std::optional<QString> expected =
        c.answer ? std::optional<QString>(QString::fromUtf8(*c.answer)) : std::nullopt;
    EXPECT_EQ(normalizeLinkTarget(texts[i]), expected) << c.typed;
    if (c.lenientInPython) {
      EXPECT_NE(python[i], expected) << c.typed << " is now refused by Python too";
    } else {
      EXPECT_EQ(python[i], expected) << c.typed;
    }
  }
}

TEST(LinkTargetTest, PageLinksNameTheirPage) {
  const std::string uid = "0123456789abcdef0123456789abcdef";
  EXPECT_EQ(PageLink::urlFor(uid), QStringLiteral("vellumo://page/0123456789abcdef0123456789abcdef"));
  EXPECT_EQ(PageLink::uidOf(PageLink::urlFor(uid)), uid);
  for (const char* other : {"vellumo://page/0123456789ABCDEF0123456789ABCDEF", "vellumo://page/0123",
                            "https://page/0123456789abcdef0123456789abcdef",
                            "vellumo://page/0123456789abcdef0123456789abcdef/x"}) {
    EXPECT_EQ(PageLink::uidOf(QString::fromUtf8(other)), std::nullopt) << other;
  }
}

}  // namespace
}  // namespace vellumo
