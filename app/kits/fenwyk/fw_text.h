// FwText: the component kit's five text presets, resolved for a context.
//
// Each preset starts from the base style of the context's configured family
// (FwConfig.fontFamily; Noto Sans without a scope), cached once per family,
// and takes its colour from the context's FwTheme.
#pragma once
#include <QtCore/QObject>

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
};

}  // namespace vellumo::kits
