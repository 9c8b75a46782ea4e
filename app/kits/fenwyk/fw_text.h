// FwText: the component kit's five text presets, resolved for a context.
//
// Each preset starts from the base style of the context's configured family
// (FwConfig.fontFamily; Noto Sans without a scope), cached once per family,
// takes its colour from the context's FwTheme and its size times the
// context's text scale (FwMediaInfo).
#pragma once
#include <QtCore/QObject>

#include <functional>

#include "kits/appearance/fw_font_family.h"
#include "kits/fenwyk/fw_text_style.h"

namespace vellumo::kits {

class FwText {
 public:
  // The cached base style of the configured family at `context`.
  static FwTextStyle baseTextStyle(const QObject* context);
  static FwTextStyle baseTextStyle(FwFontFamily family);

  static FwTextStyle title(const QObject* context);           // 16, text
  static FwTextStyle titleSecondary(const QObject* context);  // 16, textSecondary
  static FwTextStyle caption(const QObject* context);         // 12, text
  static FwTextStyle body(const QObject* context);            // 14, text
  static FwTextStyle headline(const QObject* context);        // 18, weight 600, text

  // `size` points at the context's text scale.
  static double scaled(const QObject* context, double size);
  // Calls `changed` whenever a style resolved at `context` may differ: the
  // app theme (colours, family) or the text scale was replaced. Ends with
  // `owner` or `context`.
  static void follow(const QObject* context, QObject* owner, std::function<void()> changed);
};

}  // namespace vellumo::kits
