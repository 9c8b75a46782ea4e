/*
 * Plays the OAuth provider and the account service from in-memory maps. A sign-in runs through
 * authorize, which binds a code to a user and a PKCE challenge, then exchangeCode, which trades
 * the code for an ID token, then signIn, which trades the ID token for an access and refresh pair
 * that refresh can renew. builtIn sends those four routes on without a bearer check and puts the
 * rest behind authorized. Sessions are looked up by token and are marked invalid, not erased. A
 * user has to be added before a code or a token can be made for them.
 */
#include "support/fake_account_service.h"

#include <QtCore/QCryptographicHash>
#include <QtNetwork/QSslConfiguration>

#include <algorithm>
#include <cstring>

namespace vellumo::testing {

namespace {

// The URL-safe alphabet without padding is what both JWT segments and S256 challenges use. A
// trailing "=" here would make a correct client's challenge differ in exchangeCode.
QByteArray base64Url(const QByteArray& bytes) {
  return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

constexpr const char* kDevicesPrefix = "/v1/me/devices/";

}  // namespace

FakeAccountService::FakeAccountService(std::optional<Tls> tls) : tls_(tls.has_value()) {
  if (tls) {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(tls->certificate);
    configuration.setPrivateKey(tls->key);
    // The certificate and key go in before listening starts, so that the first connection is
    // already served over TLS.
    sslSetup(configuration);
  }
  listenOnLoopback("the fake account service");
}

QString FakeAccountService::baseUrl() const {
  return QString(tls_ ? "https" : "http") + "://127.0.0.1:" + QString::number(port());
}

void FakeAccountService::addUser(User user) {
  // The id is copied first because the next line moves the user, and its id with it, into the map.
  // Adding an id again replaces the user but leaves their tokens and devices.
  const std::string id = user.id;
  users_[id] = std::move(user);
  // The first user added is the one signed in until signInAs names another.
  if (signInAs_.empty()) signInAs_ = id;
}

// Builds header.claims.signature with a fixed last part; signIn splits on the dots and reads the
// claims from the middle. An absent email or picture is left out, not sent as null. An unknown
// user id makes at() throw std::out_of_range.
std::string FakeAccountService::idTokenFor(const std::string& userId) const {
  const User& user = users_.at(userId);
  nlohmann::json claims{{"sub", user.id}, {"aud", kClientId}};
  if (user.email) claims["email"] = *user.email;
  if (user.picture) claims["picture"] = *user.picture;
  return (base64Url(R"({"alg":"none"})") + "." + base64Url(QByteArray::fromStdString(claims.dump())) + ".sig")
      .toStdString();
}

void FakeAccountService::addDevice(const std::string& userId, nlohmann::json device) {
  devices_[userId].push_back(std::move(device));
}

// Entries are flagged, not erased, because builtIn passes a userId that lives inside one of these
// very entries; erasing it in the loop would leave the reference dangling.
void FakeAccountService::revokeSessionsOf(const std::string& userId) {
  for (auto* tokens : {&accessTokens_, &refreshTokens_}) {
    for (auto& [token, session] : *tokens) {
      if (session.userId == userId) session.valid = false;
    }
  }
}

// Unlike the ID token, the reply keeps the keys of absent values and sets them to null.
nlohmann::json FakeAccountService::userJson(const User& user) const {
  return {{"id", user.id},
          {"display_name", user.displayName ? nlohmann::json(*user.displayName) : nlohmann::json(nullptr)},
          {"email", user.email ? nlohmann::json(*user.email) : nlohmann::json(nullptr)}};
}

nlohmann::json FakeAccountService::issuePair(const std::string& userId, const std::string& deviceId) {
  // One counter numbers both tokens, and a refresh without rotation advances it too: after
  // access-1 and refresh-1, such a refresh gives access-2, and the next pair is access-3 and
  // refresh-3.
  ++issued_;
  lastAccessToken = "access-" + std::to_string(issued_);
  lastRefreshToken = "refresh-" + std::to_string(issued_);
  accessTokens_[lastAccessToken] = Session{userId, deviceId, true};
  refreshTokens_[lastRefreshToken] = Session{userId, deviceId, true};
  return {{"access_token", lastAccessToken}, {"refresh_token", lastRefreshToken}, {"expires_in", expiresIn}};
}

std::variant<FakeAccountService::Session*, FakeAccountService::Answer> FakeAccountService::authorized(
    const Request& request) {
  const std::optional<std::string> bearer = request.bearerToken();
  if (!bearer) return Answer::error(401, "unauthorized", "missing_token");
  const std::string& token = *bearer;
  const auto found = accessTokens_.find(token);
  // Revocation is checked before expiry, so a token that is both answers invalid_token.
  if (found == accessTokens_.end() || !found->second.valid) return Answer::error(401, "unauthorized", "invalid_token");
  // Expiry comes from the list alone; the expires_in sent to the client starts no timer here.
  if (std::find(expired_.begin(), expired_.end(), token) != expired_.end()) {
    return Answer::error(401, "unauthorized", "token_expired");
  }
  // The pointer stays good while other tokens are added, since std::map does not move its entries.
  return &found->second;
}

FakeAccountService::Answer FakeAccountService::authorize(const Request& request) {
  const QUrlQuery& query = request.query;
  if (query.queryItemValue("client_id") != kClientId || query.queryItemValue("response_type") != "code" ||
      query.queryItemValue("code_challenge_method") != "S256" || query.queryItemValue("code_challenge").isEmpty()) {
    return Answer::error(400, "invalid_request", "bad_authorize_request");
  }
  // A slash inside the code, as Google's own codes have, proves that the
  // client sends the code back decoded.
  const std::string code = "4/code-" + std::to_string(codes_.size() + 1);
  // Fully decoded, as exchangeCode decodes the form's redirect_uri before comparing the two.
  const QString redirect = query.queryItemValue("redirect_uri", QUrl::FullyDecoded);
  // The user is fixed now, so a later signInAs does not change whom this code signs in.
  codes_[code] = Code{signInAs_, query.queryItemValue("code_challenge"), redirect};
  QUrl target(redirect);
  QUrlQuery back;
  back.addQueryItem("code", QString::fromStdString(code));
  back.addQueryItem("state", query.queryItemValue("state", QUrl::FullyDecoded));
  // setQuery replaces any query the redirect address already had. The state goes back as it came,
  // for the client to match against its own.
  target.setQuery(back);
  Answer answer;
  answer.status = 302;
  answer.headers = {{"Location", target.toEncoded()}};
  return answer;
}

FakeAccountService::Answer FakeAccountService::exchangeCode(const Request& request) {
  const QUrlQuery form = request.form();
  const std::string code = form.queryItemValue("code", QUrl::FullyDecoded).toStdString();
  const auto found = codes_.find(code);
  if (found == codes_.end()) return Answer::error(400, "invalid_grant", "unknown_code");
  // A copy, because erasing the entry would destroy what found points to.
  const Code issued = found->second;
  // The code is used up before the other checks, so a failed exchange spends it too and a second
  // try gets unknown_code.
  codes_.erase(found);
  const QByteArray verifier = form.queryItemValue("code_verifier", QUrl::FullyDecoded).toUtf8();
  // Hashes the raw 32-byte digest's base64url form, 43 characters, against the challenge kept by
  // authorize; a hex digest would not match.
  const QString challenge =
      QString::fromLatin1(base64Url(QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)));
  if (form.queryItemValue("grant_type") != "authorization_code" || challenge != issued.challenge ||
      form.queryItemValue("client_id") != kClientId ||
      form.queryItemValue("client_secret", QUrl::FullyDecoded) != kClientSecret ||
      form.queryItemValue("redirect_uri", QUrl::FullyDecoded) != issued.redirectUri) {
    return Answer::error(400, "invalid_grant", "bad_token_request");
  }
  return Answer::json(200, {{"access_token", "google-access"},
                            {"token_type", "Bearer"},
                            {"expires_in", 3599},
                            {"id_token", idTokenFor(issued.userId)}});
}

FakeAccountService::Answer FakeAccountService::signIn(const Request& request) {
  const auto body = request.json();
  // The contains checks come before the subscripts because reading a missing key of a const JSON
  // object is undefined.
  if (!body.is_object() || !body.contains("id_token") || !body["id_token"].is_string() ||
      !body.contains("device") || !body["device"].is_object()) {
    return Answer::error(400, "bad_request", "bad_body");
  }
  const QList<QByteArray> parts = QByteArray::fromStdString(body["id_token"].get<std::string>()).split('.');
  if (parts.size() != 3) return Answer::error(401, "unauthorized", "invalid_id_token");
  // With exceptions off, malformed JSON gives a discarded value, which the is_object test below
  // turns into a 401.
  const auto claims = nlohmann::json::parse(
      QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding).toStdString(), nullptr, false);
  if (!claims.is_object() || !users_.contains(claims.value("sub", ""))) {
    return Answer::error(401, "unauthorized", "invalid_id_token");
  }
  const User& user = users_.at(claims["sub"].get<std::string>());
  const auto& device = body["device"];
  const std::string deviceId = device.value("id", "");
  auto& devices = devices_[user.id];
  // Signing in again from a device replaces its entry and moves it to the end, so the list holds
  // one entry per signed-in id.
  std::erase_if(devices, [&](const nlohmann::json& entry) { return entry.value("id", "") == deviceId; });
  devices.push_back({{"id", deviceId},
                     {"app_id", device.value("app_id", "")},
                     {"platform", device.value("platform", "")},
                     {"name", device.value("name", "")},
                     {"app_version", device.value("app_version", "")},
                     {"created_at", "2026-01-15T12:00:00Z"},
                     {"last_seen_at", "2026-01-15T12:00:00Z"}});
  nlohmann::json reply = issuePair(user.id, deviceId);
  reply["user"] = userJson(user);
  return Answer::json(200, reply);
}

