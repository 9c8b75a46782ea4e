// PageIconChoice: what the icon picker offers and what a choice writes.
//
// The grid's 48 kit icons, the list a random emoji is drawn from, the
// picker's starting tab and field, and the icon values it applies: "fw:" +
// a kit icon name, "emoji:" + the first user-perceived character of the
// typed text, or none to remove the icon.
#pragma once

#include <optional>
#include <random>
#include <span>

#include <QString>

#include "kits/fenwyk/fw_icons.h"

namespace vellumo {

struct IconOption {
  QString name;  // the kit icon's value name
  kits::FwIcons icon;
  QString label;
};

// The picker's result; a dismissed popover is chosen false.
struct IconChoice {
  bool chosen = false;
  std::optional<QString> value;  // none removes the icon
  friend bool operator==(const IconChoice&, const IconChoice&) = default;
};

enum class IconPickerTab { icons = 0, emoji = 1 };

struct IconPickerStart {
  IconPickerTab tab = IconPickerTab::icons;
  QString emojiField;                  // the current emoji, else empty
  std::optional<QString> selectedName;  // the current kit icon's name
  bool canRemove = false;              // the page has an icon
};

struct PageIconChoice {
  static constexpr int kGridCount = 48;
  static constexpr int kRandomCount = 40;

  // The grid in order; `labelPrefix` + n (from 1) labels the n-th.
  static std::vector<IconOption> gridOptions(const QString& labelPrefix);
  static std::span<const QString> randomEmojis();

  static IconPickerStart start(const std::optional<QString>& current);
  // The first grapheme cluster of `text` once surrounding white space is
  // removed; none when nothing is left.
  static std::optional<QString> firstEmoji(const QString& text);
  static QString kitIconValue(const QString& name) { return QStringLiteral("fw:") + name; }
  // "emoji:" + the first emoji of the text, none when there is none.
  static std::optional<QString> emojiValue(const QString& text);
  static QString randomValue(std::mt19937& random);
};

}  // namespace vellumo
