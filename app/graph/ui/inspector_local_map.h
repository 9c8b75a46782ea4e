// InspectorLocalMap: the inspector's Local Map tab, a small static map of
// the pages joined to the inspected one, and "Open in Map" below it. A tap
// on a neighbour opens that page; the inspected page itself does nothing.
// The map loads once when the tab's content is made; a failure shows
// "Try again. Your data hasn't changed." without a retry.
#pragma once

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <string>

#include "platform/subscription.h"

namespace vellumo {

class GraphCanvas;
class GraphController;
class TimerSource;
struct GraphState;

struct InspectorLocalMapDeps {
  std::shared_ptr<GraphController> controller;  // a local map of the page, not started
  TimerSource* timers = nullptr;
  std::function<void(const std::string& uid)> openPage;
  std::function<void()> openInMap;
  std::function<bool()> reducedMotion;  // none: the kit's rule
};

class InspectorLocalMap final : public QWidget {
 public:
  static constexpr int kMapHeight = 280;

  InspectorLocalMap(std::string pageUid, InspectorLocalMapDeps deps, QWidget* parent = nullptr);
  ~InspectorLocalMap() override;

  GraphController& controller() const { return *deps_.controller; }
  // The canvas, the message or the empty box shown now.
  QWidget* mapArea() const { return area_; }
  GraphCanvas* canvas() const { return canvas_; }

 private:
  void render(const GraphState& state);
  bool reduced() const;
  void replaceArea(QWidget* next);

  std::string pageUid_;
  InspectorLocalMapDeps deps_;
  QWidget* holder_ = nullptr;
  QWidget* area_ = nullptr;
  GraphCanvas* canvas_ = nullptr;
  Subscription subscription_;
};

}  // namespace vellumo
