/*
 * Builds the push, pull and snapshot requests and decodes their replies. Each method wraps its
 * request in a closure that withToken() calls with a token, and calls again with a renewed one if
 * the first had expired; the JSON reply is then converted and read into its record type.
 */
#include "sync/wire/sync_api.h"

#include "account/account_api_client.h"

namespace vellumo {

namespace {

// The client decodes into the plain JSON type; the record readers take the
// ordered one, which keeps the wire's key order.
nlohmann::ordered_json ordered(const nlohmann::json& reply) { return nlohmann::ordered_json(reply); }

}  // namespace

// The space "vellumo" and the endpoint "push" give "/v1/sync/vellumo/push".
std::string SyncApi::syncPath(const std::string& space, const char* endpoint) {
  return "/v1/sync/" + space + "/" + endpoint;
}

QCoro::Task<PushReply> SyncApi::push(std::string space, PushRequest request) {
  // Written out and parsed again to get the plain JSON type that the client takes.
  const nlohmann::json body = nlohmann::json::parse(request.toJson().dump());
  const std::string path = syncPath(space, "push");
  // The closure may run twice, so it keeps its own path and body and copies them into each
  // request; the token is new per call and can be moved.
  auto sending = withToken<nlohmann::json>([this, body, path](std::string token) {
    return client_.send({"POST", path, std::move(token), {}, body, std::nullopt});
  });
  const nlohmann::json reply = co_await std::move(sending);
  co_return PushReply::fromJson(ordered(reply));
}

QCoro::Task<PullPage> SyncApi::pull(std::string space, std::int64_t cursor) {
  const std::string path = syncPath(space, "pull");
  const std::string since = std::to_string(cursor);
  auto sending = withToken<nlohmann::json>([this, path, since](std::string token) {
    return client_.send({"GET", path, std::move(token), {{"since", since}, {"limit", kPageLimit}}, std::nullopt,
                         kPageTimeout});
  });
  const nlohmann::json reply = co_await std::move(sending);
  co_return PullPage::fromJson(ordered(reply));
}

QCoro::Task<SnapshotPage> SyncApi::snapshot(std::string space, std::optional<std::string> after) {
  const std::string path = syncPath(space, "snapshot");
  std::vector<std::pair<std::string, std::string>> query;
  // Left out for the first page, which has no earlier page to continue from.
  if (after) query.emplace_back("after", *after);
  query.emplace_back("limit", kPageLimit);
  auto sending = withToken<nlohmann::json>([this, path, query](std::string token) {
    return client_.send({"GET", path, std::move(token), query, std::nullopt, kPageTimeout});
  });
  const nlohmann::json reply = co_await std::move(sending);
  co_return SnapshotPage::fromJson(ordered(reply));
}

}  // namespace vellumo