FakeAccountService::Answer FakeAccountService::refresh(const Request& request) {
  const auto body = request.json();
  const std::string token = body.is_object() ? body.value("refresh_token", "") : "";
  const auto found = refreshTokens_.find(token);
  if (found == refreshTokens_.end() || !found->second.valid) {
    return Answer::error(401, "unauthorized", "invalid_refresh_token");
  }
  const Session session = found->second;
  // Without rotation the same refresh token goes back and stays valid, and lastRefreshToken is
  // left alone.
  if (!rotateRefresh) {
    ++issued_;
    lastAccessToken = "access-" + std::to_string(issued_);
    accessTokens_[lastAccessToken] = session;
    return Answer::json(200, {{"access_token", lastAccessToken}, {"refresh_token", token}, {"expires_in", expiresIn}});
  }
  // The used token dies here, so sending it again gets invalid_refresh_token. Access tokens issued
  // earlier keep working.
  found->second.valid = false;
  return Answer::json(200, issuePair(session.userId, session.deviceId));
}

FakeAccountService::Answer FakeAccountService::builtIn(const Request& request) {
  const QString route = request.method + " " + request.path;
  if (route == "GET /oauth/authorize") return authorize(request);
  if (route == "POST /oauth/token") return exchangeCode(request);
  if (route == "POST /v1/auth/google") return signIn(request);
  if (route == "POST /v1/auth/refresh") return refresh(request);

  // The check precedes route matching, so an unknown path without a good token answers 401, not
  // 404.
  auto checked = authorized(request);
  if (auto* refused = std::get_if<Answer>(&checked)) return *refused;
  Session& session = *std::get<Session*>(checked);
  if (route == "POST /v1/auth/logout") {
    // Logging out ends the user's sessions on all devices, while the device list stays.
    revokeSessionsOf(session.userId);
    return Answer::json(200, nlohmann::json::object());
  }
  if (route == "GET /v1/me/devices") {
    nlohmann::json list = nlohmann::json::array();
    // Each entry is copied, since "current" depends on who asks and must not be stored.
    for (auto entry : devices_[session.userId]) {
      entry["current"] = entry.value("id", "") == session.deviceId;
      list.push_back(std::move(entry));
    }
    return Answer::json(200, {{"devices", list}});
  }
  if (request.method == "DELETE" && request.path.startsWith(kDevicesPrefix)) {
    // The id is decoded after the prefix is cut: "/v1/me/devices/dev%201" names the device "dev
    // 1".
    const std::string id = QUrl::fromPercentEncoding(request.path.mid(int(strlen(kDevicesPrefix))).toUtf8()).toStdString();
    auto& devices = devices_[session.userId];
    const auto before = devices.size();
    std::erase_if(devices, [&](const nlohmann::json& entry) { return entry.value("id", "") == id; });
    if (devices.size() == before) return Answer::error(404, "not_found", "device_not_found");
    return Answer{200, {}, {}, {}};
  }
  if (route == "DELETE /v1/me") {
    const auto body = request.json();
    const User& user = users_.at(session.userId);
    // A user without an email confirms with the id: for "u1" the body needs {"confirm":"u1"}. A
    // missing confirm reads as "".
    const std::string expected = user.email ? *user.email : user.id;
    if (!body.is_object() || body.value("confirm", "") != expected) {
      return Answer::error(400, "bad_request", "confirmation_mismatch");
    }
    // The user record itself stays, so the reference remains valid for the lines below and the
    // user can sign in again with an empty device list.
    revokeSessionsOf(user.id);
    devices_.erase(user.id);
    return Answer::json(200, {{"job_id", "job-" + user.id}});
  }
  return Answer::error(404, "not_found", "no_route");
}

}  // namespace vellumo::testing
