/*
 * Pins the text form in which a session is stored and the rules for reading it back. Writing must
 * give one exact text; reading forgives oddities in the photo fields and a missing email, but
 * throws StoredSessionInvalid for a wrong shape elsewhere. Most cases start from the text of
 * `sample` and change it. The label shown for an account is checked at the end.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "account/session_record.h"

namespace vellumo {
namespace {

SessionRecord sample() {
  SessionRecord record;
  record.accessToken = "at";
  // The odd 123 milliseconds would be lost, and noticed, if the time were ever stored in whole
  // seconds.
  record.accessExpiresAt = Clock::TimePoint(std::chrono::milliseconds(1768478460123));
  record.refreshToken = "rt";
  record.user = {"u1", std::nullopt, "a@example.com"};
  record.provider = "google";
  record.photoUrl = "https://photos.example/a.png";
  record.photoResolved = true;
  return record;
}

TEST(SessionRecordTest, StoredTextHasTheKeysInOrderAndReadsBack) {
  const SessionRecord record = sample();
  const std::string text = record.toStoredText();
  // Compared as text and not as parsed JSON, so the order of the keys counts too. The absent
  // display name must be written as null, not left out.
  EXPECT_EQ(text,
            R"({"access_token":"at","access_expires_at":1768478460123,"refresh_token":"rt",)"
            R"("user":{"id":"u1","display_name":null,"email":"a@example.com"},"provider":"google",)"
            R"("photo_url":"https://photos.example/a.png","photo_resolved":true,"photo_hidden":false})");
  EXPECT_EQ(SessionRecord::fromStoredText(text), record);
}

TEST(SessionRecordTest, LenientFieldsReadByTheirRules) {
  auto json = nlohmann::json::parse(sample().toStoredText());
  json["photo_url"] = "";
  // Neither 1 nor "true" is a JSON boolean, so both flags read as false instead of being
  // converted. The sample has photo_resolved set, which shows the value was really dropped.
  json["photo_resolved"] = 1;
  json["photo_hidden"] = "true";
  json["user"].erase("email");
  const SessionRecord record = SessionRecord::fromStoredText(json.dump());
  EXPECT_EQ(record.photoUrl, std::nullopt);
  EXPECT_FALSE(record.photoResolved);
  EXPECT_FALSE(record.photoHidden);
  EXPECT_EQ(record.user.email, std::nullopt);
}

TEST(SessionRecordTest, WrongShapesAreRefused) {
  const auto good = nlohmann::json::parse(sample().toStoredText());
  // The expiry must be an integer: 1.5 and a string of digits are both refused. An email of the
  // wrong type is refused as well, although a missing one is fine.
  const std::vector<std::function<void(nlohmann::json&)>> breaks = {
      [](nlohmann::json& j) { j.erase("user"); },
      [](nlohmann::json& j) { j["user"] = "u1"; },
      [](nlohmann::json& j) { j["user"]["id"] = 7; },
      [](nlohmann::json& j) { j["user"]["email"] = 7; },
      [](nlohmann::json& j) { j["access_expires_at"] = 1.5; },
      [](nlohmann::json& j) { j["access_expires_at"] = "1768478460123"; },
      [](nlohmann::json& j) { j.erase("refresh_token"); },
      [](nlohmann::json& j) { j["provider"] = nullptr; },
      [](nlohmann::json& j) { j = nlohmann::json::array(); },
  };
  for (std::size_t i = 0; i < breaks.size(); ++i) {
    // A fresh copy for each case, so the damage does not add up and hide which change was refused.
    auto broken = good;
    breaks[i](broken);
    EXPECT_THROW(SessionRecord::fromStoredText(broken.dump()), StoredSessionInvalid) << "case " << i;
  }
  // Text that does not parse gives the same exception as a wrong shape, so a caller has one type
  // to catch.
  EXPECT_THROW(SessionRecord::fromStoredText("not json"), StoredSessionInvalid);
}

TEST(AccountUserTest, LabelPrefersEmailThenNameThenShortId) {
  EXPECT_EQ((AccountUser{"0123456789", "Ada", "ada@example.com"}.label()), "ada@example.com");
  EXPECT_EQ((AccountUser{"0123456789", "Ada", std::nullopt}.label()), "Ada");
  // An empty email counts as none, and with no name either the label is the first eight characters
  // of the id.
  EXPECT_EQ((AccountUser{"0123456789", std::nullopt, ""}.label()), "01234567");
}

}  // namespace
}  // namespace vellumo
