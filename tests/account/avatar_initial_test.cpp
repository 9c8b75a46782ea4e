/*
 * Checks which initial stands for a profile: the first character of the name or, if that is blank,
 * of the email, in upper case by the rules of the given language, and an empty string when both
 * are blank.
 */
#include <gtest/gtest.h>

#include "account/avatar_initial.h"

namespace vellumo {
namespace {

AccountProfile named(std::optional<std::string> name, std::optional<std::string> email) {
  return {{"u1", std::move(name), std::move(email)}, std::nullopt, false};
}

TEST(AvatarInitialTest, TheFirstCharacterAsTheLanguageWritesItUpperCase) {
  struct Case {
    AccountProfile profile;
    std::optional<QString> language;
    QString expected;
  };
  const std::vector<Case> cases = {
      {named("ada", "x@example.com"), std::nullopt, "A"},
      {named("   ", "bob@example.com"), QString("en"), "B"},
      {named(std::nullopt, "  carol@example.com"), QString("en"), "C"},
      {named("élodie", std::nullopt), QString("fr"), "É"},
      {named("irmak", std::nullopt), QString("tr"), "İ"},
      {named("irmak", std::nullopt), QString("az"), "İ"},
      {named("irmak", std::nullopt), QString("en"), "I"},
      // One grapheme: the family emoji stays whole, with its joiners.
      {named("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7 family", std::nullopt),
       QString("en"), QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7")},
      {named(" ", " "), QString("en"), QString()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AvatarInitial::of(c.profile, c.language), c.expected)
        << c.profile.user.displayName.value_or("-") << " " << c.language.value_or("-").toStdString();
  }
}

}  // namespace
}  // namespace vellumo
