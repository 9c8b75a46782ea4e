/*
 * Loads the settings into one state and stores changed colour lists. Starting and reloading both
 * run load and differ in the fallbacks they hand it: the event's seeds, or the values now in
 * force. load awaits the reads one after another, each wrapped so that a failure is logged and
 * replaced by a value, and publishes the finished state once at the end. The colour events go the
 * other way: they change the state first, then write the list through the settings store.
 */
#include "settings/app_settings_model.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <regex>
#include <string>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

#include "log/diagnostic_log.h"
#include "platform/clock.h"
#include "settings/app_preferences.h"
#include "settings/settings_store.h"

namespace vellumo {
namespace {

using Texts = std::vector<std::string>;

// The read's value, or `fallback` after logging why the read failed.
template <typename T>
QCoro::Task<T> guarded(QCoro::Task<T> read, std::type_identity_t<T> fallback) {
  // Still empty after the try block means the read threw. An optional result that is itself empty
  // counts as a value, so "nothing stored" is not taken for a failure. The fallback's type is not
  // deduced, which lets callers pass std::nullopt or a braced list.
  std::optional<T> value;
  try {
    value = co_await std::move(read);
  } catch (...) {
    DiagnosticLog::record(AppSettingsModel::kLogArea, std::current_exception());
  }
  if (value) co_return std::move(*value);
  co_return fallback;
}

QCoro::Task<Texts> listOr(AppPreferences& preferences, std::string key, Texts whenAbsent) {
  auto reading = preferences.readStoredStringList(std::move(key));
  std::optional<Texts> stored = co_await std::move(reading);
  // A stored empty list is returned as it is; the default is for an absent key.
  if (stored) co_return std::move(*stored);
  co_return whenAbsent;
}

// The stored items, else those of the older key with "search" first, else
// "search" alone. The older key is only read, never written back.
QCoro::Task<Texts> collectionBarItems(AppPreferences& preferences) {
  auto reading = preferences.readStoredStringList("collection_bar_items");
  std::optional<Texts> stored = co_await std::move(reading);
  // The newer key wins whatever it holds, even an empty list or one without "search".
  if (stored) co_return std::move(*stored);
  auto readingOlder = preferences.readStoredStringList("collection_bar_actions");
  const std::optional<Texts> older = co_await std::move(readingOlder);
  // An older list of "sort", "search", "filter" becomes "search", "sort", "filter": the filter
  // below drops the older "search" so that it does not appear twice.
  Texts items{"search"};
  if (older) std::copy_if(older->begin(), older->end(), std::back_inserter(items), [](const std::string& item) {
    return item != "search";
  });
  co_return items;
}

// Upper-cased "#RRGGBB" texts, each once, in first-occurrence order.
QCoro::Task<Texts> colorList(AppPreferences& preferences, std::string key, Texts whenAbsent) {
  // Accepts upper-case digits only, so each text must be upper-cased before it is matched.
  static const std::regex kColor("^#[0-9A-F]{6}$");
  auto reading = preferences.readStoredStringList(std::move(key));
  const std::optional<Texts> stored = co_await std::move(reading);
  if (!stored) co_return whenAbsent;
  Texts colors;
  for (std::string text : *stored) {
    // Taken as unsigned char because std::toupper is undefined for the negative values a plain
    // char can hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    // From "#ff0000", "#FF0000" and "red" just "#FF0000" remains. If nothing passes, the result is
    // empty and not `whenAbsent`.
    if (std::regex_match(text, kColor) && std::find(colors.begin(), colors.end(), text) == colors.end()) {
      colors.push_back(std::move(text));
    }
  }
  co_return colors;
}

// The preference key of each menu's order; load walks this table, so a menu needs an entry here
// for its order to be read.
constexpr std::pair<BarMenu, const char*> kMenuOrderKeys[] = {
    {BarMenu::page, "page_bar_menu_order"},
    {BarMenu::collection, "collection_bar_menu_order"},
    {BarMenu::map, "map_bar_menu_order"},
    {BarMenu::account, "account_bar_menu_order"},
};

}  // namespace

// GCC 12 at -O3 reports the initial state's vectors as maybe uninitialised
// when they are moved into the holder; they are not.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
AppSettingsModel::AppSettingsModel(AppPreferences& preferences, const Clock& clock, SettingsStore& synced,
                                   QTimeZone zone)
    : preferences_(preferences), clock_(clock), synced_(synced), zone_(std::move(zone)) {}
#pragma GCC diagnostic pop

// The seeds stand in for the theme mode and language when none is stored, and for the variants and
// font when their reads fail.
QCoro::Task<void> AppSettingsModel::send(AppSettingsStarted event) {
  auto loading = load(event.seeds);
  co_await scope().await(std::move(loading));
}

// Uses the values in force as fallbacks, so a failing read does not change the look. A field that
// has no value yet takes the built-in default.
QCoro::Task<void> AppSettingsModel::send(AppSettingsReloaded) {
  const Fallbacks defaults;
  Fallbacks current;
  current.themeMode = state().themeMode.value_or(defaults.themeMode);
  current.lightVariant = state().lightVariant.value_or(defaults.lightVariant);
  current.darkVariant = state().darkVariant.value_or(defaults.darkVariant);
  current.language = state().language.value_or(defaults.language);
  current.fontFamily = state().fontFamily.value_or(defaults.fontFamily);
  auto loading = load(current);
  co_await scope().await(std::move(loading));
}

QCoro::Task<void> AppSettingsModel::send(SavedColorsChanged event) {
  AppSettingsState next = state();
  // Copied here and moved into the write further down; the move has to come last or the state
  // would receive an emptied list.
  next.savedColors = event.colors;
  setState(std::move(next));
  auto writing = writeColors("saved_colors", std::move(event.colors));
  co_await scope().await(std::move(writing));
}

QCoro::Task<void> AppSettingsModel::send(RecentColorsChanged event) {
  AppSettingsState next = state();
  next.recentColors = event.colors;
  // The state changes before the write and is not rolled back if that fails; writeColors just logs
  // the failure.
  setState(std::move(next));
  auto writing = writeColors("recent_colors", std::move(event.colors));
  co_await scope().await(std::move(writing));
}

QCoro::Task<void> AppSettingsModel::writeColors(std::string key, std::vector<std::string> colors) {
  try {
    // Writes the JSON list that colorList reads back under the same key. The texts are stored as
    // given; upper-casing and dropping repeats happen at the next load. Building the JSON sits
    // inside the try as well, since dump throws on text that is not valid UTF-8.
    auto writing = synced_.writeSynced(std::move(key), nlohmann::json(colors).dump());
    co_await std::move(writing);
  } catch (...) {
    DiagnosticLog::record(kLogArea, std::current_exception());
  }
}

QCoro::Task<void> AppSettingsModel::load(Fallbacks fallbacks) {
  AppPreferences& prefs = preferences_;
  // Each step falls back to what the state held when the load began, so a
  // lifecycle change or another load meanwhile cannot mix into this one.
  const AppSettingsState current = state();
  // Starts as a copy, so whatever this load does not read carries over.
  AppSettingsState next = current;

  // An absent mode and a failed read both arrive as none and take the fallback; a stored but
  // unknown name has already become system.
  auto themeMode = guarded(prefs.readThemeMode(), std::nullopt);
  next.themeMode = (co_await scope().await(std::move(themeMode))).value_or(fallbacks.themeMode);
  // Here the fallback serves a failed read only. An absent variant comes back as standard, even on
  // a reload while another variant is in force; the font behaves likewise with its own default.
  auto light = guarded(prefs.readLightThemeVariant(), fallbacks.lightVariant);
  next.lightVariant = co_await scope().await(std::move(light));
  auto dark = guarded(prefs.readDarkThemeVariant(), fallbacks.darkVariant);
  next.darkVariant = co_await scope().await(std::move(dark));
  auto language = guarded(prefs.readStoredAppLanguage(), std::nullopt);
  next.language = (co_await scope().await(std::move(language))).value_or(fallbacks.language);
  auto font = guarded(prefs.readFontFamily(), fallbacks.fontFamily);
  next.fontFamily = co_await scope().await(std::move(font));

  // Each of these three reads covers several keys, so one failing key keeps the whole group as it
  // was.
  auto editor = guarded(prefs.readEditorSettings(), current.editor);
  next.editor = co_await scope().await(std::move(editor));
  auto scrolling = guarded(prefs.readScrollingSettings(), current.scrolling);
  next.scrolling = co_await scope().await(std::move(scrolling));
  auto home = guarded(prefs.readHomeSettings(), current.home);
  next.home = co_await scope().await(std::move(home));

  // An absent list reads as empty and replaces the current one; the current value is kept only if
  // the read throws. The hidden lists below work the same way.
  auto pageActions = guarded(prefs.readStringList("page_bar_actions"), current.pageBarActions);
  next.pageBarActions = co_await scope().await(std::move(pageActions));
  auto collectionItems = guarded(collectionBarItems(prefs), current.collectionBarItems);
  next.collectionBarItems = co_await scope().await(std::move(collectionItems));
  auto pageKeep = guarded(prefs.readFlag("page_bar_keep_in_menu"), current.pageBarKeepInMenu);
  next.pageBarKeepInMenu = co_await scope().await(std::move(pageKeep));
  auto collectionKeep = guarded(prefs.readFlag("collection_bar_keep_in_menu"), current.collectionBarKeepInMenu);
  next.collectionBarKeepInMenu = co_await scope().await(std::move(collectionKeep));
  auto pageHidden = guarded(prefs.readStringList("page_bar_hidden"), current.pageBarHidden);
  next.pageBarHidden = co_await scope().await(std::move(pageHidden));
  // Two different defaults: "filters" when the key is absent, the current actions when the read
  // fails.
  auto mapActions = guarded(listOr(prefs, "map_bar_actions", {"filters"}), current.mapBarActions);
  next.mapBarActions = co_await scope().await(std::move(mapActions));
  auto mapHidden = guarded(prefs.readStringList("map_bar_hidden"), current.mapBarHidden);
  next.mapBarHidden = co_await scope().await(std::move(mapHidden));
  auto mapKeep = guarded(prefs.readFlag("map_bar_keep_in_menu"), current.mapBarKeepInMenu);
  next.mapBarKeepInMenu = co_await scope().await(std::move(mapKeep));
  auto accountActions = guarded(listOr(prefs, "account_bar_actions", {"sync"}), current.accountBarActions);
  next.accountBarActions = co_await scope().await(std::move(accountActions));
  auto accountHidden = guarded(prefs.readStringList("account_bar_hidden"), current.accountBarHidden);
  next.accountBarHidden = co_await scope().await(std::move(accountHidden));
  auto accountKeep = guarded(prefs.readFlag("account_bar_keep_in_menu"), current.accountBarKeepInMenu);
  next.accountBarKeepInMenu = co_await scope().await(std::move(accountKeep));

  for (const auto& [menu, key] : kMenuOrderKeys) {
    // Looked up with find because `current` is const. A menu with no order held yet falls back to
    // an empty list.
    const auto held = current.menuOrder.find(menu);
    auto order = guarded(prefs.readStringList(key), held == current.menuOrder.end() ? Texts{} : held->second);
    next.menuOrder[menu] = co_await scope().await(std::move(order));
  }

  auto collectionHidden = guarded(prefs.readStringList("collection_bar_hidden"), current.collectionBarHidden);
  next.collectionBarHidden = co_await scope().await(std::move(collectionHidden));
  // With no key stored, the saved colours start from the default set and the recent ones start
  // empty.
  auto saved = guarded(colorList(prefs, "saved_colors", defaultSavedColors()), current.savedColors);
  next.savedColors = co_await scope().await(std::move(saved));
  auto recent = guarded(colorList(prefs, "recent_colors", {}), current.recentColors);
  next.recentColors = co_await scope().await(std::move(recent));

  // Needs the mode read above, which by now holds a value because each path ended in value_or. The
  // result is worked out for the present moment in the model's time zone.
  next.toolkitThemeMode = ThemeSchedule::modeFor(*next.themeMode, clock_.nowMs(), zone_);
  // Reached even when reads failed, since guarded has turned those failures into values.
  next.status = AppStateStatus::loaded;
  // The one place where a load touches the shared state, so listeners do not see a half-read
  // mixture while the reads are awaited.
  mutableState() = std::move(next);
  notify();
}

}  // namespace vellumo
