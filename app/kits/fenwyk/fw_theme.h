// FwTheme: the component kit's colour theme, 61 colours.
//
// An immutable value derived from a few base colours by FwTheme::light (seven
// positional colours) or FwTheme::dark (eight, adding the colour drawn on the
// accent), each with fourteen optional overrides. Controls name colours by
// these fields, never by literal values. The theme reaches a control through
// the AppTheme scope (app_theme.h); FwTheme::of answers for any QObject.
#pragma once
#include <QtCore/QObject>
#include <array>
#include <optional>
#include <string_view>

#include "kits/fenwyk/fw_color.h"

namespace vellumo::kits {

// The 44 fields in declaration order, which is also the order of lerp.
#define VELLUMO_FW_THEME_FIELDS(X)                                                                     \
  X(background) X(themeTint) X(text) X(textSecondary) X(cursor) X(fieldFill) X(placeholder) X(surface) \
  X(icon) X(iconButtonForeground) X(iconButtonHighlight) X(iconButtonBackground) X(iconButtonOverlay)  \
  X(iconButtonSelectedBackground) X(iconButtonSelectedForeground) X(buttonBackground)                  \
  X(buttonDisabledBackground) X(buttonDisabledForeground) X(accent) X(onAccent) X(divider)             \
  X(sheetBackground) X(sheetHandle) X(tagBackground) X(tagText) X(tagSelectedBackground)               \
  X(tagSelectedText) X(progressFill) X(cardBackground) X(cardBorder) X(outline) X(tooltipBackground)   \
  X(switchTrackOn) X(switchTrackOff) X(switchThumb) X(swatchOutline) X(panelBorder)                    \
  X(calendarSelectedBackground) X(calendarSelectedText) X(calendarDayText) X(calendarHighlight)        \
  X(calendarMarker) X(progressTrack) X(progressTrackSoft)

// The fourteen optional overrides shared by both constructors.
struct FwThemeOverrides {
  std::optional<FwColor> textSecondary, placeholder, border, iconButtonForeground, iconButtonSelectedBackground,
      iconButtonSelectedForeground, switchTrackOff, swatchOutline, panelBorder, calendarSelectedBackground,
      calendarSelectedText, calendarDayText, calendarHighlight, calendarMarker;
};

struct FwTheme {
#define VELLUMO_FW_DECLARE(name) FwColor name;
  VELLUMO_FW_THEME_FIELDS(VELLUMO_FW_DECLARE)
#undef VELLUMO_FW_DECLARE

  static constexpr int kFieldCount = 44;
  struct Field {
    std::string_view name;
    FwColor FwTheme::*member;
  };
  // Every field with its name, in declaration order.
  static const std::array<Field, kFieldCount>& fields();

  // Builds a light theme; onAccent is white.
  static FwTheme light(FwColor accent, FwColor background, FwColor icon, FwColor emphasis, FwColor surface,
                       FwColor surfaceAlt, FwColor text, const FwThemeOverrides& overrides = {});
  static FwTheme dark(FwColor accent, FwColor background, FwColor icon, FwColor onAccent, FwColor emphasis,
                      FwColor surface, FwColor surfaceAlt, FwColor text, const FwThemeOverrides& overrides = {});

  // The built-in defaults, created on first use and never changed.
  static const FwTheme& defaultLight();
  static const FwTheme& defaultDark();
  // The kit's current themes: start as the defaults, assigned by the app root
  // and used by the fallback of `of`.
  static const FwTheme& currentLight();
  static const FwTheme& currentDark();
  static void setCurrentLight(const FwTheme& theme);
  static void setCurrentDark(const FwTheme& theme);

  // The theme carried by the nearest app theme above `context`; without one,
  // or when it carries no kit theme, the current theme of its brightness
  // (light when there is no app theme at all).
  static FwTheme of(const QObject* context);
  static FwColor textColor(const QObject* context) { return of(context).text; }
  static FwColor secondaryTextColor(const QObject* context) { return of(context).textSecondary; }
  static FwColor iconColor(const QObject* context) { return of(context).icon; }

  // WCAG 2.0 contrast ratio, 1..21; alpha is ignored.
  static double contrastRatio(const FwColor& a, const FwColor& b);
  static double relativeLuminance(const FwColor& c);
  // `text` when it contrasts at least as well with `color` as `background`.
  static FwColor readableOn(const FwColor& color, const FwTheme& theme);

  // Every field lerp(this, other, t); t = 0 gives this, 1 gives other.
  FwTheme lerp(const FwTheme& other, double t) const;

  friend bool operator==(const FwTheme&, const FwTheme&) = default;
};

}  // namespace vellumo::kits
