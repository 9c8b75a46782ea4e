/*
 * Gives sign-in failures their names and answers for the provider that is never available: signing
 * in yields notConfigured and signing out does nothing, both without waiting.
 */
#include "account/sign_in_provider.h"

namespace vellumo {

const char* signInFailureName(SignInFailure failure) {
  switch (failure) {
    case SignInFailure::canceled:
      return "canceled";
    case SignInFailure::notConfigured:
      return "notConfigured";
    case SignInFailure::failed:
      break;
  }
  return "failed";
}

QCoro::Task<ProviderSignInResult> UnavailableSignInProvider::signIn() { co_return SignInFailure::notConfigured; }

QCoro::Task<void> UnavailableSignInProvider::signOut() { co_return; }

}  // namespace vellumo
