// GoogleSignInProvider: sign-in with Google in the system browser.
//
// The OAuth authorization-code flow with PKCE (S256): the browser opens
// Google's page through the URL opener, Google sends the user back to a
// one-time server on 127.0.0.1, and the code is exchanged for tokens, of
// which the ID token goes on to the account service. The `state` sent is
// checked on the way back; an answer with another state ends the attempt.
//
// The client id and secret are build settings. Google treats a desktop
// app's secret as public, yet it is still never written to code or logs.
// Without a client id every sign-in answers notConfigured.
//
// UI thread only. Borrows the opener and the timers, which must outlive it.
#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <chrono>
#include <optional>
#include <string>

#include "account/sign_in_provider.h"

class QNetworkAccessManager;

namespace vellumo {

class TimerSource;
class ExternalLinks;

struct GoogleOAuthSettings {
  QString clientId;
  QString clientSecret;
  QUrl authorizationUrl{"https://accounts.google.com/o/oauth2/v2/auth"};
  QUrl tokenUrl{"https://oauth2.googleapis.com/token"};
  QString scope = "openid email profile";

  bool configured() const { return !clientId.isEmpty(); }
  // The values this program was built with.
  static GoogleOAuthSettings fromBuild();
};

class GoogleSignInProvider final : public SignInProvider {
 public:
  // A browser window left open is given up after this long, so that the
  // sign-in dialog never stays busy for good.
  static constexpr std::chrono::minutes kAbandonAfter{5};

  GoogleSignInProvider(GoogleOAuthSettings settings, ExternalLinks& opener, TimerSource& timers,
                       QNetworkAccessManager* http = nullptr);
  GoogleSignInProvider(const GoogleSignInProvider&) = delete;
  GoogleSignInProvider& operator=(const GoogleSignInProvider&) = delete;

  bool isAvailable() const override { return true; }
  QCoro::Task<ProviderSignInResult> signIn() override;
  // The browser keeps Google's own sign-in; nothing here remembers it.
  QCoro::Task<void> signOut() override;

  // PKCE: a fresh verifier and its S256 challenge, both base64url.
  static std::string newVerifier();
  static std::string challengeOf(const std::string& verifier);
  // The "picture" claim of an ID token's payload, read without trusting
  // it (the account service checks the token itself).
  static std::optional<std::string> pictureOf(const std::string& idToken);

 private:
  GoogleOAuthSettings settings_;
  ExternalLinks& opener_;
  TimerSource& timers_;
  QNetworkAccessManager* http_;
  bool busy_ = false;
};

}  // namespace vellumo
