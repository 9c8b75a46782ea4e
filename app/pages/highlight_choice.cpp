/*
 * Turns stored highlight values into the colours the popover shows, and a pick back into a value
 * to store. A pick yields either the name already in use or the form the recent colours give it,
 * together with the changed recent list. Nothing is kept between calls.
 */
#include "pages/highlight_choice.h"

#include <algorithm>

#include "editor/view/annotation_colors.h"
#include "pages/cover_values.h"

namespace vellumo {

namespace {

// Compares 8-bit ARGB because QColor's own equality also tells colour models apart, such as the
// same red held as RGB and as HSV.
bool sameArgb(const QColor& a, const QColor& b) { return a.rgba() == b.rgba(); }

}  // namespace

HighlightSwatches HighlightChoice::swatches(const std::optional<std::string>& current, bool dark,
                                            const std::vector<std::string>& recentColors,
                                            const std::vector<std::string>& savedColors) {
  HighlightSwatches out{.current = current ? AnnotationColors::resolve(*current, dark) : std::nullopt,
                        .recent = RecentColors::parse(recentColors),
                        .saved = RecentColors::parse(savedColors)};
  if (out.current) {
    const auto holds = [&](const std::vector<QColor>& list) {
      return std::any_of(list.begin(), list.end(), [&](const QColor& c) { return sameArgb(c, *out.current); });
    };
    if (!holds(out.recent) && !holds(out.saved)) out.recent.insert(out.recent.begin(), *out.current);
  }
  return out;
}

HighlightOutcome HighlightChoice::swatch(const QColor& color, const std::optional<std::string>& current, bool dark,
                                         const std::vector<std::string>& recentColors) {
  if (current && AnnotationColors::isNamed(*current)) {
    // A name resolves by theme, so `dark` must match the value the swatches were built with, or
    // the name may not be recognized.
    const std::optional<QColor> shown = AnnotationColors::resolve(*current, dark);
    if (shown && sameArgb(*shown, color)) return {ColorChoice{true, *current}, std::nullopt};
  }
  return custom(color, recentColors);
}

HighlightOutcome HighlightChoice::custom(const QColor& color, const std::vector<std::string>& recentColors) {
  std::vector<std::string> recent = RecentColors::push(recentColors, color);
  // The pushed colour comes first, so front() is its stored form; it is copied before the list is
  // moved out.
  std::string value = recent.front();
  return {ColorChoice{true, std::move(value)}, std::move(recent)};
}

}  // namespace vellumo
