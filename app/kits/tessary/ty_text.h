// TyText: the desktop kit's text presets.
//
// Every preset is TyText::style with a fixed size and weight; the family
// comes from the configuration scope (Noto Sans without one), the colour from
// the context's FwTheme unless given, and the size is multiplied by the
// context's text scale (FwMediaInfo; FwText::follow tells of changes). Base styles are cached per (family,
// weight) for the life of the process, so a font change only adds entries.
#pragma once
#include <QtCore/QObject>
#include <optional>

#include "kits/fenwyk/fw_text_style.h"

namespace vellumo::kits {

class TyText {
 public:
  static FwTextStyle style(const QObject* context, double size, std::optional<FwColor> color = std::nullopt,
                           int weight = 400);

  static FwTextStyle caption(const QObject* c);              // 12, 400
  static FwTextStyle captionSecondary(const QObject* c);     // 12, 400, textSecondary
  static FwTextStyle label(const QObject* c);                // 13, 500
  static FwTextStyle body(const QObject* c);                 // 14, 400
  static FwTextStyle bodyStrong(const QObject* c);           // 14, 600
  static FwTextStyle bodyStrongSecondary(const QObject* c);  // 14, 600, textSecondary
  static FwTextStyle titleStrong(const QObject* c);          // 15, 600
  static FwTextStyle heading(const QObject* c);              // 17, 600
  static FwTextStyle display(const QObject* c);              // 20, 600

  // Entries in the base-style cache; for tests.
  static std::size_t cachedBaseStyles();
};

}  // namespace vellumo::kits
