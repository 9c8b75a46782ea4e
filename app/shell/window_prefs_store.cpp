/*
 * Turns the stored preference texts into a desktop layout and back. load reads them one after
 * another, passes the numbers through parseNumber and a clamp, and takes the window rectangle from
 * JSON. Each save method formats one value and hands it to write, where a failure is logged and
 * goes no further. Ranges are enforced on reading only, so the save methods store whatever they
 * are given. Both directions share the key constants and have to agree on the text form.
 */
#include "shell/window_prefs_store.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "log/diagnostic_log.h"
#include "json/checked_json.h"
#include "platform/preference_store.h"

namespace vellumo {
namespace {

constexpr const char* kBoundsKey = "desktop_window_bounds";
constexpr const char* kSidebarWidthKey = "desktop_sidebar_width";
constexpr const char* kInspectorWidthKey = "desktop_inspector_width";
constexpr const char* kTextZoomKey = "desktop_text_zoom";
constexpr const char* kInspectorTabKey = "desktop_inspector_tab";
constexpr const char* kSidebarVisibleKey = "desktop_sidebar_visible";
constexpr const char* kInspectorVisibleKey = "desktop_inspector_visible";

// Width ranges the three-column layout can show.
constexpr double kSidebarMin = 200, kSidebarMax = 480;
constexpr double kInspectorMin = 280, kInspectorMax = 480;
constexpr int kLastStoredInspectorTab = 3;

// The number text without surrounding white space or a leading "+", which
// the parsers below do not take but a hand-edited preference may hold.
std::string_view numberText(const std::string& text) {
  // The returned view points into `text`, so it must not outlive the caller's string.
  std::string_view view = text;
  const auto first = view.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  view = view.substr(first, view.find_last_not_of(" \t\r\n") - first + 1);
  // A plus in front of a minus stays, so "+-5" is still refused by the parser, while " +260.0"
  // becomes "260.0".
  if (view.size() > 1 && view.front() == '+' && view[1] != '-') view.remove_prefix(1);
  return view;
}

// Accepts the text only when all of it is one number. "12px" stops at the "p" and gives none, as
// does a value too large for the type, so load keeps the default instead of a clamped value.
template <typename Number>
std::optional<Number> parseNumber(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const std::string_view digits = numberText(*text);
  if (digits.empty()) return std::nullopt;
  Number value{};
  const auto [last, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || last != digits.data() + digits.size()) return std::nullopt;
  if constexpr (std::is_floating_point_v<Number>) {
    // from_chars also accepts "inf" and "nan", and std::clamp would let a NaN through.
    if (!std::isfinite(value)) return std::nullopt;
  }
  return value;
}

}  // namespace

// Clamping comes first, then rounding to tenths: within the range 1.04 becomes 10.4, then 10, then
// exactly 1.0, the value WorkspaceActions::build compares with.
double TextZoom::clamp(double zoom) { return std::round(std::clamp(zoom, kMin, kMax) * 10) / 10; }

// The JSON writer gives a non-finite value as "null", which parseNumber refuses on the next load.
std::string preferenceDouble(double value) { return nlohmann::json(value).dump(); }

QCoro::Task<DesktopLayout> WindowPrefsStore::load() {
  DesktopLayout layout;
  try {
    const auto bounds = co_await prefs_.read(kBoundsKey);
    const auto sidebarWidth = co_await prefs_.read(kSidebarWidthKey);
    const auto inspectorWidth = co_await prefs_.read(kInspectorWidthKey);
    const auto textZoom = co_await prefs_.read(kTextZoomKey);
    const auto inspectorTab = co_await prefs_.read(kInspectorTabKey);
    const auto sidebarVisible = co_await prefs_.read(kSidebarVisibleKey);
    const auto inspectorVisible = co_await prefs_.read(kInspectorVisibleKey);

    if (auto width = parseNumber<double>(sidebarWidth)) layout.sidebarWidth = std::clamp(*width, kSidebarMin, kSidebarMax);
    if (auto width = parseNumber<double>(inspectorWidth)) {
      layout.inspectorWidth = std::clamp(*width, kInspectorMin, kInspectorMax);
    }
    if (auto zoom = parseNumber<double>(textZoom)) layout.textZoom = TextZoom::clamp(*zoom);
    if (auto tab = parseNumber<long long>(inspectorTab)) {
      // Clamped while still a long long: 4294967297 gives 3, where narrowing to int first could
      // wrap to 1.
      layout.inspectorTab = int(std::clamp<long long>(*tab, 0, kLastStoredInspectorTab));
    }
    // Only the exact text "false" hides a panel. A missing preference compares unequal and leaves
    // it visible.
    layout.sidebarVisible = sidebarVisible != "false";
    layout.inspectorVisible = inspectorVisible != "false";
    if (bounds) {
      const auto json = CheckedJson::readUnordered(*bounds, "window_prefs");
      if (!json.is_discarded()) layout.bounds = boundsFromJson(json);
    }
  } catch (...) {
    DiagnosticLog::record("window_prefs", std::current_exception());
    // A new layout rather than `layout`, which may already hold some of the stored values.
    co_return DesktopLayout{};
  }
  co_return layout;
}

// Key and text are taken by value because the coroutine may still be suspended after the caller's
// arguments are gone.
QCoro::Task<void> WindowPrefsStore::write(std::string key, std::string text) {
  try {
    co_await prefs_.write(std::move(key), std::move(text));
  } catch (...) {
    DiagnosticLog::record("window_prefs", std::current_exception());
  }
}

QCoro::Task<void> WindowPrefsStore::saveBounds(TyWindowBounds bounds) {
  co_await write(kBoundsKey, boundsToJson(bounds).dump());
}
QCoro::Task<void> WindowPrefsStore::saveSidebarWidth(double width) {
  co_await write(kSidebarWidthKey, preferenceDouble(width));
}
QCoro::Task<void> WindowPrefsStore::saveInspectorWidth(double width) {
  co_await write(kInspectorWidthKey, preferenceDouble(width));
}
QCoro::Task<void> WindowPrefsStore::saveTextZoom(double zoom) { co_await write(kTextZoomKey, preferenceDouble(zoom)); }
QCoro::Task<void> WindowPrefsStore::saveSidebarVisible(bool visible) {
  co_await write(kSidebarVisibleKey, visible ? "true" : "false");
}
QCoro::Task<void> WindowPrefsStore::saveInspectorVisible(bool visible) {
  co_await write(kInspectorVisibleKey, visible ? "true" : "false");
}
QCoro::Task<void> WindowPrefsStore::saveInspectorTab(int tab) {
  co_await write(kInspectorTabKey, std::to_string(tab));
}

nlohmann::ordered_json WindowPrefsStore::boundsToJson(const TyWindowBounds& bounds) {
  nlohmann::ordered_json json;
  json["x"] = bounds.rect.left;
  json["y"] = bounds.rect.top;
  json["width"] = bounds.rect.width();
  json["height"] = bounds.rect.height();
  json["maximized"] = bounds.maximized;
  return json;
}

std::optional<TyWindowBounds> WindowPrefsStore::boundsFromJson(const nlohmann::json& value) {
  if (!value.is_object()) return std::nullopt;
  for (const char* key : {"x", "y", "width", "height"}) {
    // contains has to come first: operator[] on a const JSON object requires the key to exist.
    if (!value.contains(key) || !value[key].is_number()) return std::nullopt;
  }
  const double x = value["x"].get<double>(), y = value["y"].get<double>();
  const double width = value["width"].get<double>(), height = value["height"].get<double>();
  if (width <= 0 || height <= 0) return std::nullopt;
  const auto maximized = value.find("maximized");
  // Stored as position and size, held as edges: x 10 and width 800 give left 10 and right 810.
  return TyWindowBounds{{x, y, x + width, y + height}, maximized != value.end() && maximized->is_boolean() &&
                                                            maximized->get<bool>()};
}

}  // namespace vellumo
