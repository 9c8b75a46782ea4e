/*
 * Turns each account operation into one HTTP request and its JSON reply into typed values. The
 * coroutines build an ApiRequest that owns its token and body, hand it to the client and wait.
 * Token pairs, instants and device lists are read by static functions, which throw nlohmann's
 * exceptions on a wrong shape; the client's own exceptions pass through uncaught. The only state
 * is the borrowed client, so no call depends on an earlier one.
 */
#include "account/account_api.h"

#include <QtCore/QDateTime>

#include "account/account_api_client.h"
#include "account/client_identity.h"

namespace vellumo {

namespace {

// nlohmann's own error type, so that a bad instant fails like every other
// wrong shape of a reply.
[[noreturn]] void wrongShape(const std::string& what) {
  throw nlohmann::json::type_error::create(302, what, nullptr);
}

// get<std::int64_t>() alone would convert a float or a boolean without complaint, so the type is
// checked first: 3600 passes, while 3600.5, true and "3600" throw.
std::int64_t integer(const nlohmann::json& value) {
  if (!value.is_number_integer()) wrongShape("expected an integer");
  return value.get<std::int64_t>();
}

}  // namespace

TokenPair AccountApi::readTokenPair(const nlohmann::json& reply) {
  TokenPair pair;
  pair.accessToken = reply.at("access_token").get<std::string>();
  pair.refreshToken = reply.at("refresh_token").get<std::string>();
  pair.expiresIn = std::chrono::seconds(integer(reply.at("expires_in")));
  return pair;
}

Clock::TimePoint AccountApi::readInstant(const nlohmann::json& text) {
  // Text that does not parse gives an invalid QDateTime rather than an exception, hence the check
  // before the conversion. "1970-01-01T00:00:01.500Z" comes out as 1500 milliseconds after the
  // epoch.
  const auto parsed = QDateTime::fromString(QString::fromStdString(text.get<std::string>()), Qt::ISODateWithMs);
  if (!parsed.isValid()) wrongShape("expected an ISO 8601 time");
  return Clock::TimePoint(std::chrono::milliseconds(parsed.toMSecsSinceEpoch()));
}

// All or nothing: one entry with a missing or mistyped field throws out of the loop and no list is
// returned, while an empty array gives an empty vector. The order of the reply is kept.
std::vector<DeviceEntry> AccountApi::readDevices(const nlohmann::json& reply) {
  std::vector<DeviceEntry> entries;
  for (const auto& item : reply.at("devices")) {
    DeviceEntry entry;
    entry.id = item.at("id").get<std::string>();
    entry.appId = item.at("app_id").get<std::string>();
    entry.platform = item.at("platform").get<std::string>();
    entry.name = item.at("name").get<std::string>();
    // Required by the service's contract although nothing here shows them.
    (void)item.at("app_version").get<std::string>();
    (void)readInstant(item.at("created_at"));
    entry.lastSeenAt = readInstant(item.at("last_seen_at"));
    entry.current = item.at("current").get<bool>();
    entries.push_back(std::move(entry));
  }
  return entries;
}

QCoro::Task<SignInReply> AccountApi::signInWithGoogle(const ClientIdentity& identity, std::string deviceId,
                                                      std::string idToken) {
  nlohmann::ordered_json body;
  body["id_token"] = std::move(idToken);
  body["device"] = identity.deviceRecord(deviceId);
  // The body is an ordered_json but the request holds a plain json, so it is converted by way of
  // its text. Plain json sorts its keys, so "device" is sent ahead of "id_token".
  ApiRequest request{"POST", "/v1/auth/google", std::nullopt, {}, nlohmann::json::parse(body.dump()), std::nullopt};
  auto sending = client_.send(std::move(request));
  const nlohmann::json reply = co_await std::move(sending);
  SignInReply out;
  out.tokens = readTokenPair(reply);
  const auto& user = reply.at("user");
  if (!user.is_object()) wrongShape("user is no object");
  out.user = AccountUser::fromJson(user);
  co_return out;
}

QCoro::Task<TokenPair> AccountApi::refresh(std::string refreshToken) {
  ApiRequest request{"POST", "/v1/auth/refresh", std::nullopt, {}, nlohmann::json{{"refresh_token", refreshToken}},
                     std::nullopt};
  auto sending = client_.send(std::move(request));
  const nlohmann::json reply = co_await std::move(sending);
  co_return readTokenPair(reply);
}

QCoro::Task<void> AccountApi::logout(std::string token) {
  ApiRequest request{"POST", "/v1/auth/logout", std::move(token), {}, std::nullopt, std::nullopt};
  auto sending = client_.send(std::move(request));
  // Only completion matters here: the reply's JSON is dropped, and a failure reaches the caller as
  // the client's exception.
  co_await std::move(sending);
}

QCoro::Task<std::vector<DeviceEntry>> AccountApi::devices(std::string token) {
  ApiRequest request{"GET", "/v1/me/devices", std::move(token), {}, std::nullopt, std::nullopt};
  auto sending = client_.send(std::move(request));
  const nlohmann::json reply = co_await std::move(sending);
  co_return readDevices(reply);
}

QCoro::Task<void> AccountApi::revokeDevice(std::string token, std::string deviceId) {
  // The id is one path segment, whatever it holds.
  const std::string segment = QUrl::toPercentEncoding(QString::fromStdString(deviceId)).toStdString();
  // Without the encoding, an id such as "a/b" would add a level to the path; encoded, it becomes
  // "a%2Fb".
  ApiRequest request{"DELETE", "/v1/me/devices/" + segment, std::move(token), {}, std::nullopt, std::nullopt};
  auto sending = client_.send(std::move(request));
  co_await std::move(sending);
}

QCoro::Task<std::string> AccountApi::deleteAccount(std::string token, std::string confirmation) {
  ApiRequest request{"DELETE", "/v1/me", std::move(token), {}, nlohmann::json{{"confirm", confirmation}},
                     std::nullopt};
  auto sending = client_.send(std::move(request));
  const nlohmann::json reply = co_await std::move(sending);
  co_return reply.at("job_id").get<std::string>();
}

}  // namespace vellumo
