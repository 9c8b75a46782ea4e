// The synced settings: the 31 preference keys that follow the user's
// account, in the order every pass over them runs, and the record id each
// one has for settings sync.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vellumo {

inline constexpr std::array<std::string_view, 31> kSyncedSettingKeys{
    "theme_mode",
    "light_theme_variant",
    "dark_theme_variant",
    "app_language",
    "font_family",
    "editor_text_scale",
    "editor_markdown_shortcuts",
    "editor_restore_position",
    "editor_todo_box_size",
    "scrolling_hide_floating_buttons",
    "scrolling_hide_app_bar",
    "home_show_recent",
    "home_bar_actions",
    "page_bar_actions",
    "page_bar_keep_in_menu",
    "page_bar_hidden",
    "collection_bar_items",
    "collection_bar_keep_in_menu",
    "collection_bar_hidden",
    "map_bar_actions",
    "map_bar_hidden",
    "map_bar_keep_in_menu",
    "account_bar_actions",
    "account_bar_hidden",
    "account_bar_keep_in_menu",
    "page_bar_menu_order",
    "collection_bar_menu_order",
    "map_bar_menu_order",
    "account_bar_menu_order",
    "saved_colors",
    "recent_colors",
};

bool isSyncedSettingKey(std::string_view key);

// The first 32 lower-case hexadecimal digits of the SHA-256 digest of the
// key's UTF-8 bytes.
std::string settingId(std::string_view key);

// The first synced key, in table order, whose setting id is `id`.
std::optional<std::string_view> findSyncedSetting(std::string_view id);

}  // namespace vellumo
