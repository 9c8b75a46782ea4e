/*
 * Runs one browser sign-in at a time and turns its many possible endings into a single result.
 * signIn() starts a loopback server, sets up the authorization-code flow, opens the browser and
 * waits on the attempt's shared outcome. Signal handlers and a timer can each settle that outcome,
 * and the first to do so decides. Afterwards the coroutine drops the timer, closes the server and
 * leaves the Qt objects to the event loop for deletion. The static helpers make the PKCE values
 * and read the picture from the ID token.
 */
#include "account/google_sign_in_provider.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QRandomGenerator>
#include <QtNetwork/QHostAddress>
#include <QtNetworkAuth/QOAuth2AuthorizationCodeFlow>
#include <QtNetworkAuth/QOAuthHttpServerReplyHandler>

#include <nlohmann/json.hpp>

#include <memory>

#include "account/shared_outcome.h"
#include "platform/timer_source.h"
#include "platform/external_links.h"

namespace vellumo {

namespace {

// 32 random bytes: the verifier length RFC 7636 recommends (43 characters).
constexpr int kVerifierBytes = 32;
// 24 bytes encode to exactly 32 base64 characters, with no padding to drop.
constexpr int kStateBytes = 24;

QByteArray base64Url(const QByteArray& bytes) {
  return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// The count must be a multiple of 4, since the generator fills whole 32-bit words; the sizes used
// here, 32 and 24, make 8 and 6 words.
QByteArray randomBytes(int count) {
  QByteArray bytes(count, Qt::Uninitialized);
  QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(bytes.data()),
                                       reinterpret_cast<quint32*>(bytes.data() + count));
  return bytes;
}

// One attempt: the flow, its loopback server and the outcome they settle.
struct Attempt {
  // Declared before the flow that uses it, so that the flow is destroyed first if the attempt
  // still holds both.
  std::unique_ptr<QOAuthHttpServerReplyHandler> handler;
  std::unique_ptr<QOAuth2AuthorizationCodeFlow> flow;
  SharedOutcome<ProviderSignInResult> outcome;
  std::unique_ptr<PendingTimer> abandon;

