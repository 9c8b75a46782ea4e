// InspectorInfoList: the Info tab of the inspector: dates and counts, the
// page's path, the collection it belongs to and its identifier with
// "Copy link". Built for one state; the panel builds a new one for the next.
#pragma once

#include <QtWidgets/QWidget>

#include <functional>
#include <string>

#include "shell/inspector/inspector_state.h"
#include "shell/inspector/ui/inspector_texts.h"

namespace vellumo {

struct InspectorInfoActions {
  std::function<void(const Page&)> openPage;       // the collection button
  std::function<void(const std::string&)> copyLink;  // with the page uid
};

class InspectorInfoList final : public QWidget {
 public:
  // Space around the list, between a label and its value, and above and
  // below each row.
  static constexpr int kInset = 16, kLabelGap = 12, kRowPad = 4, kSectionGap = 12;

  // `state` must be ready (it has a page and statistics).
  InspectorInfoList(const InspectorState& state, const InspectorTexts& texts, InspectorInfoActions actions,
                    QWidget* parent = nullptr);
};

}  // namespace vellumo
