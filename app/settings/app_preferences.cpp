#include "settings/app_preferences.h"

#include <array>
#include <string_view>

#include "platform/preference_store.h"

namespace vellumo {
namespace {

using kits::FwFontFamily;
using kits::FwThemeMode;
using kits::FwThemeVariant;

// Stored names in enum order.
constexpr std::array<std::string_view, 4> kThemeModes{"light", "dark", "system", "scheduled"};
constexpr std::array<std::string_view, 21> kThemeVariants{
    "standard", "ocean", "sage", "lavender", "peach", "rose", "mint", "sand", "sky", "terracotta", "mist",
    "midnight", "abyss", "forest", "wine", "amethyst", "amber", "petrol", "chocolate", "slate", "moss"};
constexpr std::array<std::string_view, 3> kFontFamilies{"notoSans", "ibmPlexSans", "manrope"};
constexpr std::array<std::string_view, 3> kEditorTextSizes{"small", "normal", "large"};
constexpr std::array<std::string_view, 3> kTodoBoxSizes{"small", "medium", "large"};

static_assert(kThemeVariants.size() == kits::kFwThemeVariantCount);

// An exact name, without the "Type." prefix the other readers accept.
template <typename Enum, std::size_t N>
std::optional<Enum> enumNamed(const std::optional<std::string>& text, const std::array<std::string_view, N>& names) {
  if (!text) return std::nullopt;
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == *text) return static_cast<Enum>(i);
  }
  return std::nullopt;
}

}  // namespace

QCoro::Task<std::optional<FwThemeMode>> AppPreferences::readThemeMode() {
  const auto text = co_await store_.read("theme_mode");
  if (!text) co_return std::nullopt;
  co_return enumAfterLastDot<FwThemeMode>(*text, kThemeModes).value_or(FwThemeMode::system);
}

QCoro::Task<FwThemeVariant> AppPreferences::readLightThemeVariant() {
  const auto text = co_await store_.read("light_theme_variant");
  co_return text ? enumAfterLastDot<FwThemeVariant>(*text, kThemeVariants).value_or(FwThemeVariant::standard)
                 : FwThemeVariant::standard;
}

QCoro::Task<FwThemeVariant> AppPreferences::readDarkThemeVariant() {
  const auto text = co_await store_.read("dark_theme_variant");
  co_return text ? enumAfterLastDot<FwThemeVariant>(*text, kThemeVariants).value_or(FwThemeVariant::standard)
                 : FwThemeVariant::standard;
}

QCoro::Task<FwFontFamily> AppPreferences::readFontFamily() {
  const auto text = co_await store_.read("font_family");
  co_return text ? enumAfterLastDot<FwFontFamily>(*text, kFontFamilies).value_or(FwFontFamily::notoSans)
                 : FwFontFamily::notoSans;
}

QCoro::Task<std::optional<AppLanguages>> AppPreferences::readStoredAppLanguage() {
  const auto text = co_await store_.read("app_language");
  co_return text ? tryParseAppLanguage(*text) : std::nullopt;
}

QCoro::Task<AppLanguages> AppPreferences::readAppLanguage(SystemLanguages system) {
  auto reading = readStoredAppLanguage();
  const auto stored = co_await std::move(reading);
  co_return stored ? *stored : appLanguageFromSystem(system);
}

QCoro::Task<EditorSettings> AppPreferences::readEditorSettings() {
  const auto textSize = co_await store_.read("editor_text_scale");
  const auto shortcuts = co_await store_.read("editor_markdown_shortcuts");
  const auto restore = co_await store_.read("editor_restore_position");
  const auto todoBox = co_await store_.read("editor_todo_box_size");
  EditorSettings settings;
  settings.textSize = enumNamed<EditorTextSize>(textSize, kEditorTextSizes).value_or(EditorTextSize::normal);
  settings.markdownShortcuts = shortcuts != "false";
  settings.restoreReadingPosition = restore != "false";
  settings.todoBoxSize = enumNamed<TodoBoxSize>(todoBox, kTodoBoxSizes).value_or(TodoBoxSize::large);
  co_return settings;
}

QCoro::Task<bool> AppPreferences::readAppLockEnabled() {
  const auto text = co_await store_.read("app_lock_enabled");
  co_return text == "true";
}

}  // namespace vellumo
