/*
 * Fetches settings records page by page, as changes after a cursor or as a full snapshot, and
 * hands each page to the apply function. Both loops take the same steps: fetch, check the whole
 * page, stop on a newer schema, apply, then move on or end. Because the checks come first, a
 * malformed page throws before any of its records is applied. The two functions at the end build
 * the page fetchers, which get their token from the session.
 */
#include "account/family_transfer.h"

#include "account/account_api_client.h"
#include "account/account_session.h"

namespace vellumo {

namespace {

std::int64_t integerOf(const nlohmann::json& page, const char* key) {
  // A missing key throws from at(). get() alone would quietly cut a fraction, 1.5 becoming 1, so a
  // floating-point number is refused first.
  const auto& value = page.at(key);
  if (!value.is_number_integer()) throw nlohmann::json::type_error::create(302, std::string(key) + " is no integer", nullptr);
  return value.get<std::int64_t>();
}

// The records of a page, each checked for the keys every record has.
std::vector<nlohmann::json> recordsOf(const nlohmann::json& page, const char* key, bool pulled) {
  std::vector<nlohmann::json> records;
  // The values read here are thrown away: at() and get() throw on a missing key or a wrong type,
  // which stops the page.
  for (const auto& record : page.at(key)) {
    (void)record.at("entity").get<std::string>();
    (void)record.at("uid").get<std::string>();
    (void)record.at("hlc").get<std::string>();
    (void)record.at("deleted").get<bool>();
    (void)integerOf(record, "schema_version");
    const auto& payload = record.at("payload");
    if (!payload.is_null() && !payload.is_object()) {
      throw nlohmann::json::type_error::create(302, "payload is neither an object nor null", nullptr);
    }
    // Only pulled changes need these two: pull() compares device_id afterwards, while snapshot()
    // does not read it.
    if (pulled) {
      (void)integerOf(record, "seq");
      (void)record.at("device_id").get<std::string>();
    }
    records.push_back(record);
  }
  return records;
}

}  // namespace

QCoro::Task<TransferResult> FamilyTransfer::pull(std::int64_t cursor) {
  TransferResult result;
  while (true) {
    auto fetching = parts_.fetchPull(cursor);
    const nlohmann::json page = co_await std::move(fetching);
    const std::int64_t schema = integerOf(page, "max_schema_version");
    const std::int64_t next = integerOf(page, "next_cursor");
    const bool more = page.at("has_more").get<bool>();
    const std::vector<nlohmann::json> changes = recordsOf(page, "changes", true);
    // With kHighestSchema at 1, a page announcing 1 goes on and one announcing 2 ends here; the
    // counts of earlier pages stay in the result.
    if (schema > kHighestSchema) {
      auto marking = parts_.markNeedsUpdate(int(schema));
      co_await std::move(marking);
      result.cursor = -1;
      co_return result;
    }
    std::vector<nlohmann::json> foreign;
    for (const auto& change : changes) {
      if (change.at("device_id").get<std::string>() != parts_.deviceId) foreign.push_back(change);
    }
    result.received += int(foreign.size());
    auto applying = parts_.apply(std::move(foreign));
    result.applied += co_await std::move(applying);
    // From cursor 10, a page with next_cursor 510 and more to come leads to a pull after 510; if
    // that page answers 510 again, the loop ends with 510.
    if (!more || next <= cursor) {
      result.cursor = next;
      co_return result;
    }
    cursor = next;
  }
}

QCoro::Task<TransferResult> FamilyTransfer::snapshot() {
  TransferResult result;
  std::optional<std::string> after;
  // If the first page reports position 40 and a later one 45, the result is 40, so the next pull
  // also asks for changes made during the paging.
  std::optional<std::int64_t> keep;
  while (true) {
    auto fetching = parts_.fetchSnapshot(after);
    const nlohmann::json page = co_await std::move(fetching);
    const std::int64_t schema = integerOf(page, "max_schema_version");
    const std::int64_t position = integerOf(page, "cursor");
    const bool more = page.at("has_more").get<bool>();
    const auto& nextAfter = page.at("next_after");
    if (!nextAfter.is_null() && !nextAfter.is_string()) {
      throw nlohmann::json::type_error::create(302, "next_after is neither a string nor null", nullptr);
    }
    std::vector<nlohmann::json> records = recordsOf(page, "state", false);
    if (schema > kHighestSchema) {
      auto marking = parts_.markNeedsUpdate(int(schema));
      co_await std::move(marking);
      result.cursor = -1;
      co_return result;
    }
    // The snapshot stands for the position of its first page.
    if (!keep) keep = position;
    result.received += int(records.size());
    auto applying = parts_.apply(std::move(records));
    result.applied += co_await std::move(applying);
    const std::optional<std::string> next =
        nextAfter.is_string() ? std::optional<std::string>(nextAfter.get<std::string>()) : std::nullopt;
    // A null next_after ends the loop even when has_more is true, since a request without one asks
    // for the first page again.
    if (!more || !next || next == after) break;
    after = next;
  }
  result.cursor = *keep;
  co_return result;
}

FamilyTransfer::FetchPull FamilyTransfer::pullOver(AccountSession& session, AccountApiClient& client) {
  return [&session, &client](std::int64_t since) {
    return session.withToken<nlohmann::json>([&client, since](std::string token) {
      return client.send({"GET", "/v1/sync/orbisk/pull", std::move(token),
                          {{"since", std::to_string(since)}, {"limit", kPageSize}}, std::nullopt, kTimeout});
    });
  };
}

FamilyTransfer::FetchSnapshot FamilyTransfer::snapshotOver(AccountSession& session, AccountApiClient& client) {
  return [&session, &client](std::optional<std::string> after) {
    return session.withToken<nlohmann::json>([&client, after](std::string token) {
      std::vector<std::pair<std::string, std::string>> query;
      if (after) query.push_back({"after", *after});
      query.push_back({"limit", kPageSize});
      return client.send({"GET", "/v1/sync/orbisk/snapshot", std::move(token), query, std::nullopt, kTimeout});
    });
  };
}

}  // namespace vellumo
