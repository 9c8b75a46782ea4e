// SignInProvider: a way of proving who the user is to the account service,
// answered with an identity token.
#pragma once

#include <QCoroTask>

#include <optional>
#include <string>
#include <variant>

namespace vellumo {

struct SignInCredential {
  std::string provider;
  std::string idToken;
  // The account picture the provider knows.
  std::optional<std::string> photoUrl;
};

enum class SignInFailure { canceled, notConfigured, failed };

// "canceled", "notConfigured", "failed": the names logged.
const char* signInFailureName(SignInFailure failure);

using ProviderSignInResult = std::variant<SignInCredential, SignInFailure>;

class SignInProvider {
 public:
  virtual ~SignInProvider() = default;
  // Whether this build can sign in with it.
  virtual bool isAvailable() const = 0;
  virtual QCoro::Task<ProviderSignInResult> signIn() = 0;
  // Forgets the provider's own signed-in state; never fails.
  virtual QCoro::Task<void> signOut() = 0;
};

// A provider this build cannot offer (Sign in with Apple off Apple's
// systems): never available, its sign-out completes at once.
class UnavailableSignInProvider final : public SignInProvider {
 public:
  bool isAvailable() const override { return false; }
  QCoro::Task<ProviderSignInResult> signIn() override;
  QCoro::Task<void> signOut() override;
};

}  // namespace vellumo
