// RootTextTheme: the text styles the application object gives the standard
// controls of both toolkit themes, and the toolkit style that makes their
// tooltips wait 600 ms.
//
// Sizes are logical points; the colour is the kit theme's text colour and
// the family the configuration's; a style without a weight of its own keeps
// the toolkit's normal weight. The standard controls that set no font of
// their own (plain labels, Qt's own dialogs and editors) use body medium.
#pragma once

#include <QProxyStyle>

#include <array>
#include <optional>
#include <string_view>

#include "kits/fenwyk/fw_text_style.h"

class QApplication;
class QObject;

namespace vellumo {

enum class RootTextRole {
  headlineSmall,
  titleLarge,
  titleMedium,
  titleSmall,
  bodyLarge,
  bodyMedium,
  bodySmall,
  labelLarge,
  labelMedium,
  labelSmall,
};

struct RootTextEntry {
  RootTextRole role;
  std::string_view name;
  double size;
  std::optional<int> weight;  // none: the toolkit's default
};

struct RootTextTheme {
  static constexpr int kNormalWeight = 400;

  // Every role once, in the order above.
  static const std::array<RootTextEntry, 10>& table();
  static const RootTextEntry& entry(RootTextRole role);
  // The style of `role` at `context` (family, text colour).
  static kits::FwTextStyle style(RootTextRole role, const QObject* context);
  // Makes body medium at `context` the application's default font.
  static void applyDefaultFont(QApplication& app, const QObject* context);
};

// The toolkit style over the platform's own: tooltips wait 600 ms before they
// show.
class RootToolkitStyle final : public QProxyStyle {
 public:
  static constexpr int kTooltipDelayMs = 600;

  // Over the style named `base` (the platform's).
  explicit RootToolkitStyle(const QString& base);
  int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                QStyleHintReturn* returnData = nullptr) const override;

  // Installs a new one on the application (which owns it) unless it already
  // has one.
  static void install(QApplication& app);
};

}  // namespace vellumo
