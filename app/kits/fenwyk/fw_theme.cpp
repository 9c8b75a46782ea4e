/*
 * Derives complete colour themes from a few base colours and picks the one that applies at a
 * context. Both builders first settle the border and secondary text colours, let a shared helper
 * fill the fields they treat alike, and then set the rest themselves. The built-in defaults come
 * from these builders and seed two replaceable current themes, which serve as the fallback when
 * the app theme carries none. The field table lets blending walk over the whole theme without
 * naming its members.
 */
#include "kits/fenwyk/fw_theme.h"

#include <cmath>

#include "kits/fenwyk/app_theme.h"

namespace vellumo::kits {
namespace {

// Being constexpr, these hold their values before any static set-up runs, so a theme built that
// early can use them.
constexpr FwColor kWhite = FwColor::rgb(0xFFFFFF);
constexpr FwColor kBlack = FwColor::rgb(0x000000);

FwColor mixColors(const FwColor& a, const FwColor& b, double t) { return FwColor::lerp(a, b, t); }

// The fields both constructors fill the same way.
void fillShared(FwTheme& t, FwColor accent, FwColor background, FwColor icon, FwColor emphasis, FwColor surface,
                FwColor surfaceAlt, FwColor text, FwColor border, FwColor textSecondary, const FwThemeOverrides& o) {
  // Writes 30 of the 44 fields; light and dark must each set the other 14. A field added to the
  // list needs a value here or in both of them.
  t.background = background;
  t.text = text;
  t.textSecondary = textSecondary;
  t.cursor = text;
  t.fieldFill = surfaceAlt;
  // An override replaces only its own field here. The border and secondary text overrides reach
  // further, since the caller has already resolved them into the arguments.
  t.placeholder = o.placeholder.value_or(textSecondary);
  t.surface = surface;
  t.icon = icon;
  t.iconButtonForeground = o.iconButtonForeground.value_or(icon);
  t.iconButtonHighlight = border.withAlpha(0.5);
  t.iconButtonBackground = surfaceAlt;
  t.iconButtonSelectedBackground = o.iconButtonSelectedBackground.value_or(accent);
  t.buttonBackground = surfaceAlt;
  t.buttonDisabledBackground = surfaceAlt.withAlpha(0.75);
  t.accent = accent;
  t.divider = surfaceAlt;
  t.sheetBackground = background;
  t.sheetHandle = surfaceAlt;
  t.tagText = text;
  t.tagSelectedBackground = emphasis;
  t.cardBorder = surfaceAlt;
  t.outline = surfaceAlt;
  t.tooltipBackground = surface;
  t.switchThumb = background;
  t.swatchOutline = o.swatchOutline.value_or(border);
  t.calendarSelectedBackground = o.calendarSelectedBackground.value_or(emphasis);
  t.calendarSelectedText = o.calendarSelectedText.value_or(background);
  t.calendarDayText = o.calendarDayText.value_or(text);
  t.calendarHighlight = o.calendarHighlight.value_or(surfaceAlt);
  t.calendarMarker = o.calendarMarker.value_or(textSecondary);
}

// Undoes the sRGB transfer curve for a channel in 0..1. Dark values take the straight segment, so
// 0.03 gives about 0.0023; 0.5 takes the power curve and gives about 0.214.
double linearChannel(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// Function-local so that a lookup during another file's static set-up still
// finds the defaults.
FwTheme& currentLightSlot() {
  // Copies the default, so later assignments to the slot leave defaultLight unchanged.
  static FwTheme theme = FwTheme::defaultLight();
  return theme;
}
FwTheme& currentDarkSlot() {
  static FwTheme theme = FwTheme::defaultDark();
  return theme;
}

}  // namespace

const std::array<FwTheme::Field, FwTheme::kFieldCount>& FwTheme::fields() {
#define VELLUMO_FW_FIELD(name) Field{#name, &FwTheme::name},
  // The list macro that declares the members also fills this table, so the two cannot drift apart.
  // kFieldCount must be changed along with the list: too small does not compile, and too large
  // leaves trailing entries with a null member pointer that lerp would follow.
  static const std::array<Field, kFieldCount> all{{VELLUMO_FW_THEME_FIELDS(VELLUMO_FW_FIELD)}};
#undef VELLUMO_FW_FIELD
  return all;
}

FwTheme FwTheme::light(FwColor accent, FwColor background, FwColor icon, FwColor emphasis, FwColor surface,
                       FwColor surfaceAlt, FwColor text, const FwThemeOverrides& o) {
  // Resolved before anything else because an overridden border also feeds the icon button
  // highlight, the tag background and the fallbacks for the swatch outline and the switch's off
  // track.
  const FwColor border = o.border.value_or(mixColors(surfaceAlt, text, 0.15));
  const FwColor textSecondary = o.textSecondary.value_or(mixColors(text, background, 0.25));
  FwTheme t;
  fillShared(t, accent, background, icon, emphasis, surface, surfaceAlt, text, border, textSecondary, o);
  t.themeTint = accent;
  t.iconButtonOverlay = kBlack.withAlpha(0.06);
  t.iconButtonSelectedForeground = o.iconButtonSelectedForeground.value_or(kWhite);
  t.buttonDisabledForeground = kBlack.withAlpha(0.15);
  t.onAccent = kWhite;
  t.tagBackground = border.withAlpha(0.4);
  t.tagSelectedText = background;
  t.progressFill = emphasis;
  t.cardBackground = surface;
  // Takes the icon button override when there is one, so the default light theme gets 0x171717
  // here rather than its icon colour 0x323232. The dark theme uses emphasis instead.
  t.switchTrackOn = o.iconButtonForeground.value_or(icon);
  t.switchTrackOff = o.switchTrackOff.value_or(mixColors(border, background, 0.3));
  t.panelBorder = o.panelBorder.value_or(surfaceAlt);
  t.progressTrack = mixColors(surfaceAlt, text, 0.07);
  // Reads the track colour set on the line above, so the two must stay in this order.
  t.progressTrackSoft = mixColors(t.progressTrack, background, 0.65);
  return t;
}

// The fourth colour is onAccent here but emphasis in light. All the parameters have the same type,
// so the compiler will not notice arguments passed in the other builder's order.
FwTheme FwTheme::dark(FwColor accent, FwColor background, FwColor icon, FwColor onAccent, FwColor emphasis,
                      FwColor surface, FwColor surfaceAlt, FwColor text, const FwThemeOverrides& o) {
  const FwColor border = o.border.value_or(mixColors(surfaceAlt, text, 0.25));
  const FwColor textSecondary = o.textSecondary.value_or(mixColors(text, background, 0.3));
  FwTheme t;
  fillShared(t, accent, background, icon, emphasis, surface, surfaceAlt, text, border, textSecondary, o);
  t.themeTint = background;
  t.iconButtonOverlay = kWhite.withAlpha(0.08);
  t.iconButtonSelectedForeground = o.iconButtonSelectedForeground.value_or(onAccent);
  t.buttonDisabledForeground = icon;
  t.onAccent = onAccent;
  t.tagBackground = surfaceAlt;
  t.tagSelectedText = surfaceAlt;
  t.progressFill = accent;
  t.cardBackground = background;
  t.switchTrackOn = emphasis;
  t.switchTrackOff = o.switchTrackOff.value_or(mixColors(surfaceAlt, text, 0.12));
  // Falls back to the border, whereas light falls back to surfaceAlt, so in a dark theme a border
  // override also moves the panel border.
  t.panelBorder = o.panelBorder.value_or(border);
  t.progressTrack = mixColors(surfaceAlt, text, 0.1);
  // Blends toward the text colour, where light blends its soft track toward the background.
  t.progressTrackSoft = mixColors(t.progressTrack, text, 0.12);
  return t;
}

const FwTheme& FwTheme::defaultLight() {
  // All fourteen overrides are given, so none of the derived fallbacks show in this theme.
  // Designated initialisers must keep the declaration order of FwThemeOverrides.
  static const FwTheme theme = light(FwColor::rgb(0x0D0D0D), FwColor::rgb(0xFFFFFF), FwColor::rgb(0x323232),
                                     FwColor::rgb(0x222222), FwColor::rgb(0xFAFAFA), FwColor::rgb(0xF5F5F5),
                                     FwColor::rgb(0x222222),
                                     {.textSecondary = FwColor::rgb(0x454545),
                                      .placeholder = FwColor::rgb(0x607D8B),
                                      .border = FwColor::rgb(0xD9D9D9),
                                      .iconButtonForeground = FwColor::rgb(0x171717),
                                      .iconButtonSelectedBackground = FwColor::rgb(0x000000),
                                      .iconButtonSelectedForeground = FwColor::rgb(0xFFFFFF),
                                      .switchTrackOff = FwColor::rgb(0xE1E1E1),
                                      .swatchOutline = FwColor::rgb(0xC8C8C8),
                                      .panelBorder = FwColor::rgb(0xF5F5F5),
                                      .calendarSelectedBackground = FwColor::rgb(0x1A1A1A),
                                      .calendarSelectedText = FwColor::rgb(0xFFFFFF),
                                      .calendarDayText = FwColor::rgb(0x1A1A1A),
                                      .calendarHighlight = FwColor::rgb(0xEEEEEE),
                                      .calendarMarker = FwColor::rgb(0x888888)});
  return theme;
}

const FwTheme& FwTheme::defaultDark() {
  static const FwTheme theme = dark(FwColor::rgb(0xFFFFFF), FwColor::rgb(0x0D0D0D), FwColor::rgb(0xCDCDCD),
                                    FwColor::rgb(0x0D0D0D), FwColor::rgb(0xDDDDDD), FwColor::rgb(0x121212),
                                    FwColor::rgb(0x171717), FwColor::rgb(0xDDDDDD),
                                    {.textSecondary = FwColor::rgb(0xDDDDDD),
                                     .placeholder = FwColor::rgb(0x454545),
                                     .border = FwColor::rgb(0xD9D9D9),
                                     .iconButtonForeground = FwColor::rgb(0xCDCDCD),
                                     .iconButtonSelectedBackground = FwColor::rgb(0xFFFFFF),
                                     .iconButtonSelectedForeground = FwColor::rgb(0x000000),
                                     .switchTrackOff = FwColor::rgb(0x282828),
                                     .swatchOutline = FwColor::rgb(0x7D7D7D),
                                     .panelBorder = FwColor::rgb(0x323232),
                                     .calendarSelectedBackground = FwColor::rgb(0xFFFFFF),
                                     .calendarSelectedText = FwColor::rgb(0x1A1A1A),
                                     .calendarDayText = FwColor::rgb(0xFFFFFF),
                                     .calendarHighlight = FwColor::rgb(0x3A3A3A),
                                     .calendarMarker = FwColor::fromArgb32(0x8AFFFFFF)});
  return theme;
}

const FwTheme& FwTheme::currentLight() { return currentLightSlot(); }
const FwTheme& FwTheme::currentDark() { return currentDarkSlot(); }
// Assigns in place, so references obtained earlier from currentLight see the new colours. Nothing
// is notified from here.
void FwTheme::setCurrentLight(const FwTheme& theme) { currentLightSlot() = theme; }
void FwTheme::setCurrentDark(const FwTheme& theme) { currentDarkSlot() = theme; }

// Returns a copy, so a theme already fetched keeps its colours when the current one is replaced.
FwTheme FwTheme::of(const QObject* context) {
  const AppTheme* app = AppTheme::maybeOf(context);
  // A carried kit theme wins whatever the brightness says; brightness only chooses between the two
  // current themes.
  if (app && app->kitTheme) return *app->kitTheme;
  return app && app->brightness == FwBrightness::dark ? currentDark() : currentLight();
}

double FwTheme::relativeLuminance(const FwColor& c) {
  return 0.2126 * linearChannel(c.r) + 0.7152 * linearChannel(c.g) + 0.0722 * linearChannel(c.b);
}

double FwTheme::contrastRatio(const FwColor& a, const FwColor& b) {
  const double la = relativeLuminance(a), lb = relativeLuminance(b);
  // Taking the larger luminance on top makes the argument order irrelevant. Black and white give
  // 1.05 / 0.05 = 21, and equal colours give 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

FwColor FwTheme::readableOn(const FwColor& color, const FwTheme& theme) {
  // A tie goes to the text colour. With the default light theme, white gets the text colour
  // 0x222222, while 0x0D0D0D gets the white background colour.
  return contrastRatio(theme.text, color) >= contrastRatio(theme.background, color) ? theme.text : theme.background;
}

FwTheme FwTheme::lerp(const FwTheme& other, double t) const {
  FwTheme out;
  // Walking the table covers every declared colour, so a new field is blended without a change
  // here.
  for (const auto& f : fields()) out.*f.member = FwColor::lerp(this->*f.member, other.*f.member, t);
  return out;
}

}  // namespace vellumo::kits
