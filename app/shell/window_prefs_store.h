// WindowPrefsStore: reads the desktop layout from the preferences at start
// and writes it back key by key.
//
// Loading never fails: each malformed value falls back to its default, and a
// failure of the whole load is logged under "window_prefs" and gives the
// default layout. Writes are logged on failure and never reach the caller.
#pragma once

#include <optional>
#include <string>

#include <QCoroTask>
#include <nlohmann/json.hpp>

#include "shell/desktop_layout.h"

namespace vellumo {

class PreferenceStore;

class WindowPrefsStore {
 public:
  // `prefs` must outlive the store.
  explicit WindowPrefsStore(PreferenceStore& prefs) : prefs_(prefs) {}
  WindowPrefsStore(const WindowPrefsStore&) = delete;
  WindowPrefsStore& operator=(const WindowPrefsStore&) = delete;

  QCoro::Task<DesktopLayout> load();

  QCoro::Task<void> write(std::string key, std::string text);
  QCoro::Task<void> saveBounds(TyWindowBounds bounds);
  QCoro::Task<void> saveSidebarWidth(double width);
  QCoro::Task<void> saveInspectorWidth(double width);
  QCoro::Task<void> saveTextZoom(double zoom);
  QCoro::Task<void> saveSidebarVisible(bool visible);
  QCoro::Task<void> saveInspectorVisible(bool visible);
  QCoro::Task<void> saveInspectorTab(int tab);

  // {"x","y","width","height","maximized"} in that order.
  static nlohmann::ordered_json boundsToJson(const TyWindowBounds& bounds);
  // None unless an object with numeric x, y, width and height and a positive
  // size; maximised only for the JSON value true.
  static std::optional<TyWindowBounds> boundsFromJson(const nlohmann::json& value);

 private:
  PreferenceStore& prefs_;
};

// A double in the preferences' text form: "260.0", "1.2".
std::string preferenceDouble(double value);

}  // namespace vellumo
