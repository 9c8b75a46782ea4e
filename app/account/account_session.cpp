/*
 * Keeps the signed-in account as one record in memory, current_, with a copy in the keychain
 * behind store_. Sign-in, restore and refresh fill that record, dropSession empties it, and
 * emitChanges tells the screens. Account requests get their token from accessToken, which joins a
 * running refresh or starts one. Writes and deletes of the stored copy queue up in chained. Other
 * calls can run while a coroutine waits, so the refresh and the queued writes check current_ again
 * once they resume.
 */
#include "account/account_session.h"

#include "account/account_photo_cache.h"
#include "account/secure_session_store.h"
#include "store/sync/sync_log.h"
#include "platform/clock.h"
#include "platform/secure_storage.h"
#include "platform/timer_source.h"
#include "store/sync/device_id.h"

namespace vellumo {

namespace {

constexpr int kServiceUnavailable = 503;

// The length test has to come first: the sizes are unsigned, so for a text shorter than the tail
// the subtraction would wrap to a huge position and compare would throw.
bool endsWith(const std::string& text, std::string_view tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

AccountSession::AccountSession(Parts parts)
    : api_(parts.api),
      store_(parts.store),
      storage_(parts.storage),
      google_(parts.google),
      apple_(parts.apple),
      photos_(parts.photos),
      identity_(std::move(parts.identity)),
      clock_(parts.clock),
      timers_(parts.timers) {}

AccountSession::~AccountSession() = default;

std::optional<AccountProfile> AccountSession::profile() const {
  if (!current_) return std::nullopt;
  return current_->profile();
}

// Both signals read current_ at the moment of the call, so change the record first and call this
// afterwards. Without a session both carry nullopt.
void AccountSession::emitChanges() {
  emit userChanged(current_ ? std::optional<AccountUser>(current_->user) : std::nullopt);
  emit profileChanged(profile());
}

std::int64_t AccountSession::elapsedMs(std::int64_t sinceMs) const { return clock_.nowMs() - sinceMs; }

// restored_ is set after the read succeeds, so a keychain failure leaves it false and a later call
// reads again. An empty store counts as restored too, but sends no signal.
QCoro::Task<void> AccountSession::restore() {
  if (restored_) co_return;
  auto reading = store_.readSession();
  std::optional<SessionRecord> stored = co_await std::move(reading);
  // A sign-in that finished while the keychain answered wins.
  if (restored_) co_return;
  current_ = std::move(stored);
  restored_ = true;
  if (current_) emitChanges();
}

QCoro::Task<std::string> AccountSession::accessToken(bool force) {
  if (!current_) throw NotAuthenticatedException();
  // With the 60000 ms margin, a token with 61 s left is handed out as it is, and one with exactly
  // 60 s left is refreshed. An expired token gives a negative value and takes the refresh path as
  // well.
  const auto left = current_->accessExpiresAt - clock_.now();
  if (force || left <= kRefreshMargin) {
    auto refreshing = sharedRefresh();
    std::string token = co_await std::move(refreshing);
    co_return token;
  }
  co_return std::string(current_->accessToken);
}

// The first caller runs refreshRecord, and callers that arrive meanwhile wait for the same
// outcome, so one refresh token is not sent twice in parallel. A failure reaches the waiters and
// the first caller alike.
QCoro::Task<std::string> AccountSession::sharedRefresh() {
  if (refreshInFlight_) {
    // Copied out of the member, because the running refresh resets refreshInFlight_ before it
    // settles the outcome this caller waits on.
    const SharedOutcome<std::string> joined = *refreshInFlight_;
    auto waiting = joined.wait();
    std::string token = co_await waiting;
    co_return token;
  }
  SharedOutcome<std::string> outcome;
  // Must be in place before the first co_await, or a second caller would find nothing to join.
  refreshInFlight_ = outcome;
  std::string token;
  std::exception_ptr failure;
  try {
    auto refreshing = refreshRecord(*current_);
    token = co_await std::move(refreshing);
  } catch (...) {
    failure = std::current_exception();
  }
  // Forgotten before the waiters resume, so that one of them asking again
  // starts a new refresh.
  refreshInFlight_.reset();
  if (failure) {
    outcome.fail(failure);
    std::rethrow_exception(failure);
  }
  outcome.settle(token);
  co_return token;
}

// Photo state survives a new record for the same user; a record for another user passes through
// unchanged. The hidden choice is taken from memory, while the photo address is taken from memory
// just where the incoming record has none resolved. Example: memory holds hidden and a resolved
// photo, the incoming record is unresolved, and the result is hidden with the photo from memory.
SessionRecord AccountSession::mergePhotoState(SessionRecord incoming) const {
  if (!current_ || current_->user.id != incoming.user.id) return incoming;
  incoming.photoHidden = current_->photoHidden;
  if (incoming.photoResolved || !current_->photoResolved) return incoming;
  incoming.photoUrl = current_->photoUrl;
  incoming.photoResolved = true;
  return incoming;
}

// Looks in the store before spending the refresh token, since a newer pair may already lie there.
// The service is asked when the store has nothing newer or the adopted access token is itself
// about to expire.
QCoro::Task<std::string> AccountSession::refreshRecord(SessionRecord record) {
  auto reading = store_.readSession();
  const std::optional<SessionRecord> stored = co_await std::move(reading);
  if (stored && stored->user.id == record.user.id && stored->refreshToken != record.refreshToken) {
    // Another writer rotated the pair already: its refresh token is the one
    // the service still accepts.
    const bool photoChoiceDiffered = current_ && stored->photoHidden != current_->photoHidden;
    SessionRecord merged = mergePhotoState(*stored);
    current_ = merged;
    SyncLog::log("session_adopted_from_store");
    // The stored copy still has the other photo choice, so the merged record is written back.
    // Passing it as the expected record skips the write if current_ has changed by then.
    if (photoChoiceDiffered) background_.start(writeCurrentLater(merged.user.id, merged), "sync");
    // An adopted token with more than 60 s left answers the caller without a request. Otherwise
    // the request below uses the adopted refresh token, not the outdated one.
    if (merged.accessExpiresAt - clock_.now() > kRefreshMargin) co_return std::string(merged.accessToken);
    record = merged;
  }
  // A catch block cannot contain co_await, so the handler just notes the message and the session
  // is ended below it.
  std::optional<std::string> rejection;
  TokenPair pair;
  try {
    auto refreshing = api_.refresh(record.refreshToken);
    pair = co_await std::move(refreshing);
  } catch (const SyncApiException& error) {
    // Other statuses, like network failures, go to the caller and leave the session in place: they
    // do not say that the refresh token is refused.
    if (error.status() != SyncApiException::kUnauthorized) throw;
    rejection = error.message();
  }
  if (rejection) {
    SyncLog::log("refresh_rejected", {{"message", *rejection}});
    auto ending = endSession(*rejection);
    co_await std::move(ending);
    throw SyncSessionLostException(*rejection);
  }
  // Signed out, or signed in as someone else, while the refresh ran: the
  // new pair belongs to a session that is gone and must not bring it back.
  if (!current_ || current_->user.id != record.user.id) throw NotAuthenticatedException();
  SessionRecord renewed = record;
  renewed.accessToken = pair.accessToken;
  renewed.refreshToken = pair.refreshToken;
  // The lifetime counts from this computer's clock when the answer arrives. A token good for 3600
  // s is therefore renewed by calls made from 3540 s on.
  renewed.accessExpiresAt = clock_.now() + std::chrono::duration_cast<std::chrono::milliseconds>(pair.expiresIn);
  // Merged against current_ once more, because the user may have changed the photo choice while
  // the request ran.
  renewed = mergePhotoState(std::move(renewed));
  auto writing = chained([this, renewed]() { return store_.writeSession(renewed); });
  co_await std::move(writing);
  // A sign-out during the write has emptied current_ and queued its delete behind that write.
  // Assigning the record now would bring the session back in memory.
  if (!current_ || current_->user.id != renewed.user.id) throw NotAuthenticatedException();
  current_ = renewed;
  co_return std::string(renewed.accessToken);
}

// Each call leaves its own outcome as the tail and waits for the one it replaced: with A, B and C
// queued, B waits for A and C for B. The operation is taken by value, so its closure lives in this
// coroutine's frame until its task has ended.
QCoro::Task<void> AccountSession::chained(std::function<QCoro::Task<void>()> operation) {
  const std::optional<SharedOutcome<bool>> previous = chainTail_;
  const SharedOutcome<bool> mine;
  // Replaced before the first co_await; otherwise two callers could wait for the same predecessor
  // and then run side by side.
  chainTail_ = mine;
  if (previous && !previous->settled()) {
    auto waiting = previous->wait();
    co_await waiting;
  }
  std::exception_ptr failure;
  try {
    auto running = operation();
    co_await std::move(running);
  } catch (...) {
    failure = std::current_exception();
  }
  SharedOutcome<bool> done = mine;
  // Settled after a failure too, or everything queued behind this operation would wait forever.
  done.settle(true);
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> AccountSession::writeCurrentLater(std::string userId, std::optional<SessionRecord> expected) {
  // This lambda is a coroutine that reads its captures after suspending; chained keeps the closure
  // alive for it.
  auto writing = chained([this, userId, expected]() -> QCoro::Task<void> {
    // Decided at its turn: a sign-out queued meanwhile is never undone.
    if (!current_ || current_->user.id != userId) co_return;
    if (expected && !(*current_ == *expected)) co_return;
    auto storing = store_.writeSession(*current_);
    co_await std::move(storing);
  });
  co_await std::move(writing);
}

void AccountSession::startPhotoClear() {
  // Runs in the background, so callers neither wait for the clearing nor see its result.
  if (photos_ != nullptr) background_.start(photos_->clear(), "sync");
}

// Memory is emptied before the delete is queued: token requests made meanwhile are refused, and
// writes still waiting in writeCurrentLater find no session and skip. A failed delete is held back
// until the photos and signals are dealt with, then passed to the caller.
QCoro::Task<void> AccountSession::dropSession() {
  current_.reset();
  photoLookup_.reset();
  std::exception_ptr failure;
  try {
    auto deleting = chained([this]() { return store_.deleteSession(); });
    co_await std::move(deleting);
  } catch (...) {
    failure = std::current_exception();
  }
  startPhotoClear();
  emitChanges();
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> AccountSession::endSession(std::string reason) {
  // Makes a repeated end harmless: when several requests are rejected together, the first drops
  // the session and the later ones return here without logging.
  if (!current_) co_return;
  SyncLog::log("session_lost", {{"reason", reason}});
  auto dropping = dropSession();
  co_await std::move(dropping);
}

// Works through keychain probe, provider, device id, exchange and storage in that order. current_
// is replaced after the write succeeded, so a refusal on the way does not replace an existing
// session.
QCoro::Task<SignInResult> AccountSession::signIn(SignInProvider& provider) {
  // Tokens may only go to the keychain: without one there is no point in
  // asking the user to sign in at all.
  bool keychainMissing = false;
  try {
    // The record read here is not used; what counts is whether the read throws
    // SecureStorageUnavailable. Other exceptions go to the caller.
    auto probing = store_.readSession();
    co_await std::move(probing);
  } catch (const SecureStorageUnavailable&) {
    keychainMissing = true;
  }
  if (keychainMissing) {
    SyncLog::log("sign_in_keychain_unavailable");
    co_return SignInResult{SignInStatus::keychainUnavailable, std::nullopt, std::nullopt};
  }

  auto asking = provider.signIn();
  const ProviderSignInResult answer = co_await std::move(asking);
  if (const auto* failure = std::get_if<SignInFailure>(&answer)) {
    SyncLog::log("sign_in_provider_failed", {{"reason", signInFailureName(*failure)}});
    const SignInStatus status = *failure == SignInFailure::canceled        ? SignInStatus::canceled
                                : *failure == SignInFailure::notConfigured ? SignInStatus::notConfigured
                                                                           : SignInStatus::failed;
    co_return SignInResult{status, std::nullopt, std::nullopt};
  }
  const SignInCredential credential = std::get<SignInCredential>(answer);

  auto loading = DeviceId::load(storage_);
  const std::string deviceId = co_await std::move(loading);

  std::optional<SignInResult> refused;
  SignInReply reply;
  try {
    auto exchanging = api_.signInWithGoogle(identity_, deviceId, credential.idToken);
    reply = co_await std::move(exchanging);
  } catch (const SyncNetworkException& error) {
    SyncLog::log("sign_in_offline", {{"reason", error.kind()}});
    refused = SignInResult{SignInStatus::offline, std::nullopt, error.kind()};
  } catch (const SyncApiException& error) {
    SyncLog::log("sign_in_rejected", {{"status", std::to_string(error.status())}, {"message", error.message()}});
    // Both conditions are needed: a 503 with "google_not_configured" gives notConfigured, while a
    // 503 with any other ending gives failed.
    const bool notConfigured = error.status() == kServiceUnavailable && endsWith(error.message(), "_not_configured");
    refused = SignInResult{notConfigured ? SignInStatus::notConfigured : SignInStatus::failed, std::nullopt,
                           error.message()};
  }
  if (refused) co_return *refused;

  SessionRecord record;
  record.accessToken = reply.tokens.accessToken;
  record.refreshToken = reply.tokens.refreshToken;
  record.accessExpiresAt =
      clock_.now() + std::chrono::duration_cast<std::chrono::milliseconds>(reply.tokens.expiresIn);
  record.user = reply.user;
  record.provider = "google";
  // An empty address is stored as none. photoResolved is set even then, so mergePhotoState and
  // lookupProviderPhoto treat the missing photo as a final answer.
  record.photoUrl = credential.photoUrl && !credential.photoUrl->empty() ? credential.photoUrl : std::nullopt;
  record.photoResolved = true;
  record.photoHidden = false;

  // Has to run while current_ still names the previous user. The same user signing in again keeps
  // the cached photos.
  if (current_ && current_->user.id != record.user.id) startPhotoClear();

  bool unstorable = false;
  try {
    auto writing = chained([this, record]() { return store_.writeSession(record); });
    co_await std::move(writing);
  } catch (const SecureStorageUnavailable&) {
    unstorable = true;
  }
  if (unstorable) {
    // The keychain went away between the probe and the write: the issued
    // session is given back rather than kept anywhere else.
    SyncLog::log("sign_in_keychain_unavailable");
    background_.start(api_.logout(record.accessToken), "sync");
    co_return SignInResult{SignInStatus::keychainUnavailable, std::nullopt, std::nullopt};
  }

  current_ = record;
  // Also stops a restore that is still waiting for the keychain from putting the older record over
  // this one.
  restored_ = true;
  photoLookup_.reset();
  emitChanges();
  SyncLog::log("sign_in", {{"provider", credential.provider}});
  co_return SignInResult{SignInStatus::ok, record.user, std::nullopt};
}

// Runs both sign-outs side by side and resumes on whichever comes first, the last provider
// finishing or the 2000 ms limit. After the limit the tasks carry on in background_, which is why
// the counter is shared and the coroutine takes its state as parameters.
QCoro::Task<void> AccountSession::signOutProviders() {
  SharedOutcome<bool> finished;
  auto remaining = std::make_shared<int>(2);
  auto one = [](SignInProvider& provider, std::shared_ptr<int> left, SharedOutcome<bool> done) -> QCoro::Task<void> {
    try {
      auto leaving = provider.signOut();
      co_await std::move(leaving);
    } catch (const std::exception&) {
      // A provider that cannot sign out has nothing of ours left to keep.
    }
    // The time limit may have settled the outcome already, hence the check before settling.
    if (--*left == 0 && !done.settled()) done.settle(true);
  };
  background_.start(one(google_, remaining, finished), "sync");
  background_.start(one(apple_, remaining, finished), "sync");
  // Both providers may finish without ever suspending, and then no timer is needed.
  if (finished.settled()) co_return;
  auto limit = timers_.start(kProviderSignOutLimit, [finished]() mutable {
    if (!finished.settled()) finished.settle(true);
  });
  auto waiting = finished.wait();
  co_await waiting;
}

// Provider sign-out starts first and runs beside the logout request, so the two waits overlap
// instead of adding up.
QCoro::Task<void> AccountSession::signOutRemote() {
  if (!current_) co_return;
  const std::int64_t startMs = clock_.nowMs();
  SharedOutcome<bool> providersDone;
  // Captures nothing: a coroutine must not borrow its lambda's closure.
  auto providers = [](AccountSession* session, SharedOutcome<bool> done) -> QCoro::Task<void> {
    auto leaving = session->signOutProviders();
    co_await std::move(leaving);
    done.settle(true);
  };
  background_.start(providers(this, providersDone), "sync");
  try {
    // The token has to be fetched before dropSession, because accessToken throws once current_ is
    // empty.
    auto asking = accessToken(false);
    const std::string token = co_await std::move(asking);
    auto telling = api_.logout(token);
    co_await std::move(telling);
  } catch (const SyncApiException&) {
  } catch (const SyncNetworkException&) {
  } catch (const SyncSessionLostException&) {
  } catch (const NotAuthenticatedException&) {
    // Rejected, unreachable or already gone: this computer signs out anyway.
  }
  // Splits the total for the log. If the logout ends after 300 ms and everything after 2100 ms,
  // logout_ms is 300 and providers_ms is 1800: the rest of the time, local delete included.
  const std::int64_t logoutMs = elapsedMs(startMs);
  auto dropping = dropSession();
  co_await std::move(dropping);
  // Waited for after the local drop, so a slow provider does not hold up removing the stored
  // tokens.
  if (!providersDone.settled()) {
    auto waiting = providersDone.wait();
    co_await waiting;
  }
  SyncLog::log("sign_out",
               {{"logout_ms", std::to_string(logoutMs)}, {"providers_ms", std::to_string(elapsedMs(startMs) - logoutMs)}});
}

QCoro::Task<std::vector<DeviceEntry>> AccountSession::devices() {
  auto asking = withToken<std::vector<DeviceEntry>>([this](std::string token) { return api_.devices(token); });
  std::vector<DeviceEntry> entries = co_await std::move(asking);
  co_return entries;
}

QCoro::Task<void> AccountSession::revokeDevice(std::string deviceId) {
  // withToken may call this twice, the second time with a renewed token, so the id is captured by
  // value and not moved out.
  auto asking = withToken<void>([this, deviceId](std::string token) { return api_.revokeDevice(token, deviceId); });
  co_await std::move(asking);
}

// The service is asked first: if it refuses the deletion, the exception leaves before the
// providers are signed out.
QCoro::Task<std::string> AccountSession::deleteAccount(std::string confirmation) {
  if (!current_) throw NotAuthenticatedException();
  auto asking = withToken<std::string>(
      [this, confirmation](std::string token) { return api_.deleteAccount(token, confirmation); });
  const std::string job = co_await std::move(asking);
  auto leaving = signOutProviders();
  co_await std::move(leaving);
  auto dropping = dropSession();
  co_await std::move(dropping);
  SyncLog::log("account_deleted");
  co_return job;
}

QCoro::Task<void> AccountSession::setPhotoHidden(bool hidden) {
  if (!current_ || current_->photoHidden == hidden) co_return;
  current_->photoHidden = hidden;
  const std::string userId = current_->user.id;
  // Sent before the write, so the screens change without waiting for the keychain.
  emit profileChanged(profile());
  // No expected record is given: if the tokens are renewed meanwhile, the write stores that newer
  // record for the same user.
  auto writing = writeCurrentLater(userId, std::nullopt);
  co_await std::move(writing);
  SyncLog::log("account_photo_choice", {{"photo", hidden ? "hidden" : "shown"}});
}

QCoro::Task<void> AccountSession::lookupProviderPhoto() {
  if (photoLookup_) {
    const SharedOutcome<bool> joined = *photoLookup_;
    auto waiting = joined.wait();
    co_await waiting;
    co_return;
  }
  SharedOutcome<bool> lookup;
  // Stays set after settling, so later calls return without logging again until dropSession or
  // signIn resets it.
  photoLookup_ = lookup;
  if (current_ && !current_->photoResolved && current_->provider == "google") {
    const bool usable = google_.isAvailable() && current_->user.email && !current_->user.email->empty();
    // No provider on the desktop answers a photo without a new sign-in.
    SyncLog::log("account_photo_lookup", {{"result", usable ? "no_answer" : "unavailable"}});
  }
  lookup.settle(true);
}

}  // namespace vellumo
