/*
 * Serves preferences as text from an in-memory map that the first operation fills from the
 * platform store. Reading, writing and removing all await ensureLoaded before they touch the map.
 * A change goes into the map first and then to the platform under the prefixed key; when the
 * platform refuses or throws, restore puts the old entry back and the caller gets an exception.
 * The typed reads parse what read returns, so they too see a change that is still being saved.
 */
#include "settings/settings_prefs.h"

#include <QObject>
#include <QVariant>
#include <QStringList>
#include <qcorosignal.h>

#include <charconv>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "json/checked_json.h"
#include "platform/platform_preferences.h"

namespace vellumo {
namespace {

// Times outside this many milliseconds from the epoch cannot be represented
// as calendar dates; a stored value beyond it is an error, not a default.
constexpr std::int64_t kMaxTimeMs = 8'640'000'000'000'000;

std::string withPrefix(const std::string& key) { return std::string(PlatformPreferences::kKeyPrefix) + key; }

std::string textOf(const SettingsPrefs::Value& value) {
  struct Visitor {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(const std::string& text) const { return text; }
    std::string operator()(bool flag) const { return flag ? "true" : "false"; }
    std::string operator()(std::int64_t number) const { return std::to_string(number); }
    // The JSON writer gives a text that reads back as the same number: 0.5 becomes "0.5" and 2.0
    // becomes "2.0". A NaN or an infinity becomes "null".
    std::string operator()(double number) const { return nlohmann::json(number).dump(); }
  };
  return std::visit(Visitor{}, value);
}

}  // namespace

// The shared load in flight: waiters block on `finished`.
struct SettingsPrefs::Load : QObject {
  Q_OBJECT

 public:
  // Set before `finished` is emitted, so each waiter can rethrow the same exception after it
  // resumes.
  std::exception_ptr failure;
  bool done = false;

 Q_SIGNALS:
  void finished();
};

std::string preferenceText(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Bool:
      return value.toBool() ? "true" : "false";
    // A list becomes compact JSON, the form preferenceStringList parses.
    case QMetaType::QStringList: {
      nlohmann::json list = nlohmann::json::array();
      for (const QString& item : value.toStringList()) list.push_back(item.toStdString());
      return list.dump();
    }
    default:
      return value.toString().toStdString();
  }
}

SettingsPrefs::SettingsPrefs(std::shared_ptr<PlatformPreferences> platform) : platform_(std::move(platform)) {}

SettingsPrefs::~SettingsPrefs() = default;

QCoro::Task<void> SettingsPrefs::ensureLoaded() {
  if (cache_) co_return;
  if (pending_) {
    // The local copy keeps the load alive after the loading operation has dropped pending_, since
    // `failure` is still read after the wait.
    auto load = pending_;
    if (!load->done) co_await qCoro(load.get(), &Load::finished);
    if (load->failure) std::rethrow_exception(load->failure);
    co_return;
  }
  auto load = std::make_shared<Load>();
  // Published before the first suspension, so an operation that arrives during loadAll finds this
  // load and does not start a second one.
  pending_ = load;
  try {
    auto entries = co_await platform_->loadAll();
    // Filled aside and moved into cache_ only when complete: an exception halfway leaves cache_
    // unset, and the next operation does not mistake a partial map for a loaded one.
    std::map<std::string, std::string> cache;
    const auto prefix = PlatformPreferences::kKeyPrefix;
    for (const auto& [key, value] : entries) {
      // Entries without the prefix are skipped. The others are kept under the bare key, and
      // withPrefix adds the prefix again on the way out.
      if (key.size() < prefix.size() || key.compare(0, prefix.size(), prefix) != 0) continue;
      cache.emplace(key.substr(prefix.size()), preferenceText(value));
    }
    cache_ = std::move(cache);
  } catch (...) {
    load->failure = std::current_exception();
  }
  // Forgotten either way: after a success the cache answers, after a failure
  // the next operation starts a new load.
  pending_.reset();
  // Set before the signal, because a waiter that looks only after the emission would otherwise
  // wait for a signal that has already gone.
  load->done = true;
  Q_EMIT load->finished();
  if (load->failure) std::rethrow_exception(load->failure);
}

QCoro::Task<std::optional<std::string>> SettingsPrefs::read(std::string key) {
  co_await ensureLoaded();
  // cache_ holds a map here: ensureLoaded either returns with it filled or throws.
  auto found = cache_->find(key);
  co_return found == cache_->end() ? std::nullopt : std::optional<std::string>(found->second);
}

