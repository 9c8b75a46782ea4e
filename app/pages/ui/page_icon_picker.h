// PageIconPicker: the page icon popover's content: a tab of the kit's
// icons and a tab for typing an emoji, with "Random" and "Remove icon".
//
// Applying calls the callback once with the chosen value (none removes the
// icon); `open` places the picker in an anchored popover and hands the
// choice on, chosen false when the popover is dismissed.
#pragma once

#include <functional>
#include <optional>
#include <random>

#include <QWidget>

#include "kits/tessary/ty_control_looks.h"
#include "l10n/app_localizations.h"
#include "pages/page_icon_choice.h"

class QStackedWidget;

namespace vellumo {
namespace kits {
class TyButton;
class TyTextField;
}  // namespace kits

struct PageIconPickerTexts {
  QString title = QStringLiteral("Page icon");
  QString iconsTab = QStringLiteral("Icons");
  QString emojiTab = QStringLiteral("Emoji");
  QString iconLabel = QStringLiteral("Icon ");
  QString emojiHint = QStringLiteral("Type an emoji");
  QString useEmoji = QStringLiteral("Use this emoji");
  QString random = QStringLiteral("Random");
  QString removeIcon = QStringLiteral("Remove icon");
};

class PageIconPicker final : public QWidget {
 public:
  static constexpr int kWidth = 460;
  static constexpr int kHeight = 360;
  static constexpr int kInset = 12;

  PageIconPicker(const std::optional<QString>& current, PageIconPickerTexts texts, std::mt19937 random,
                 std::function<void(std::optional<QString>)> apply, QWidget* parent = nullptr);

  static void open(QWidget* anchor, const std::optional<QString>& current, const PageIconPickerTexts& texts,
                   std::function<void(IconChoice)> done);
  // The texts in the language of the app catalogue (the icons' labels stay
  // "Icon " and their number).
  static PageIconPickerTexts textsOf(const AppLocalizations& app);

  IconPickerTab tab() const { return tab_; }
  void selectTab(IconPickerTab tab);

 private:
  kits::TyButtonKind tabKind(IconPickerTab tab) const;
  void emojiEdited();
  void applyOnce(std::optional<QString> value);

  IconPickerTab tab_;
  std::mt19937 random_;
  std::function<void(std::optional<QString>)> apply_;
  bool applied_ = false;
  kits::TyButton* iconsTab_ = nullptr;
  kits::TyButton* emojiTab_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  kits::TyTextField* emoji_ = nullptr;
  kits::TyButton* useEmoji_ = nullptr;
};

}  // namespace vellumo