  void finish(ProviderSignInResult result) {
    // Later endings are dropped: an error or time-out after a grant cannot replace the result.
    if (!outcome.settled()) outcome.settle(std::move(result));
  }
};

}  // namespace

GoogleSignInProvider::GoogleSignInProvider(GoogleOAuthSettings settings, ExternalLinks& opener, TimerSource& timers,
                                           QNetworkAccessManager* http)
    : settings_(std::move(settings)), opener_(opener), timers_(timers), http_(http) {}

std::string GoogleSignInProvider::newVerifier() { return base64Url(randomBytes(kVerifierBytes)).toStdString(); }

std::string GoogleSignInProvider::challengeOf(const std::string& verifier) {
  // Hashes the verifier's text, not the random bytes behind it; the 32-byte digest again gives 43
  // characters.
  return base64Url(QCryptographicHash::hash(QByteArray::fromStdString(verifier), QCryptographicHash::Sha256))
      .toStdString();
}

std::optional<std::string> GoogleSignInProvider::pictureOf(const std::string& idToken) {
  const QList<QByteArray> parts = QByteArray::fromStdString(idToken).split('.');
  // A signed token reads header.payload.signature, so the claims are in the middle part.
  if (parts.size() != 3) return std::nullopt;
  const auto decoded = QByteArray::fromBase64Encoding(parts[1], QByteArray::Base64UrlEncoding);
  if (!decoded) return std::nullopt;
  // The last argument turns a parse error into a discarded value instead of an exception;
  // is_object() then refuses it, along with arrays and plain values.
  const auto claims = nlohmann::json::parse(decoded.decoded.toStdString(), nullptr, false);
  if (!claims.is_object()) return std::nullopt;
  const auto picture = claims.find("picture");
  if (picture == claims.end() || !picture->is_string() || picture->get<std::string>().empty()) return std::nullopt;
  return picture->get<std::string>();
}

QCoro::Task<ProviderSignInResult> GoogleSignInProvider::signIn() {
  if (!settings_.configured()) co_return SignInFailure::notConfigured;
  // A second call fails without touching the running attempt. Each return after the flag is set
  // has to clear it, or later sign-ins would all fail.
  if (busy_) co_return SignInFailure::failed;
  busy_ = true;

  auto attempt = std::make_shared<Attempt>();
  // Port 0 lets the system pick a free port.
  attempt->handler = std::make_unique<QOAuthHttpServerReplyHandler>(QHostAddress(QHostAddress::LocalHost), 0);
  if (!attempt->handler->isListening()) {
    busy_ = false;
    co_return SignInFailure::failed;
  }
  attempt->flow = std::make_unique<QOAuth2AuthorizationCodeFlow>(http_);
  QOAuth2AuthorizationCodeFlow& flow = *attempt->flow;
  flow.setClientIdentifier(settings_.clientId);
  flow.setClientIdentifierSharedKey(settings_.clientSecret);
  flow.setAuthorizationUrl(settings_.authorizationUrl);
  flow.setAccessTokenUrl(settings_.tokenUrl);
  flow.setScope(settings_.scope);
  const QString state = QString::fromLatin1(base64Url(randomBytes(kStateBytes)));
  flow.setState(state);
  const std::string verifier = newVerifier();
  const QString challenge = QString::fromStdString(challengeOf(verifier));
  // The browser carries only the challenge; the verifier goes out with the code exchange and shows
  // that both requests belong to the same attempt.
  flow.setModifyParametersFunction([verifier, challenge](QAbstractOAuth::Stage stage,
                                                         QMultiMap<QString, QVariant>* parameters) {
    if (stage == QAbstractOAuth::Stage::RequestingAuthorization) {
      parameters->insert("code_challenge", challenge);
      parameters->insert("code_challenge_method", "S256");
    } else if (stage == QAbstractOAuth::Stage::RequestingAccessToken) {
      parameters->insert("code_verifier", QString::fromStdString(verifier));
      // The flow hands on the code as the redirect carried it, still
      // percent-encoded; the token endpoint wants the code itself.
      const QString code = parameters->value("code").toString();
      // For example, 4%2Fab becomes 4/ab.
      parameters->replace("code", QUrl::fromPercentEncoding(code.toUtf8()));
    }
  });

  Attempt* raw = attempt.get();
  // Connected before the flow's own handler, so that an answer with a
  // foreign state ends the attempt instead of being ignored.
  QObject::connect(raw->handler.get(), &QAbstractOAuthReplyHandler::callbackReceived, raw->handler.get(),
                   [raw, state](const QVariantMap& values) {
                     if (values.contains("error")) return;  // the flow reports it
                     if (values.value("state").toString() != state) raw->finish(SignInFailure::failed);
                   });
  flow.setReplyHandler(raw->handler.get());
  QObject::connect(&flow, &QAbstractOAuth::authorizeWithBrowser, &flow, [this, raw](const QUrl& url) {
    // No application takes web addresses: this computer cannot run the flow.
    if (!opener_.open(url)) raw->finish(SignInFailure::notConfigured);
  });
  QObject::connect(&flow, &QAbstractOAuth2::error, &flow,
                   [raw](const QString& error, const QString&, const QUrl&) {
                     // access_denied is the standard OAuth error for a refused consent, so it
                     // counts as the user's own choice and not as a failure.
                     raw->finish(error == "access_denied" ? SignInFailure::canceled : SignInFailure::failed);
                   });
  QObject::connect(&flow, &QAbstractOAuth::requestFailed, &flow,
                   [raw](QAbstractOAuth::Error) { raw->finish(SignInFailure::failed); });
  QObject::connect(&flow, &QAbstractOAuth::granted, &flow, [raw] {
    const std::string idToken = raw->flow->extraTokens().value("id_token").toString().toStdString();
    // Access may be granted without an ID token, but then there is nothing to hand to the account
    // service.
    if (idToken.empty()) {
      raw->finish(SignInFailure::failed);
      return;
    }
    raw->finish(SignInCredential{"google", idToken, pictureOf(idToken)});
  });
  raw->abandon = timers_.start(kAbandonAfter, [raw] { raw->finish(SignInFailure::canceled); });

  // The handlers must be connected before this call: it asks for the browser right away, and a
  // failed opening settles the outcome before the wait begins.
  flow.grant();
  auto waiting = attempt->outcome.wait();
  const ProviderSignInResult result = co_await waiting;
  raw->abandon.reset();
  raw->handler->close();
  // Settled from inside one of the flow's signals: let it return first.
  QObject* flowObject = attempt->flow.release();
  QObject* handlerObject = attempt->handler.release();
  flowObject->deleteLater();
  handlerObject->deleteLater();
  busy_ = false;
  co_return result;
}

QCoro::Task<void> GoogleSignInProvider::signOut() { co_return; }

}  // namespace vellumo