// Reads see a write at once; one that does not reach the store fails (the
// settings then say so) and gives the old value back to later reads.
QCoro::Task<void> SettingsPrefs::write(std::string key, std::string value) {
  co_await ensureLoaded();
  // Taken after the load and before the assignment; none means the key was absent, and restore
  // then erases it again.
  std::optional<std::string> before = cachedValue(key);
  (*cache_)[key] = value;
  bool saved = false;
  try {
    saved = co_await platform_->setString(withPrefix(key), value);
  } catch (...) {
    restore(key, std::move(before), value);
    throw;
  }
  // A false result is handled like an exception: the old value returns and the caller sees a
  // failure.
  if (!saved) {
    restore(key, std::move(before), value);
    throw std::runtime_error("preference not saved: " + key);
  }
}

QCoro::Task<void> SettingsPrefs::remove(std::string key) {
  co_await ensureLoaded();
  std::optional<std::string> before = cachedValue(key);
  cache_->erase(key);
  bool removed = false;
  try {
    removed = co_await platform_->remove(withPrefix(key));
  } catch (...) {
    // The last argument is the state this removal left behind, an absent key. If a write has
    // filled the key since, restore leaves that value alone.
    restore(key, std::move(before), std::nullopt);
    throw;
  }
  if (!removed) {
    restore(key, std::move(before), std::nullopt);
    throw std::runtime_error("preference not removed: " + key);
  }
}

std::optional<std::string> SettingsPrefs::cachedValue(const std::string& key) const {
  const auto found = cache_->find(key);
  return found == cache_->end() ? std::nullopt : std::optional<std::string>(found->second);
}

// Compares the cache with what the failed operation put there. Say a key held "a" and writing "b"
// fails: the cache still says "b", so "a" returns. Had "c" been written meanwhile, "c" differs
// from "b" and stays.
void SettingsPrefs::restore(const std::string& key, std::optional<std::string> value,
                            const std::optional<std::string>& failed) {
  // A later write of the same key has taken the place of the failed one.
  if (cachedValue(key) != failed) return;
  if (value) {
    (*cache_)[key] = std::move(*value);
  } else {
    cache_->erase(key);
  }
}

QCoro::Task<void> SettingsPrefs::writeOrRemove(std::string key, Value value) {
  if (std::holds_alternative<std::monostate>(value)) {
    co_await remove(std::move(key));
  } else {
    co_await write(std::move(key), textOf(value));
  }
}

QCoro::Task<std::optional<SettingsPrefs::Time>> SettingsPrefs::readTime(std::string key) {
  const auto text = co_await read(std::move(key));
  if (!text || text->empty()) co_return std::nullopt;
  std::int64_t ms = 0;
  const char* end = text->data() + text->size();
  // from_chars takes a leading minus but no plus sign or space, and stops at the first character
  // that does not fit. For "12ab" it stops at the "a", so `last` is not `end` and the result is
  // none.
  const auto [last, error] = std::from_chars(text->data(), end, ms);
  // Tested before the general error check, which would turn a number too large for 64 bits into
  // none instead of an error.
  if (error == std::errc::result_out_of_range) throw std::range_error("time out of range: " + *text);
  if (error != std::errc() || last != end) co_return std::nullopt;
  if (ms > kMaxTimeMs || ms < -kMaxTimeMs) throw std::range_error("time out of range: " + *text);
  co_return Time(std::chrono::milliseconds(ms));
}

QCoro::Task<std::vector<std::string>> SettingsPrefs::readStringList(std::string key) {
  const auto text = co_await read(std::move(key));
  co_return preferenceStringList(text);
}

std::vector<std::string> preferenceStringList(const std::optional<std::string>& text) {
  std::vector<std::string> items;
  if (!text) return items;
  const auto json = CheckedJson::readUnordered(*text, "settings");
  if (json.is_discarded() || !json.is_array()) return items;
  for (const auto& item : json) {
    // One wrong item fails the whole list: ["a", 1] throws and does not return "a" alone.
    if (!item.is_string()) throw std::invalid_argument("preference list holds a non-text item");
    items.push_back(item.get<std::string>());
  }
  return items;
}

}  // namespace vellumo

#include "settings_prefs.moc"
